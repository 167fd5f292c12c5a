// The template the program ships makes a complete form.
#include "foundation/QtPrinters.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreFile.h"
#include "webform/WebFormGenerator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Wraps a field name and title into one encoded `RFormStructUnit` record, the form in which
// `WebFormContent` carries each field to the generator.
QString Field(const QString& name, const QString& title)
{
    RFormStructUnit field;
    field.FieldName = name;
    field.FieldTitle = title;
    return EncodeRecord(field);
}

class ShippedTemplate : public ::testing::Test {
protected:
    // Every test checks the one page generated here from the shipped `webformtmpl.htm`. If the
    // file is missing or empty, the fatal assertion stops `SetUp`, so no test body runs against an
    // empty page.
    void SetUp() override
    {
        const QString text = ReadWholeFile(QStringLiteral(VELMORA_SUPPLIED_DIR "/webformtmpl.htm"));
        ASSERT_FALSE(text.isEmpty());
        // The `<` in "Age <18?" and the `&` in "Join & win" let the tests check that values are
        // escaped for HTML. The empty fourth string shows that an empty value still yields a
        // hidden input.
        const WebFormContent content{
            {Field(QStringLiteral("email"), QStringLiteral("E-mail")), Field(QStringLiteral("name"), QStringLiteral("Name")),
             Field(QStringLiteral("age"), QStringLiteral("Age <18?"))},
            QStringLiteral("owner@example.org"), QStringLiteral("1234567abc"), QStringLiteral("Join & win"),
            QString(), QStringLiteral("https://example.org/")};
        const std::optional<QString> generated = WebFormGenerator::Generate(text, content);
        // `Generate` may give no page at all, and the tests need one to inspect.
        ASSERT_TRUE(generated.has_value());
        page = *generated;
    }
    // Every capture of the pattern's first group, in order.
    QStringList Captures(const QString& pattern) const
    {
        QStringList found;
        // `globalMatch` walks the page from left to right without overlap, so the list keeps the
        // order of the page.
        for (const auto& match : QRegularExpression(pattern).globalMatch(page))
            found.append(match.captured(1));
        return found;
    }
    QString page;
};

TEST_F(ShippedTemplate, LeavesNoMarkupBehind)
{
    // Each of these is template markup that generation must consume. Streaming the string into the
    // failure names the one that was left behind.
    for (const char* markup : {"<!vrsolo=", "</!vrsolo=", "<!vrstring=", "</!vrstring=", "%element%"})
        EXPECT_FALSE(page.contains(QLatin1String(markup))) << markup;
}

TEST_F(ShippedTemplate, HasOneLabelledInputPerFieldInOrder)
{
    const QStringList names{QStringLiteral("email"), QStringLiteral("name"), QStringLiteral("age")};
    EXPECT_EQ(Captures(QStringLiteral("<input type=\"text\" name=\"([^\"]*)\"")), names);
    // The leading quote makes `data-section` match only as an attribute that follows another one.
    // Its value must repeat the field names in the same order.
    EXPECT_EQ(Captures(QStringLiteral("\" data-section=\"([^\"]*)\">")), names);
    // The caption shows the title escaped: "Age <18?" becomes "Age &lt;18?".
    EXPECT_EQ(Captures(QStringLiteral("<span class=\"caption\">([^<]*)</span>")),
              (QStringList{QStringLiteral("E-mail"), QStringLiteral("Name"), QStringLiteral("Age &lt;18?")}));
}

TEST_F(ShippedTemplate, CarriesThePageValues)
{
    // Builds the pattern for one hidden input by name. Each expectation below is a one-item list,
    // so each hidden input must appear exactly once.
    const auto hidden = [this](const char* name) {
        return Captures(QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"([^\"]*)\"").arg(QLatin1String(name)));
    };
    EXPECT_EQ(hidden("recipient"), QStringList{QStringLiteral("owner@example.org")});
    EXPECT_EQ(hidden("tbID"), QStringList{QStringLiteral("1234567abc")});
    EXPECT_EQ(hidden("redirect"), QStringList{QStringLiteral("https://example.org/")});
    EXPECT_EQ(hidden("subject"), QStringList{QStringLiteral("Join &amp; win")});
    EXPECT_EQ(hidden("body"), QStringList{QString()});
    // The same title fills the subject, the `<title>` and the `<h1>`, each time with `&` written
    // as `&amp;`.
    EXPECT_EQ(Captures(QStringLiteral("<title>([^<]*)</title>")), QStringList{QStringLiteral("Join &amp; win")});
    EXPECT_EQ(Captures(QStringLiteral("<h1>([^<]*)</h1>")), QStringList{QStringLiteral("Join &amp; win")});
}

TEST_F(ShippedTemplate, HasAHoneypotPeopleNeitherSeeNorReach)
{
    // Group 1 captures the wrapper's class, and group 2 captures every attribute of the input
    // named "website".
    const QRegularExpression trap(QStringLiteral(
        "<div class=\"(\\w+)\" aria-hidden=\"true\">\\s*<label>[^<]*<input ([^>]*name=\"website\"[^>]*)>\\s*</label>\\s*</div>"));
    const QRegularExpressionMatch match = trap.match(page);
    ASSERT_TRUE(match.hasMatch());
    const QString attributes = match.captured(2);
    for (const char* a : {"type=\"text\"", "autocomplete=\"off\"", "tabindex=\"-1\"", "value=\"\""})
        EXPECT_TRUE(attributes.contains(QLatin1String(a))) << a;
    EXPECT_FALSE(attributes.contains(QLatin1String("data-section"))) << "not written into the mail body";
    // Its class moves it out of sight.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\.%1 \\{[^}]*left: -\\d+px").arg(match.captured(1)))));
    // The "website" name may appear only once, so the trap input has no twin elsewhere in the
    // page.
    EXPECT_EQ(page.count(QLatin1String("name=\"website\"")), 1);
}

TEST_F(ShippedTemplate, PostsToTheProgramsOwnHandler)
{
    // Only one `<form>` may carry an `action`, and it must name exactly this path.
    EXPECT_EQ(Captures(QStringLiteral("<form [^>]*action=\"([^\"]*)\"")), QStringList{QStringLiteral("/cgi-bin/velmora-formmail")});
}

} // namespace
} // namespace velmora
