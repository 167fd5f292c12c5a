// The page made from a template: field rows, page values, defaults, escaping, refusals.
#include "foundation/QtPrinters.h"
#include "foundation/RecordCodec.h"
#include "webform/WebFormGenerator.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Encodes one field record with only its name and title set; each such line becomes one row when
// the generator fills the fields block.
QString FieldLine(const QString& name, const QString& title)
{
    RFormStructUnit field;
    field.FieldName = name;
    field.FieldTitle = title;
    return EncodeRecord(field);
}

// Row template whose title block keeps a %element% placeholder while the name block is empty; the
// first case shows the empty block is still filled with the bare value, giving "[Your
// e-mail|email]".
const QString Row = QStringLiteral("[<!vrsolo=fieldtitle>%element%</!vrsolo=fieldtitle>|"
                                   "<!vrsolo=fieldname></!vrsolo=fieldname>]");
// One solo block per page value, joined by ";", so a single expected string checks the recipient,
// id, title and return address together.
const QString PageValues = QStringLiteral("to=<!vrsolo=formrecipient>%element%</!vrsolo=formrecipient>;"
                                          "id=<!vrsolo=tbID>%element%</!vrsolo=tbID>;"
                                          "title=<!vrsolo=formtitle>%element%</!vrsolo=formtitle>;"
                                          "back=<!vrsolo=returnurl>%element%</!vrsolo=returnurl>");

WebFormContent Content(LineList fields)
{
    return {std::move(fields), QStringLiteral(" owner@example.org "), QStringLiteral(" 1234567abc "),
            QStringLiteral("Contact us"), QStringLiteral("https://example.org/thanks"),
            QStringLiteral("/")};
}

struct GenerationCase {
    const char* label;
    QString templateText;
    WebFormContent content;
    // Left empty when Generate is expected to refuse the template rather than produce a page.
    std::optional<QString> expected;
};

class GenerationTest : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(GenerationTest, GivesThePage)
{
    const GenerationCase& c = GetParam();
    // Generate returns an optional, so one comparison covers both a produced page and a refusal.
    EXPECT_EQ(WebFormGenerator::Generate(c.templateText, c.content), c.expected);
}

// A whitespace-only title and an empty return address; the third case expects "SUBMISSION FORM"
// and the default return address in their place.
WebFormContent Blanks(WebFormContent content)
{
    content.title = QStringLiteral(" \t ");
    content.returnUrl = QString();
    content.defaultReturnUrl = QStringLiteral("https://example.org/");
    return content;
}

// Puts markup, ampersands and both kinds of quote into a field title, the page title and the
// return address, so every place a value is inserted is checked for escaping.
WebFormContent Escaping()
{
    WebFormContent content = Content({FieldLine(QStringLiteral("age"), QStringLiteral("Age <18 & \"kids\""))});
    content.title = QStringLiteral("Tom's <b>form</b>");
    content.returnUrl = QStringLiteral("https://example.org/?a=1&b=2");
    return content;
}

// Rows come out in list order, so the expected pages depend on this order: email, name, city.
const LineList ThreeFields{FieldLine(QStringLiteral("email"), QStringLiteral("Your e-mail")),
                           FieldLine(QStringLiteral("name"), QStringLiteral("Your name")),
                           FieldLine(QStringLiteral("city"), QStringLiteral("City"))};

// Cases are named by index because the labels contain spaces and punctuation. The "Fields" case
// shows a capitalised block name is accepted, so there is no refusal, but it is left unexpanded
// while its solo blocks are filled. The last two cases show refusal when there is no repeated
// block, or when none of the repeated blocks is named fields.
INSTANTIATE_TEST_SUITE_P(
    Pages, GenerationTest,
    ::testing::Values(
        GenerationCase{"three fields in order, each row ending in CR LF",
                       "<p><!vrstring=fields>" + Row + "</!vrstring=fields></p>" + PageValues,
                       Content(ThreeFields),
                       "<p>[Your e-mail|email]\r\n[Your name|name]\r\n[City|city]\r\n</p>"
                       "to=owner@example.org;id=1234567abc;title=Contact us;back=https://example.org/thanks"},
        GenerationCase{"no fields: the block goes, markup included",
                       "<p><!vrstring=fields>" + Row + "</!vrstring=fields></p>" + PageValues, Content({}),
                       "<p></p>to=owner@example.org;id=1234567abc;title=Contact us;back=https://example.org/thanks"},
        GenerationCase{"blank title and return address take the defaults",
                       "<!vrstring=fields>x</!vrstring=fields>" + PageValues, Blanks(Content({})),
                       "to=owner@example.org;id=1234567abc;title=SUBMISSION FORM;back=https://example.org/"},
        GenerationCase{"a block named Fields is found but stays, its page values filled",
                       "<!vrstring=Fields>" + Row + "<!vrsolo=tbID></!vrsolo=tbID></!vrstring=Fields>",
                       Content(ThreeFields),
                       "<!vrstring=Fields>" + Row + "1234567abc</!vrstring=Fields>"},
        GenerationCase{"every block of a name is filled",
                       "<!vrstring=fields></!vrstring=fields><!vrsolo=formtitle>A:%element%</!vrsolo=formtitle>"
                       "<!vrsolo=formtitle>B:%element%</!vrsolo=formtitle>",
                       Content({}), "A:Contact usB:Contact us"},
        GenerationCase{"values are HTML-escaped",
                       "<!vrstring=fields>" + Row + "</!vrstring=fields>" + PageValues, Escaping(),
                       "[Age &lt;18 &amp; &quot;kids&quot;|age]\r\n"
                       "to=owner@example.org;id=1234567abc;title=Tom&#39;s &lt;b&gt;form&lt;/b&gt;;"
                       "back=https://example.org/?a=1&amp;b=2"},
        GenerationCase{"a page without repeated blocks is not a template", PageValues, Content(ThreeFields),
                       std::nullopt},
        GenerationCase{"repeated blocks none of which is fields", "<!vrstring=rows>" + Row + "</!vrstring=rows>",
                       Content(ThreeFields), std::nullopt}),
    [](const ::testing::TestParamInfo<GenerationCase>& info) { return "case" + std::to_string(info.index); });

// Each title is inserted already escaped, so markup inside a value is never matched as the name
// block of the same row.
TEST(WebFormGenerator, FieldRowsAreNotSearchedAgainForLaterNames)
{
    // A title that carries the markup of the field name stays text: values are inserted escaped.
    const LineList fields{FieldLine(QStringLiteral("q"), QStringLiteral("<!vrsolo=fieldname>x</!vrsolo=fieldname>"))};
    // FieldRows takes the bare row text and appends CR LF after each filled row, so one field
    // gives one terminated line.
    EXPECT_EQ(WebFormGenerator::FieldRows(Row, fields),
              QStringLiteral("[&lt;!vrsolo=fieldname&gt;x&lt;/!vrsolo=fieldname&gt;|q]\r\n"));
}

TEST(WebFormGenerator, HtmlEscapedCoversMarkupAndBothQuotes)
{
    // Both quotes are escaped, the single quote as the numeric entity &#39;, and the ampersand is
    // not escaped twice.
    EXPECT_EQ(WebFormGenerator::HtmlEscaped(QStringLiteral("a<b>&\"c\"'d'")),
              QStringLiteral("a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;"));
    // Text with nothing to escape comes back unchanged.
    EXPECT_EQ(WebFormGenerator::HtmlEscaped(QStringLiteral("plain text")), QStringLiteral("plain text"));
}

} // namespace
} // namespace velmora
