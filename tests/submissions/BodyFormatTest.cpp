// The submission body format: reading one field's value and listing the sections.
#include "foundation/BodyFormat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velmora::GetFieldValue;
using velmora::GetSectionNames;

namespace {

// Names each row of a table after its label.
template <class Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& info)
{
    // googletest accepts only letters, digits and underscores in a parameter name, so every label
    // in the tables is written with underscores.
    return info.param.label;
}

// One row: the body to search, the section name without its "<!" and ">" marks, and the value
// expected back.
struct FieldCase {
    const char* label;
    QString body;
    QString name;
    QString expected;
};

// Lets googletest print a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.label;
}

class GetFieldValueTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GetFieldValueTest, ReadsTheValueOfTheFirstSection)
{
    const FieldCase& c = GetParam();
    EXPECT_EQ(GetFieldValue(c.name, c.body), c.expected)
        << "body: " << c.body.toStdString() << "\nname: " << c.name.toStdString();
}

// The rows fix these rules. The value is the text between the first "<!name>" and the first
// "</!name>" after it, so "<!a>x<!b>inner</!b>y</!a>" read as a gives "x<!b>inner</!b>y". Names
// match exactly, including case and blanks. A "</!a>" placed before the first "<!a>" leaves a with
// an empty value, even when a complete pair follows.
INSTANTIATE_TEST_SUITE_P(Cases, GetFieldValueTest, ::testing::Values(
    FieldCase{"surrounding_text_is_not_part_of_the_value",
              "Dear owner,\n<!city>Oslo</!city>\nsent by the form", "city", "Oslo"},
    FieldCase{"value_keeps_line_breaks_and_blanks",
              "<!msg>\r\n  first line\r\nsecond line \r\n</!msg>", "msg",
              "\r\n  first line\r\nsecond line \r\n"},
    FieldCase{"empty_section_gives_empty_value", "<!a></!a>", "a", ""},
    FieldCase{"missing_section_gives_empty_value", "<!a>1</!a>", "b", ""},
    FieldCase{"only_opening_tag_gives_empty_value", "<!a>1 and more", "a", ""},
    FieldCase{"only_closing_tag_gives_empty_value", "1</!a> and more", "a", ""},
    FieldCase{"body_without_sections", "Just a plain letter.", "email", ""},
    FieldCase{"empty_body", "", "email", ""},
    FieldCase{"first_of_two_sections_with_the_same_name_counts",
              "<!a>first</!a><!a>second</!a>", "a", "first"},
    FieldCase{"closing_tag_before_first_opening_spoils_even_a_later_pair",
              "</!a><!a>value</!a>", "a", ""},
    FieldCase{"unclosed_section_before_does_not_disturb",
              "<!b>never closed <!a>value</!a>", "a", "value"},
    FieldCase{"outer_value_holds_the_inner_section_with_its_tags",
              "<!a>x<!b>inner</!b>y</!a>", "a", "x<!b>inner</!b>y"},
    FieldCase{"inner_section_is_read_as_usual",
              "<!a>x<!b>inner</!b>y</!a>", "b", "inner"},
    FieldCase{"names_are_case_sensitive", "<!Email>a@b.c</!Email>", "email", ""},
    FieldCase{"names_with_blanks_match_exactly_as_written",
              "<! name >Ann</! name ><!name>Bob</!name>", "name", "Bob"},
    FieldCase{"empty_name_is_a_name_like_any_other", "x<!>empty name</!>y", "", "empty name"},
    FieldCase{"value_may_hold_angle_brackets", "<!a>1 < 2 > 0</!a>", "a", "1 < 2 > 0"},
    FieldCase{"non_latin_text",
              QString::fromUtf8("<!имя>Åsa Øster 名前</!имя>"), QString::fromUtf8("имя"),
              QString::fromUtf8("Åsa Øster 名前")}
), LabelOf<FieldCase>);

// One row: the body and the names expected, in the order their sections appear.
struct SectionCase {
    const char* label;
    QString body;
    QStringList expected;
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
    *os << c.label;
}

class GetSectionNamesTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(GetSectionNamesTest, ListsCompleteSectionsInOrder)
{
    const SectionCase& c = GetParam();
    EXPECT_EQ(GetSectionNames(c.body), c.expected) << "body: " << c.body.toStdString();
}

// Listing stops at the first opening tag that has no closing tag, so "<!b>2 <!a>1</!a>" lists
// nothing, and an HTML comment is read as a name that is never closed. After a complete section,
// the scan resumes after its closing tag, so nested sections are not listed. Traced:
// "<!a>1<!b>2</!a>3</!b><!c>4</!c>" lists a, skips "3</!b>", then lists c. A name runs to the
// first ">", which gives "x<!y". A stray closing tag before an opening one is skipped here, unlike
// in GetFieldValue.
INSTANTIATE_TEST_SUITE_P(Cases, GetSectionNamesTest, ::testing::Values(
    SectionCase{"one_section_between_other_text", "Hello\n<!city>Oslo</!city>\nBye", {"city"}},
    SectionCase{"unclosed_section_after_a_complete_one", "<!a>1</!a><!b>2", {"a"}},
    SectionCase{"unclosed_section_ends_the_listing", "<!b>2 <!a>1</!a>", {}},
    SectionCase{"section_inside_a_value_is_not_listed", "<!a>x<!b>inner</!b>y</!a>", {"a"}},
    SectionCase{"no_sections", "Just a plain letter.", {}},
    SectionCase{"empty_body", "", {}},
    SectionCase{"same_name_twice_is_listed_twice", "<!a>1</!a> <!a>2</!a>", {"a", "a"}},
    SectionCase{"adjacent_sections", "<!a>1</!a><!b>2</!b><!c></!c>", {"a", "b", "c"}},
    SectionCase{"names_kept_as_written", "<! Name >x</! Name ><!EMAIL>y</!EMAIL>",
                {" Name ", "EMAIL"}},
    SectionCase{"empty_name", "<!></!>", {""}},
    SectionCase{"opening_tag_without_greater_than_stops", "<!a>1</!a><!b", {"a"}},
    SectionCase{"lone_opening_mark_at_the_end", "<!a>1</!a><!", {"a"}},
    SectionCase{"html_comment_looks_like_an_unclosed_section",
                "<!-- sent by the form --><!a>1</!a>", {}},
    SectionCase{"closing_tag_before_opening_is_skipped_over", "</!a><!a>1</!a>", {"a"}},
    SectionCase{"crossed_sections_resume_after_the_first_closing",
                "<!a>1<!b>2</!a>3</!b><!c>4</!c>", {"a", "c"}},
    SectionCase{"name_holding_an_opening_mark", "<!x<!y>v</!x<!y>", {"x<!y"}},
    SectionCase{"closing_tag_of_another_name_inside_a_value", "<!a>1</!b></!a><!b>2</!b>",
                {"a", "b"}}
), LabelOf<SectionCase>);

// A body as the generated web form produces it.
const QString kRealisticBody = QStringLiteral(
    "The following form was submitted from http://www.example.org/form.htm\r\n"
    "\r\n"
    "<!tbID>0512345abc</!tbID>\r\n"
    "<!email>anna.berg@example.org</!email>\r\n"
    "<!name>Anna Berg</!name>\r\n"
    "<!comments>I would like to order two copies.\r\n"
    "Please send them before Friday.</!comments>\r\n"
    "<!newsletter>yes</!newsletter>\r\n");

// The introduction line holds no section and is ignored. The line break inside the comments value
// is kept as "\r\n", and a name with no section reads as empty.
TEST(BodyFormat, RealisticBodyListsEverySectionAndReadsEachValue)
{
    EXPECT_EQ(GetSectionNames(kRealisticBody),
              QStringList({"tbID", "email", "name", "comments", "newsletter"}));
    EXPECT_EQ(GetFieldValue("tbID", kRealisticBody), "0512345abc");
    EXPECT_EQ(GetFieldValue("email", kRealisticBody), "anna.berg@example.org");
    EXPECT_EQ(GetFieldValue("name", kRealisticBody), "Anna Berg");
    EXPECT_EQ(GetFieldValue("comments", kRealisticBody),
              "I would like to order two copies.\r\nPlease send them before Friday.");
    EXPECT_EQ(GetFieldValue("phone", kRealisticBody), "");
}

// Ties the two functions together: every name that GetSectionNames lists must read back through
// GetFieldValue as the text between its tags, including a value that is only a line break.
TEST(BodyFormat, EveryListedNameReadsTheValueOfItsFirstSection)
{
    // Each listed section was complete, so its name reads back the text between its tags.
    const QString body = QStringLiteral("<!q1>yes</!q1> <!q2>no</!q2> <!q3>\n</!q3>");
    const QStringList names = GetSectionNames(body);
    ASSERT_EQ(names, QStringList({"q1", "q2", "q3"}));
    const QStringList values = {"yes", "no", "\n"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(GetFieldValue(names.at(i), body), values.at(i)) << names.at(i).toStdString();
}

// 20000 complete sections are followed by 20000 unclosed "<!open>" tags. Listing must stop at the
// first of those tags and add no name, while the last complete section can still be read.
TEST(BodyFormat, LargeBodyIsListedUpToItsFirstUnclosedTag)
{
    QString body;
    for (int i = 0; i < 20000; ++i)
        body += QStringLiteral("<!f%1>v%1</!f%1>").arg(i);
    const QString tail = QStringLiteral("<!open>").repeated(20000);
    const QStringList names = GetSectionNames(body + tail);
    ASSERT_EQ(names.size(), 20000);
    EXPECT_EQ(names.last(), "f19999");
    EXPECT_EQ(GetFieldValue("f19999", body + tail), "v19999");
}

} // namespace
