// Template engine text functions: block replacement, single values, element marks, block content.
#include "webform/TemplateEngine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace velmora;

namespace {

// Gives each case's label as the test name suffix. It must be unique and made of letters, digits
// and underscores.
template <class Case>
std::string LabelOf(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.label;
}

// Converting to std::string makes a failing EXPECT_EQ print both texts readably.
std::string Show(const QString& text)
{
    return text.toStdString();
}

// ---- ReplaceSolo ----------------------------------------------------------------------------

struct SoloCase {
    const char* label;
    QString text;
    // The name is matched exactly as written after "vrsolo=". " t " and "t" are different names.
    QString name;
    QString value;
    QString expected;
};

void PrintTo(const SoloCase& c, std::ostream* os) { *os << c.label; }

class ReplaceSoloTest : public ::testing::TestWithParam<SoloCase> {};

TEST_P(ReplaceSoloTest, FillsSingleValueBlocks)
{
    const SoloCase& c = GetParam();
    EXPECT_EQ(Show(ReplaceSolo(c.text, c.name, c.value)), Show(c.expected));
}

// Each complete block of the name becomes its inner text, with the first %element% replaced by the
// value. An empty inner becomes the bare value, and an inner with no mark drops the value. The
// scan resumes after what was inserted, so tags inside the value are never processed again. An
// opening without a closing ends the work and the rest is copied unchanged. For example,
// "<!vrsolo=t>x <!vrsolo=t>%element%</!vrsolo=t>" has the inner "x <!vrsolo=t>%element%" and gives
// "x <!vrsolo=t>V".
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceSoloTest, ::testing::Values(
    SoloCase{"heading_around_the_mark",
             "<body><!vrsolo=formtitle><h1>%element%</h1></!vrsolo=formtitle></body>",
             "formtitle", "Order form", "<body><h1>Order form</h1></body>"},
    SoloCase{"empty_block_becomes_the_bare_value",
             "id=<!vrsolo=tbID></!vrsolo=tbID>;", "tbID", "0512345abc", "id=0512345abc;"},
    SoloCase{"inner_without_mark_drops_the_value",
             "<!vrsolo=t><hr></!vrsolo=t>", "t", "lost", "<hr>"},
    SoloCase{"blank_inner_is_not_empty_and_drops_the_value",
             "[<!vrsolo=t> </!vrsolo=t>]", "t", "lost", "[ ]"},
    SoloCase{"every_block_of_the_name_is_filled",
             "<!vrsolo=t>a%element%</!vrsolo=t>-<!vrsolo=t></!vrsolo=t>-<!vrsolo=t>%element%b</!vrsolo=t>",
             "t", "V", "aV-V-Vb"},
    SoloCase{"only_the_first_mark_of_a_block_is_used",
             "<!vrsolo=t>%element%/%element%</!vrsolo=t>", "t", "V", "V/%element%"},
    SoloCase{"empty_value_removes_the_mark",
             "<!vrsolo=t><b>%element%</b></!vrsolo=t>", "t", "", "<b></b>"},
    SoloCase{"unclosed_opening_tag_leaves_the_rest_unchanged",
             "<!vrsolo=t></!vrsolo=t> and <!vrsolo=t>rest %element%", "t", "V",
             "V and <!vrsolo=t>rest %element%"},
    SoloCase{"lone_closing_tag_is_left_alone", "a</!vrsolo=t>b", "t", "V", "a</!vrsolo=t>b"},
    SoloCase{"second_opening_inside_a_block_belongs_to_its_inner_text",
             "<!vrsolo=t>x <!vrsolo=t>%element%</!vrsolo=t>", "t", "V", "x <!vrsolo=t>V"},
    SoloCase{"value_holding_the_tags_is_inserted_once",
             "<!vrsolo=t></!vrsolo=t>|<!vrsolo=t></!vrsolo=t>", "t",
             "[<!vrsolo=t>%element%</!vrsolo=t>]",
             "[<!vrsolo=t>%element%</!vrsolo=t>]|[<!vrsolo=t>%element%</!vrsolo=t>]"},
    SoloCase{"value_holding_an_opening_tag_is_not_paired_with_a_later_closing",
             "<!vrsolo=t></!vrsolo=t> tail </!vrsolo=t>", "t", "<!vrsolo=t>",
             "<!vrsolo=t> tail </!vrsolo=t>"},
    SoloCase{"other_names_are_untouched",
             "<!vrsolo=a>%element%</!vrsolo=a><!vrsolo=b>%element%</!vrsolo=b>", "b", "V",
             "<!vrsolo=a>%element%</!vrsolo=a>V"},
    SoloCase{"kind_word_in_capitals_is_not_markup",
             "<!VRSOLO=t>%element%</!VRSOLO=t>", "t", "V", "<!VRSOLO=t>%element%</!VRSOLO=t>"},
    SoloCase{"name_is_matched_exactly", "<!vrsolo= t >%element%</!vrsolo= t >", "t", "V",
             "<!vrsolo= t >%element%</!vrsolo= t >"},
    SoloCase{"name_with_blanks_as_given", "<!vrsolo= t >%element%</!vrsolo= t >", " t ", "V", "V"},
    SoloCase{"blank_text_is_given_unchanged", " \t\r\n\x01", "t", "V", " \t\r\n\x01"},
    SoloCase{"empty_text", "", "t", "V", ""},
    SoloCase{"text_without_blocks", "<p>plain</p>", "t", "V", "<p>plain</p>"}
), LabelOf<SoloCase>);

// ---- ReplaceBlock ---------------------------------------------------------------------------

struct BlockCase {
    const char* label;
    // The text between "<!" and ">" of the tags, for instance "vrstring=fields". The closing tag
    // is "</!" plus the key plus ">".
    QString key;
    QString text;
    QString replacement;
    QString expected;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.label; }

class ReplaceBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReplaceBlockTest, ReplacesTheFirstBlock)
{
    const BlockCase& c = GetParam();
    EXPECT_EQ(Show(ReplaceBlock(c.key, c.text, c.replacement)), Show(c.expected));
}

// Only one block is replaced: the first opening up to the first closing after it. In
// "<!k>1<!k>2</!k>3</!k>" the block is "<!k>1<!k>2</!k>", so the result is "R3</!k>". A closing
// that stands before the opening is passed over.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceBlockTest, ::testing::Values(
    BlockCase{"whole_block_is_replaced", "vrstring=fields",
              "<form><!vrstring=fields><p>%title%</p></!vrstring=fields></form>", "<p>A</p><p>B</p>",
              "<form><p>A</p><p>B</p></form>"},
    BlockCase{"only_the_first_block_is_replaced", "k", "<!k>1</!k>|<!k>2</!k>", "R", "R|<!k>2</!k>"},
    BlockCase{"first_closing_after_the_opening_ends_the_block", "k", "<!k>1<!k>2</!k>3</!k>", "R",
              "R3</!k>"},
    BlockCase{"closing_before_the_opening_is_ignored", "k", "</!k>a<!k>b</!k>c", "R", "</!k>aRc"},
    BlockCase{"no_opening_gives_the_text_unchanged", "k", "a</!k>b", "R", "a</!k>b"},
    BlockCase{"no_closing_after_the_opening_gives_the_text_unchanged", "k", "</!k>a<!k>b", "R",
              "</!k>a<!k>b"},
    BlockCase{"empty_replacement_removes_the_block", "k", "a<!k>b</!k>c", "", "ac"},
    BlockCase{"key_is_case_sensitive", "vrstring=fields", "<!VRSTRING=fields>x</!VRSTRING=fields>",
              "R", "<!VRSTRING=fields>x</!VRSTRING=fields>"},
    BlockCase{"replacement_holding_the_tags_is_kept_as_is", "k", "<!k>x</!k>", "<!k>y</!k>",
              "<!k>y</!k>"},
    BlockCase{"empty_text", "k", "", "R", ""}
), LabelOf<BlockCase>);

// ---- InsertElement --------------------------------------------------------------------------

struct ElementCase {
    const char* label;
    QString inner;
    QString value;
    QString expected;
};

void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.label; }

class InsertElementTest : public ::testing::TestWithParam<ElementCase> {};

TEST_P(InsertElementTest, PutsTheValueInPlaceOfTheFirstMark)
{
    const ElementCase& c = GetParam();
    // Only the first exact, case-sensitive "%element%" is replaced. In "%elemen%element%" that
    // mark starts at the second '%', which leaves "%elemen" followed by V.
    EXPECT_EQ(Show(InsertElement(c.inner, c.value)), Show(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertElementTest, ::testing::Values(
    ElementCase{"mark_replaced", "<h2>%element%</h2>", "Title", "<h2>Title</h2>"},
    ElementCase{"no_mark_drops_the_value", "<h2></h2>", "Title", "<h2></h2>"},
    ElementCase{"second_mark_is_left", "%element% and %element%", "V", "V and %element%"},
    ElementCase{"mark_in_capitals_is_not_a_mark", "%ELEMENT%", "V", "%ELEMENT%"},
    ElementCase{"value_holding_a_mark_is_inserted_once", "(%element%)", "%element%",
                "(%element%)"},
    ElementCase{"empty_inner", "", "V", ""},
    ElementCase{"mark_alone", "%element%", "V", "V"},
    ElementCase{"broken_mark", "%elemen%element%", "V", "%elemenV"}
), LabelOf<ElementCase>);

// ---- BlockContent ---------------------------------------------------------------------------

struct ContentCase {
    const char* label;
    QString key;
    QString block;
    QString expected;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }

class BlockContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(BlockContentTest, StripsTheTagLengthsFromBothEnds)
{
    const ContentCase& c = GetParam();
    // Both tags must occur in the block, otherwise the result is empty. Then the opening tag's
    // length is cut from the front and the closing tag's from the back. In "ab<!k>x</!k>cde" (15
    // characters) that is 4 and 5, leaving the 6 characters "k>x</!".
    EXPECT_EQ(Show(BlockContent(c.key, c.block)), Show(c.expected));
}

// In the last case the tags "<!x><!x>" (8) and "</!x><!x>" (9) both occur in a 13-character block.
// Since 13 is less than 8 + 9, the result is empty.
INSTANTIATE_TEST_SUITE_P(Cases, BlockContentTest, ::testing::Values(
    ContentCase{"inner_text", "vrsolo=t", "<!vrsolo=t><b>%element%</b></!vrsolo=t>",
                "<b>%element%</b>"},
    ContentCase{"empty_inner", "vrsolo=t", "<!vrsolo=t></!vrsolo=t>", ""},
    ContentCase{"missing_opening", "k", "x</!k>", ""},
    ContentCase{"missing_closing", "k", "<!k>x", ""},
    ContentCase{"other_key", "k", "<!j>x</!j>", ""},
    // Only the tag lengths are cut off; where the tags stand is not checked.
    ContentCase{"tags_not_at_the_ends", "k", "ab<!k>x</!k>cde", "k>x</!"},
    // With this key the two tags overlap in a block shorter than both tags together.
    ContentCase{"overlapping_tags_give_empty", "x><!x", "</!x><!x><!x>", ""}
), LabelOf<ContentCase>);

// ---- TrimBlanksAndControls ------------------------------------------------------------------

TEST(TrimBlanksAndControls, RemovesCharactersUpToSpaceAtBothEndsOnly)
{
    // Every character up to U+0020, including tab, CR, LF and the other controls, is cut at both
    // ends. The space inside "a b" stays.
    EXPECT_EQ(TrimBlanksAndControls(u" \t\x01" "fields\r\n\x1f"), "fields");
    EXPECT_EQ(TrimBlanksAndControls(u"  a b  "), "a b");
    // NUL counts as a control, so a text made only of NUL and space trims to nothing.
    EXPECT_EQ(TrimBlanksAndControls(QString(QChar(0)) + QChar(0x20) + QChar(0)), "");
    EXPECT_EQ(TrimBlanksAndControls(u""), "");
    // A no-break space and DEL are above U+0020 and stay.
    EXPECT_EQ(TrimBlanksAndControls(u"\u00a0x\x7f"), QStringView(u"\u00a0x\x7f").toString());
}

// ---- Larger inputs --------------------------------------------------------------------------

TEST(ReplaceSolo, ManyBlocksAreFilledInOnePass)
{
    const QString block = QStringLiteral("<!vrsolo=t><i>%element%</i></!vrsolo=t>.");
    // 50 000 copies of one block with a trailing dot. Each must become "<i>v</i>.", with no block
    // missed or filled twice.
    const QString text = block.repeated(50000);
    const QString result = ReplaceSolo(text, "t", "v");
    EXPECT_EQ(result, QStringLiteral("<i>v</i>.").repeated(50000));
}

} // namespace
