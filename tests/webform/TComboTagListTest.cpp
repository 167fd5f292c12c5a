// Finding the repeated blocks of a template and looking them up by name.
#include "webform/TComboTagList.h"
#include "webform/TemplateEngine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Gives each case's label as the suffix of its test name, so labels must be unique within one
// instantiation and must be made only of letters, digits and underscores, as gtest requires of
// parameter names.
template <class Case>
std::string ComboLabelOf(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.label;
}

// What one entry is expected to hold; Prefix and Value are checked for every entry.
struct ExpectedTag {
    // tagName is the name after trimming, while block keeps both tags exactly as they stand in the
    // text and inner is everything between them, blanks and line breaks included.
    QString tagName;
    QString block;
    QString inner;
};

struct LoadCase {
    const char* label;
    QString text;
    std::vector<ExpectedTag> expected;
    // The kind word is the one searched for. Cases leave it at the repeated-block word unless they
    // set it as their last member.
    QString kind = "vrstring";
};

// gtest uses this to print a failing case's parameter, so only the label appears rather than the
// QString members.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class LoadTagsTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTagsTest, FindsCompleteBlocksInOrder)
{
    const LoadCase& c = GetParam();
    TComboTagList list;
    list.LoadTags(c.text, c.kind);
    // Checked with ASSERT before the loop, so that At(i) and expected.at(i) both stay in range. On
    // a mismatch the whole input text is printed.
    ASSERT_EQ(list.Count(), qsizetype(c.expected.size())) << c.text.toStdString();
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const TComboTag& tag = list.At(i);
        const ExpectedTag& want = c.expected.at(std::size_t(i));
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(tag.TagName.toStdString(), want.tagName.toStdString());
        // The prefix is built from the kind alone: kind "vrstring" gives "<!vrstring=" for every
        // entry, whatever the entry's name.
        EXPECT_EQ(tag.Prefix.toStdString(), ("<!" + c.kind + "=").toStdString());
        EXPECT_EQ(tag.Block.toStdString(), want.block.toStdString());
        EXPECT_EQ(tag.Inner.toStdString(), want.inner.toStdString());
        // Loading never fills Value; the caller writes it later through FindTag.
        EXPECT_TRUE(tag.Value.isEmpty());
    }
}

// The block for a name runs from its opening to the first closing written with the same name, and
// the search resumes after that closing. Inner blocks are therefore never entries. In the crossed
// case, a closes at "</!vrstring=a>" and only "3</!vrstring=b>" remains, with no opening, so b is
// lost. An opening with no closing is skipped and the search goes on from after it. The kind word
// is matched case-sensitively.
INSTANTIATE_TEST_SUITE_P(Cases, LoadTagsTest, ::testing::Values(
    LoadCase{"no_opening_tag", "<html><body>no markup</body></html>", {}},
    LoadCase{"empty_text", "", {}},
    LoadCase{"one_block_in_a_page",
             "<form>\n<!vrstring=fields><p>%title%</p></!vrstring=fields>\n</form>",
             {{"fields", "<!vrstring=fields><p>%title%</p></!vrstring=fields>", "<p>%title%</p>"}}},
    LoadCase{"touching_blocks_are_both_found",
             "<!vrstring=a>1</!vrstring=a><!vrstring=b>2</!vrstring=b>",
             {{"a", "<!vrstring=a>1</!vrstring=a>", "1"}, {"b", "<!vrstring=b>2</!vrstring=b>", "2"}}},
    LoadCase{"block_ending_the_text_keeps_its_whole_inner",
             "x <!vrstring=a>\n inner \n</!vrstring=a>",
             {{"a", "<!vrstring=a>\n inner \n</!vrstring=a>", "\n inner \n"}}},
    LoadCase{"unclosed_opening_is_skipped_and_the_search_goes_on",
             "<!vrstring=lost>x <!vrstring=b>2</!vrstring=b>",
             {{"b", "<!vrstring=b>2</!vrstring=b>", "2"}}},
    LoadCase{"kind_word_in_capitals_is_not_markup",
             "<!VRSTRING=fields>x</!VRSTRING=fields><!vrString=f>y</!vrString=f>", {}},
    LoadCase{"name_is_trimmed_but_closing_must_match_it_as_written",
             "<!vrstring= fields\t>x</!vrstring= fields\t>",
             {{"fields", "<!vrstring= fields\t>x</!vrstring= fields\t>", "x"}}},
    LoadCase{"closing_with_differently_spaced_name_does_not_close",
             "<!vrstring= fields >x</!vrstring=fields>", {}},
    LoadCase{"control_characters_are_trimmed_from_the_name",
             "<!vrstring=\x01" "f\x1f>x</!vrstring=\x01" "f\x1f>",
             {{"f", "<!vrstring=\x01" "f\x1f>x</!vrstring=\x01" "f\x1f>", "x"}}},
    LoadCase{"opening_tag_ending_the_text", "<!vrstring=a>", {}},
    LoadCase{"opening_tag_without_greater_than", "<!vrstring=a </!vrstring=a>", {}},
    LoadCase{"empty_name_and_empty_inner", "<!vrstring=></!vrstring=>",
             {{"", "<!vrstring=></!vrstring=>", ""}}},
    LoadCase{"same_name_nested_ends_at_the_first_closing",
             "<!vrstring=a>1<!vrstring=a>2</!vrstring=a>3</!vrstring=a>",
             {{"a", "<!vrstring=a>1<!vrstring=a>2</!vrstring=a>", "1<!vrstring=a>2"}}},
    LoadCase{"blocks_inside_a_block_are_not_searched",
             "<!vrstring=a>x<!vrstring=b>y</!vrstring=b>z</!vrstring=a>",
             {{"a", "<!vrstring=a>x<!vrstring=b>y</!vrstring=b>z</!vrstring=a>",
               "x<!vrstring=b>y</!vrstring=b>z"}}},
    LoadCase{"crossed_blocks_resume_after_the_first",
             "<!vrstring=a>1<!vrstring=b>2</!vrstring=a>3</!vrstring=b>",
             {{"a", "<!vrstring=a>1<!vrstring=b>2</!vrstring=a>", "1<!vrstring=b>2"}}},
    LoadCase{"closing_before_the_opening_is_ignored",
             "</!vrstring=a><!vrstring=a>x</!vrstring=a>",
             {{"a", "<!vrstring=a>x</!vrstring=a>", "x"}}},
    LoadCase{"same_name_twice_gives_two_entries",
             "<!vrstring=a>1</!vrstring=a>\r\n\t<!vrstring=a>2</!vrstring=a>",
             {{"a", "<!vrstring=a>1</!vrstring=a>", "1"}, {"a", "<!vrstring=a>2</!vrstring=a>", "2"}}},
    LoadCase{"single_value_blocks_are_not_repeated_blocks",
             "<!vrsolo=t>x</!vrsolo=t>", {}},
    LoadCase{"other_kind_is_found_by_its_own_word",
             "<!vrsolo=t>x</!vrsolo=t><!vrstring=a>1</!vrstring=a>",
             {{"t", "<!vrsolo=t>x</!vrsolo=t>", "x"}}, "vrsolo"},
    // A kind with ">" never occurs in a template; the name is read after the whole prefix.
    LoadCase{"greater_than_inside_the_kind", "<!a>b=n>x</!a>b=n>",
             {{"n", "<!a>b=n>x</!a>b=n>", "x"}}, "a>b"}
), ComboLabelOf<LoadCase>);

// ---- FindTag ------------------------------------------------------------------------------

struct FindCase {
    const char* label;
    // Passed to FindTag exactly as written, with no trimming.
    QString name;
    QString expectedInner; // empty: no entry expected
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class FindTagTest : public ::testing::TestWithParam<FindCase> {
protected:
    // Three entries: " fields " is stored trimmed as "fields", and "FIELDS" keeps its capitals.
    // Both equal "fields" in lower case, so only list order decides which one a lookup gives.
    void SetUp() override
    {
        m_list.LoadTags("<!vrstring=header>h</!vrstring=header>"
                        "<!vrstring= fields >first</!vrstring= fields >"
                        "<!vrstring=FIELDS>second</!vrstring=FIELDS>",
                        "vrstring");
    }
    TComboTagList m_list;
};

TEST_P(FindTagTest, GivesTheFirstEntryEqualInLowerCase)
{
    const FindCase& c = GetParam();
    // The asked name is lowered but not trimmed, and is compared with each stored name lowered.
    // The first equal entry wins, which is why " fields" finds nothing.
    const TComboTag* tag = m_list.FindTag(c.name);
    // An empty expectedInner means no entry is expected, so no case here can expect a match whose
    // inner is empty.
    if (c.expectedInner.isEmpty()) {
        EXPECT_EQ(tag, nullptr);
    } else {
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Inner, c.expectedInner);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTagTest, ::testing::Values(
    FindCase{"blanks_and_case_differ_first_one_given", "fields", "first"},
    FindCase{"name_in_capitals", "FIELDS", "first"},
    FindCase{"name_in_mixed_case", "Fields", "first"},
    FindCase{"other_entry", "HEADER", "h"},
    FindCase{"unknown_name", "footer", ""},
    FindCase{"the_asked_name_is_not_trimmed", " fields", ""},
    FindCase{"empty_name", "", ""}
), ComboLabelOf<FindCase>);

TEST(TComboTagList, FoundEntryTakesItsValue)
{
    TComboTagList list;
    list.LoadTags("<!vrstring=fields>x</!vrstring=fields>", "vrstring");
    // The pointer leads into the list's own entry: a Value written through it is read back from
    // At(0).
    TComboTag* tag = list.FindTag("fields");
    ASSERT_NE(tag, nullptr);
    tag->Value = "generated";
    EXPECT_EQ(list.At(0).Value, "generated");
    // Calling through a const reference selects the const overload. It must give the very same
    // address as At(0).
    const TComboTagList& constList = list;
    EXPECT_EQ(constList.FindTag("FIELDS"), &constList.At(0));
}

// A second LoadTags adds after the entries already held instead of replacing them. Clear empties
// the list, and FindTag then finds nothing until the next load.
TEST(TComboTagList, LoadingAppendsAndClearEmpties)
{
    TComboTagList list;
    list.LoadTags("<!vrstring=a>1</!vrstring=a>", "vrstring");
    list.LoadTags("<!vrstring=b>2</!vrstring=b>", "vrstring");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).TagName, "a");
    EXPECT_EQ(list.At(1).TagName, "b");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindTag("a"), nullptr);
    list.LoadTags("<!vrstring=c>3</!vrstring=c>", "vrstring");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).TagName, "c");
}

TEST(TComboTagList, ManyUnclosedOpeningTagsBeforeABlock)
{
    // 50 000 opening tags that are never closed, each with its own name, then one block.
    QString text;
    // Each of these openings has a different name that is never closed, so each one is skipped.
    // Only the final complete block may give an entry.
    for (int i = 0; i < 50000; ++i)
        text += QStringLiteral("<!vrstring=n%1>").arg(i);
    text += QStringLiteral("<!vrstring=fields>x</!vrstring=fields>");
    TComboTagList list;
    list.LoadTags(text, "vrstring");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).Inner, "x");
}

// ---- A whole template -----------------------------------------------------------------------

const QString kTemplate = QStringLiteral(
    "<html><head><title><!vrsolo=formtitle>%element%</!vrsolo=formtitle></title></head>\n"
    "<body><!vrsolo=formtitle><h1>%element%</h1></!vrsolo=formtitle>\n"
    "<form method=\"post\" action=\"<!vrsolo=action></!vrsolo=action>\">\n"
    "<input type=\"hidden\" name=\"tbID\" value=\"<!vrsolo=tbID></!vrsolo=tbID>\">\n"
    "<table>\n"
    "<!vrstring=fields><tr><td>%title%</td><td><input name=\"%name%\"></td></tr>\n"
    "</!vrstring=fields>"
    "</table></form></body></html>\n");

TEST(TemplateEngine, RealisticTemplateIsFilled)
{
    TComboTagList tags;
    // The repeated-block kind picks up only the "fields" block. The four vrsolo blocks are of
    // another kind, hence exactly one entry.
    tags.LoadTags(kTemplate, RepeatedBlockKind);
    TComboTag* fields = tags.FindTag("fields");
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(tags.Count(), 1);

    // What the form generator does with the pattern: one row per form field.
    for (const auto& [name, title] : {std::pair{"email", "E-mail"}, std::pair{"name", "Name"}}) {
        // A fresh copy of Inner is taken for each row, because QString::replace changes the string
        // it is called on. Replacing in fields->Inner itself would leave no marks for the second
        // row.
        QString row = fields->Inner;
        // Rows pile up in Value. For ("email", "E-mail") the row is "<tr><td>E-mail</td><td><input
        // name=\"email\"></td></tr>\n".
        fields->Value += row.replace("%title%", title).replace("%name%", name);
    }
    // Prefix "<!vrstring=" minus its first two characters is "vrstring=". With TagName "fields"
    // that gives the key "vrstring=fields", whose tags "<!vrstring=fields>" and
    // "</!vrstring=fields>" bound the block that is replaced.
    QString page = ReplaceBlock(fields->Prefix.mid(2) + fields->TagName, kTemplate, fields->Value);
    // Both formtitle blocks are filled, the title and the heading, each through its own %element%
    // mark.
    page = ReplaceSolo(page, "formtitle", "Order form");
    page = ReplaceSolo(page, "action", "mailto:owner@example.org");
    // The tbID block is empty, so its value stands bare inside the attribute.
    page = ReplaceSolo(page, "tbID", "0512345abc");

    EXPECT_EQ(page.toStdString(),
        "<html><head><title>Order form</title></head>\n"
        "<body><h1>Order form</h1>\n"
        "<form method=\"post\" action=\"mailto:owner@example.org\">\n"
        "<input type=\"hidden\" name=\"tbID\" value=\"0512345abc\">\n"
        "<table>\n"
        "<tr><td>E-mail</td><td><input name=\"email\"></td></tr>\n"
        "<tr><td>Name</td><td><input name=\"name\"></td></tr>\n"
        "</table></form></body></html>\n");
}

} // namespace
