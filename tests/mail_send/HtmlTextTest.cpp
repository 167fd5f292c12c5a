// The readable text of an HTML page, as an HTML message carries it beside the page: no tag, no
// script or style, references decoded, blocks on lines of their own, links with their addresses.
#include "mail/message/HtmlEntities.h"
#include "mail/message/HtmlText.h"
#include "mailsupport/QtPrinting.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One row of the table-driven conversion test: the gtest name of the case, an HTML page as UTF-8,
// and the exact text HtmlToPlainText must return for it.
struct PageCase {
    const char* name;
    const char* html;
    const char* text; // line ends written as "\n" here; the converter gives CR LF
};

// Holds no state of its own; gtest runs GivesTheTextAReaderSees once for each PageCase listed
// below.
class HtmlToText : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlToText, GivesTheTextAReaderSees)
{
    // The page literal is read as UTF-8, so the raw multibyte bytes in the NonLatinText and
    // InvisibleCharactersDropped cases reach the converter as the characters they encode.
    const QString got = HtmlToPlainText(QString::fromUtf8(GetParam().html));
    QString expected = QString::fromUtf8(GetParam().text);
    // Only the expected side is widened from LF to CR LF. An expected text written with "\r\n"
    // would become "\r\r\n" and could never match, so rows must keep using bare "\n".
    expected.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    EXPECT_EQ(got, expected);
}

// The final lambda turns each row's name into the gtest case name, so names must stay unique and
// made of letters and digits only. EmptyPage expects "", so a page with nothing visible gives no
// line end at all. Rows such as BadReferencesStayOrBecomeReplacement contrast references that
// decode even without a semicolon with ones that stay as written.
INSTANTIATE_TEST_SUITE_P(Pages, HtmlToText, ::testing::Values(
    PageCase{"Paragraphs", "<p>One</p><p>Two</p>", "One\n\nTwo\n"},
    PageCase{"WhiteSpaceCollapses", "  Hello \n\t <b>big</b>   world  ", "Hello big world\n"},
    PageCase{"InlineTagsJoinWithoutSpace", "a<b>b</b><span>c</span>", "abc\n"},
    PageCase{"HeadScriptStyleTitleHidden",
             "<html><head><title>T</title><style>p { color: red }</style>"
             "<script>if (a<b && c>d) alert('<p>x</p>')</script></head><body>Shown</body></html>",
             "Shown\n"},
    PageCase{"ScriptEndsOnlyAtItsEndTag", "<SCRIPT>var s = '</scripty>';</SCRIPT >after", "after\n"},
    PageCase{"UnterminatedScriptHidesTheRest", "before<script>document.write('x')", "before\n"},
    PageCase{"Comments", "a<!-- <p>hidden</p> -->b<!---->c<!-->d<!-- open", "abcd\n"},
    PageCase{"DeclarationsAndInstructions", "<!DOCTYPE html><?xml version='1.0'?><![CDATA[x]]>y", "y\n"},
    PageCase{"TemplateHidden", "<template><p>no</p></template>yes", "yes\n"},
    PageCase{"NamedAndNumericReferences",
             "&lt;tag&gt; &amp; &quot;q&quot; &apos;s &eacute;&#233;&#xE9;&#XE9 &euro;&#128; &hellip;",
             "<tag> & \"q\" 's \u00e9\u00e9\u00e9\u00e9 \u20ac\u20ac \u2026\n"},
    PageCase{"BadReferencesStayOrBecomeReplacement",
             "&unknown; &amp &ampx AT&T &# &#0; &#x110000; &#xD800; &copy",
             "&unknown; & &ampx AT&T &# \ufffd \ufffd \ufffd &copy\n"},
    PageCase{"NoBreakSpaceIsKept", "a&nbsp;&nbsp;b", "a  b\n"},
    PageCase{"SpacerCellsMakeNoBlankLines",
             "<table><tr><td>&nbsp;</td></tr><tr><td> &nbsp; </td></tr><tr><td>Hi</td><td>&nbsp;</td></tr></table>"
             "<pre>\n  \n</pre>",
             "Hi\n"},
    PageCase{"InvisibleCharactersDropped", "<p>&shy;</p><p>x&#8203;y\xef\xbb\xbf</p>", "xy\n"},
    PageCase{"LineBreaks", "a<br>b<br/><br />c", "a\nb\n\nc\n"},
    PageCase{"ManyBreaksLeaveOneEmptyLine", "a<br><br><br><br>b", "a\n\nb\n"},
    PageCase{"HeadingsAndDivisions", "<h1>Title</h1><div>one</div><div>two</div>text", "Title\n\none\ntwo\ntext\n"},
    PageCase{"NoLinesBeforeFirstOrAfterLastText", "<div><p><br><h2>Only</h2><p></p><br></div>", "Only\n"},
    PageCase{"NestedLists", "<ul><li>a</li><li>b<ol><li>c</li><li>d</li></ol></li></ul><p>e</p>",
             "- a\n- b\n  1. c\n  2. d\n\ne\n"},
    PageCase{"NumberedListWithStartAndUnclosedItems", "<ol start=\"3\"><li>x<li>y</ol>", "3. x\n4. y\n"},
    PageCase{"LinkShowsAddress", "See <a href=\"https://x.org/a?b=1&amp;c=2\">our offer</a>.",
             "See our offer <https://x.org/a?b=1&c=2>.\n"},
    PageCase{"LinkWhoseTextIsTheAddress", "<a href=\"https://www.x.org/\">www.x.org</a>", "www.x.org\n"},
    PageCase{"MailLink", "Write <a href='mailto:info@x.org?subject=Hi'>to us</a>.", "Write to us <info@x.org>.\n"},
    PageCase{"LinksWithinThePageOrToScripts", "<a href=\"#top\">Top</a> <a href=\" JavaScript:go()\">Go</a>", "Top Go\n"},
    PageCase{"LinkAroundImageWithoutAlt", "<a href=\"https://x.org\"><img src=\"logo.png\"></a>", "https://x.org\n"},
    PageCase{"ImageAltText", "<p><img src=a.png alt=\"Our logo\"> Welcome</p>", "Our logo Welcome\n"},
    PageCase{"TableCellsAndRows",
             "<table><tr><th>Name</th><th>Seats</th></tr><tr><td>Ann</td><td>2</td></tr></table>after",
             "Name\tSeats\nAnn\t2\n\nafter\n"},
    PageCase{"Preformatted", "<p>x</p><pre>\n  code  here\n\n\nend</pre>y", "x\n\n  code  here\n\n\nend\n\ny\n"},
    PageCase{"Quoted", "<blockquote><p>quoted</p><p>more</p></blockquote>after", "> quoted\n\n> more\n\nafter\n"},
    PageCase{"HorizontalRule", "a<hr>b", "a\n--------------------\nb\n"},
    PageCase{"LessThanThatIsNoTag", "a < b and c<d>e</ unknown> 5 <3", "a < b and ce 5 <3\n"},
    PageCase{"UnterminatedTagDropped", "text<a href=\"x", "text\n"},
    PageCase{"QuotedGreaterThanInAttribute", "<img alt=\"a > b\">c", "a > bc\n"},
    PageCase{"EmptyPage", "<html><body>  </body></html>", ""},
    PageCase{"NonLatinText", "<p>\xe5\xb1\xb1\xe7\x94\xb0 \xe8\x8a\xb1\xe5\xad\x90</p>", "\xe5\xb1\xb1\xe7\x94\xb0 \xe8\x8a\xb1\xe5\xad\x90\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line of the text ends with CR LF, and none carries trailing blanks or a tag, whatever
// the line ends and blanks of the page.
TEST(HtmlToText, LinesEndWithCrLfWithoutTrailingBlanks)
{
    // The page mixes CR LF between blocks, CR LF and a lone CR inside pre, a trailing space and
    // tab, and a trailing no-break space. The expected text shows each kind of line end coming out
    // as CR LF and each trailing blank dropped, the no-break space included.
    const QString text = HtmlToPlainText(
        QStringLiteral("<div>one \t</div>\r\n<pre>two  \r\nthree\rfour</pre><p>five&nbsp;</p>"));
    EXPECT_EQ(text, QStringLiteral("one\r\n\r\ntwo\r\nthree\r\nfour\r\n\r\nfive\r\n"));
}

// Pages put together from pieces of markup, broken ones too, always give well-formed text: CR LF
// line ends only, no control characters, no trailing blanks, no empty first or last line.
TEST(HtmlToText, AnyMixOfMarkupGivesWellFormedText)
{
    // The pieces include openers without closers, half-written references, raw CR, LF and tab, and
    // control characters, so random joins reach broken and nested markup that the table cases do
    // not cover.
    const QStringList pieces = {
        "<p>", "</p>", "<br>", "<pre>", "</pre>", "<a href='https://x.org/?a=1&amp;b'>", "</a>", "<a href=#x>",
        "<script>", "</script>", "<style>p{}</style>", "<!--", "-->", "&amp;", "&#", "&#x", ";", "<", ">", "\"",
        "'", "=", "<img alt='a  b'>", "<li>", "<ol start=2>", "</ol>", "<ul>", "</ul>", "<table><tr><td>",
        "</td><td>", "</tr>", "<hr>", " ", "\n", "\r", "\t", "\r\n", "word", "\u00a0", "&nbsp;", "<blockquote>",
        "</blockquote>", "<template>", "</template>", "<!DOCTYPE html>", "\u00e9\u5c71", "&#0;", "&#x1;", "\x01",
        "<textarea>", "</textarea>", "</", "<title>", "</title>", "<div>", "</div>", "<h1 class=\"a\">", "</h1>"};
    // A fixed seed draws the same 3000 pages on every run, so a failure reproduces exactly;
    // SCOPED_TRACE prints the page that caused it.
    QRandomGenerator random(20260314);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        // bounded(1, 30) excludes its upper bound, so each page is built from 1 to 29 pieces.
        const int count = int(random.bounded(1, 30));
        for (int i = 0; i < count; ++i)
            html += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        const QString text = HtmlToPlainText(html);
        SCOPED_TRACE(html.toStdString());
        // An empty result counts as well-formed (compare EmptyPage), so the per-line checks run
        // only on non-empty text.
        if (text.isEmpty())
            continue;
        ASSERT_TRUE(text.endsWith(QLatin1String("\r\n"))) << text.toStdString();
        // The last CR LF is cut off before splitting. "a\r\n" gives ["a"]; "\r\nb\r\n" gives ["",
        // "b"], which the first-line check rejects. A lone CR or LF left inside a line is caught
        // by the character check below.
        const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
        ASSERT_FALSE(lines.first().isEmpty()) << text.toStdString();
        ASSERT_FALSE(lines.last().isEmpty()) << text.toStdString();
        for (const QString& line : lines) {
            ASSERT_FALSE(line.endsWith(u' ') || line.endsWith(u'\t')) << text.toStdString();
            // Tab is the only character below U+0020 a line may hold, so CR, LF and the \x01 and
            // &#x1; pieces must not reach the text.
            for (const QChar c : line)
                ASSERT_TRUE(c.unicode() >= 0x20 || c == u'\t') << text.toStdString();
        }
    }
}

// DecodeHtmlEntities is tested on its own: named, decimal and hexadecimal references decode in one
// pass.
TEST(HtmlEntities, DecodesInAttributeValuesAndText)
{
    EXPECT_EQ(DecodeHtmlEntities(u"a&amp;b&lt;&#65;&#x42;&Ouml;&zwnj;"), QStringLiteral("a&b<AB\u00d6\u200c"));
    // A decimal reference above U+FFFF has to come out as a surrogate pair, which is what the \U
    // literal builds in a QString.
    EXPECT_EQ(DecodeHtmlEntities(u"&#128512;"), QStringLiteral("\U0001F600"));
    EXPECT_EQ(DecodeHtmlEntities(u"&"), QStringLiteral("&"));
    // Here a known name without a semicolon and followed by "=" stays as written, while the
    // BadReferences page case shows "&amp " decoding in page text.
    EXPECT_EQ(DecodeHtmlEntities(u"&amp=1"), QStringLiteral("&amp=1")); // as in a query string
}

} // namespace
