// The dialog's "OK" checks and the choice of another template.
#include "foundation/QtPrinters.h"
#include "shell/ShellTestDoubles.h"
#include "webform/WebFormDialogRules.h"
#include "webform/WebFormTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Where a row's template path points.
enum class TemplateAt { ExistingFile, ExistingFileWithBlanks, Missing, Folder, Nowhere };

// One row: a recipient, where the template path points, and the warning expected.
struct RefusalCase {
    const char* label;
    QString recipient;
    TemplateAt templateAt;
    QString refusal; // empty: accepted
};

class DialogRefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    // Maps each place to a path in the temporary folder. `ExistingFileWithBlanks` wraps the real
    // file in two spaces and a tab, and `Folder` is the folder itself.
    QString TemplatePath(TemplateAt at) const
    {
        const QString file = folder.filePath(QStringLiteral("form.htm"));
        switch (at) {
        case TemplateAt::ExistingFile: return file;
        case TemplateAt::ExistingFileWithBlanks: return QStringLiteral("  ") + file + QStringLiteral("\t");
        case TemplateAt::Missing: return folder.filePath(QStringLiteral("gone.htm"));
        case TemplateAt::Folder: return folder.path();
        case TemplateAt::Nowhere: return {};
        }
        return {};
    }
    void SetUp() override
    {
        // Only `form.htm` exists, so "gone.htm" stays missing.
        QFile file(folder.filePath(QStringLiteral("form.htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!vrstring=fields></!vrstring=fields>");
    }
    QTemporaryDir folder;
};

TEST_P(DialogRefusalTest, OkRefusesWithTheFirstFailedCheck)
{
    const RefusalCase& c = GetParam();
    const WebFormDialogValues values{QStringLiteral("Title"), c.recipient, QString(), TemplatePath(c.templateAt)};
    test::ScriptedMessages messages;
    // `Accept` returns true exactly when the row expects no refusal, and a refusal shows one
    // warning.
    EXPECT_EQ(WebFormDialogRules::Accept(values, messages), c.refusal.isEmpty());
    if (c.refusal.isEmpty()) {
        EXPECT_TRUE(messages.calls.isEmpty());
        return;
    }
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION RESTRICTED"));
    EXPECT_EQ(messages.calls[0].text, c.refusal);
}

const QString NoRecipient = QStringLiteral("You have not entered the recipient e-mail.");
const QString NoTemplate = QStringLiteral("You have not selected a web form template.");

// The second row has both a blank recipient and a missing template and expects the recipient
// warning, so the recipient is checked first. The last row shows that blanks around the path are
// trimmed before the file check.
INSTANTIATE_TEST_SUITE_P(
    Checks, DialogRefusalTest,
    ::testing::Values(RefusalCase{"blank recipient", " \t", TemplateAt::ExistingFile, NoRecipient},
                      RefusalCase{"recipient is checked first", "", TemplateAt::Missing, NoRecipient},
                      RefusalCase{"no template", "a@example.org", TemplateAt::Nowhere, NoTemplate},
                      RefusalCase{"missing template", "a@example.org", TemplateAt::Missing, NoTemplate},
                      RefusalCase{"a folder is no template", "a@example.org", TemplateAt::Folder, NoTemplate},
                      RefusalCase{"accepted", "a@example.org", TemplateAt::ExistingFile, ""},
                      RefusalCase{"blanks around the path", "a@example.org", TemplateAt::ExistingFileWithBlanks,
                                  ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return "case" + std::to_string(info.index); });

TEST(WebFormDialogRules, TemplatePathKeepsLetterCase)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MyForm.HTM"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    // `TemplateFile` trims the surrounding spaces and keeps "MyForm.HTM" in its own case.
    // `Refusal` then accepts it with a recipient given.
    EXPECT_EQ(WebFormDialogRules::TemplateFile(QStringLiteral(" ") + file + QStringLiteral(" ")), file);
    EXPECT_TRUE(WebFormDialogRules::Refusal({QString(), QStringLiteral("a@b.c"), QString(), file}).isEmpty());
}

TEST(WebFormDialogRules, ANewTemplateCountsOnlyWhenItExists)
{
    QTemporaryDir folder;
    const QString current = folder.filePath(QStringLiteral("webformtmpl.htm"));
    const QString other = folder.filePath(QStringLiteral("other.html"));
    QFile out(other);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    // A choice replaces the current template only when it names an existing file. A missing file,
    // an empty answer or a folder all keep `current`.
    EXPECT_EQ(WebFormDialogRules::TemplateAfterChoice(current, other), other);
    EXPECT_EQ(WebFormDialogRules::TemplateAfterChoice(current, folder.filePath(QStringLiteral("no.htm"))), current);
    EXPECT_EQ(WebFormDialogRules::TemplateAfterChoice(current, QString()), current);
    EXPECT_EQ(WebFormDialogRules::TemplateAfterChoice(current, folder.path()), current);
}

} // namespace
} // namespace velmora
