// Filling a reply template's tags from a submission's body.
#include "foundation/RecordCodec.h"
#include "composer/ReplyComposition.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace velmora;

namespace {

// The caption is the upper-cased name; only the name decides which tag a line fills.
LineList Structure(const QStringList& names)
{
    LineList lines;
    for (const QString& name : names)
        lines.append(EncodeRecord(RFormStructUnit{name, name.toUpper(), {}, {}}));
    return lines;
}

struct CompositionCase {
    const char* label;
    QStringList fields;
    QString body;
    QString templateText;
    QString expected;
};

// Makes googletest print the case label instead of dumping the struct's bytes when a case fails.
void PrintTo(const CompositionCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReplyCompositionTest : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(ReplyCompositionTest, FillsTheTagsOfTheStructureFields)
{
    const CompositionCase& c = GetParam();
    // Arguments are the template text, the encoded field lines and the submission body, in that
    // order.
    EXPECT_EQ(fnSubm_CreateReplyText(c.templateText, Structure(c.fields), c.body), c.expected)
        << "template: " << c.templateText.toStdString();
}

// One submission body with a tagged section per field; "name" holds spaces, so full-value
// replacement can be seen.
const QString Body = QStringLiteral("<!tbID>0512347kqz</!tbID><!email>ann@example.org</!email>"
                                    "<!name>Ann Marie Lund</!name><!city>Bergen</!city>");

INSTANTIATE_TEST_SUITE_P(Cases, ReplyCompositionTest, ::testing::Values(
    CompositionCase{"every_copy_of_a_tag_gets_the_full_value", {"email", "name"}, Body,
                    "Dear <!=name>,\r\nthank you, <!=name>.", "Dear Ann Marie Lund,\r\nthank you, Ann Marie Lund."},
    CompositionCase{"several_fields_in_one_text", {"email", "name", "city"}, Body,
                    "<!=city>: <!=name> <<!=email>>", "Bergen: Ann Marie Lund <ann@example.org>"},
    CompositionCase{"letter_case_of_the_tag_matters", {"Email", "name"}, "<!Email>a@x.org</!Email>",
                    "<!=email> / <!=Email>", "<!=email> / a@x.org"},
    CompositionCase{"text_without_tags_comes_back_unchanged", {"email"}, Body, "Plain\r\ntext <b>", "Plain\r\ntext <b>"},
    CompositionCase{"empty_structure_gives_empty_text", {}, Body, "Dear <!=name>", ""},
    CompositionCase{"unknown_tag_stays_as_typed", {"email"}, Body, "<!=phone> <!=email", "<!=phone> <!=email"},
    CompositionCase{"field_without_value_makes_its_tag_disappear", {"email", "zip"}, Body, "[<!=zip>]", "[]"},
    CompositionCase{"value_is_inserted_untrimmed_with_line_breaks", {"msg"}, "<!msg> two\r\nlines </!msg>",
                    "<<!=msg>>", "< two\r\nlines >"},
    CompositionCase{"tag_inside_an_unknown_tag_is_still_filled", {"city"}, Body, "<!=x<!=city>>", "<!=xBergen>"},
    CompositionCase{"value_holding_its_own_tag_is_inserted_once", {"name"}, "<!name>I am <!=name></!name>",
                    "<!=name>|<!=name>", "I am <!=name>|I am <!=name>"},
    CompositionCase{"value_holding_a_later_fields_tag_is_not_filled", {"name", "city"},
                    "<!name><!=city></!name><!city>Oslo</!city>", "<!=name> in <!=city>", "<!=city> in Oslo"}),
    [](const ::testing::TestParamInfo<CompositionCase>& info) { return std::string(info.param.label); });

struct FallbackCase {
    const char* label;
    QString body;
    QString expected;
};

class TagFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

// A form without a name is listed under its e-mail address; its reply greets that address.
TEST_P(TagFallbackTest, EmptyNameAndEmailTakeTheRecordsValues)
{
    // Both fallback values are the same address, so the expected texts read alike whichever tag
    // each value fills.
    const TagFallbacks record{QStringLiteral("ann@example.org"), QStringLiteral("ann@example.org")};
    EXPECT_EQ(fnSubm_CreateReplyText(QStringLiteral("Dear <!=name>, <!=email> [<!=city>]"),
                                     Structure({"email", "name", "city"}), GetParam().body, record),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TagFallbackTest, ::testing::Values(
    FallbackCase{"no_name_section", "<!email>ann@example.org</!email>", "Dear ann@example.org, ann@example.org []"},
    FallbackCase{"blank_name_section", "<!email>ann@example.org</!email><!name>  </!name>",
                 "Dear ann@example.org, ann@example.org []"},
    FallbackCase{"no_email_section_either", "<!city>Bergen</!city>", "Dear ann@example.org, ann@example.org [Bergen]"},
    FallbackCase{"values_of_the_body_win", "<!email>b@x.org</!email><!name>Bo</!name>", "Dear Bo, b@x.org []"}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.label); });

TEST(ReplyTagTest, IsTheFieldNameBetweenTheMarks)
{
    // The tag is the field name between "<!=" and ">".
    EXPECT_EQ(ReplyTag(QStringLiteral("email")), QStringLiteral("<!=email>"));
}

} // namespace
