// The web form dialog: captions, keyboard order and focus, the OK checks, closing, "New template".
#include "foundation/QtPrinters.h"
#include "shell/ShellTestDoubles.h"
#include "webform/TformProfileWebForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// `messages` is declared before `dialog` because the dialog takes it in its constructor, so it
// must be built first and destroyed last. Each test gets a new temporary folder holding a template
// with only an empty fields block.
class WebFormDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        templateFile = folder.filePath(QStringLiteral("webformtmpl.htm"));
        QFile file(templateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The `QFile` closes when `SetUp` returns, so the bytes are on disk before any test reads
        // the path.
        file.write("<!vrstring=fields></!vrstring=fields>\n");
    }
    // Finds the label linked to the box as its buddy, or returns nullptr when no label names it.
    QLabel* LabelFor(QWidget* box) const
    {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() == box)
                return label;
        }
        return nullptr;
    }
    // `Prepare` fills the boxes before the dialog is shown. Waiting for activation lets focus
    // checks and key clicks reach the dialog.
    void ShowWith(const WebFormDialogValues& values)
    {
        dialog.Prepare(values);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QTemporaryDir folder;
    QString templateFile;
    test::ScriptedMessages messages;
    TformProfileWebForm dialog{nullptr, messages};
};

TEST_F(WebFormDialogTest, ShowsItsCaptionsAndNames)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("WEB FORM CREATION"));
    EXPECT_TRUE(dialog.isModal());
    const QList<std::tuple<QLineEdit*, const char*, const char*>> boxes{
        {dialog.TitleBox(), "txtProWebForm_Title", "Form title :"},
        {dialog.RecipientBox(), "txtProWebForm_Recipient", "Recipient e-mail :"},
        {dialog.ReturnBox(), "txtProWebForm_Return", "URL for user to return to after submission :"},
        {dialog.TemplateBox(), "txtProWebForm_Template", "Template for web form :"}};
    for (const auto& [box, name, caption] : boxes) {
        EXPECT_EQ(box->objectName(), QLatin1String(name));
        QLabel* label = LabelFor(box);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QLatin1String(caption));
        // The accessible name is the caption without its trailing " :", so "Form title :" becomes
        // "Form title".
        EXPECT_EQ(box->accessibleName(), QString::fromLatin1(caption).chopped(2));
    }
    EXPECT_TRUE(dialog.TemplateBox()->isReadOnly());
    EXPECT_FALSE(dialog.TitleBox()->isReadOnly());
    EXPECT_EQ(dialog.TemplateButton()->text(), QStringLiteral("New template"));
    EXPECT_EQ(dialog.TemplateButton()->objectName(), QStringLiteral("btProWebForm_Template"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("OK"));
}

TEST_F(WebFormDialogTest, OpensWithTheTitleBoxFocusedAndTabsThroughEveryControl)
{
    ShowWith({QStringLiteral("Contact us"), QString(), QString(), templateFile});
    // Focus arrives through events, so `QTRY_COMPARE` polls until it settles.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.TitleBox()));
    EXPECT_EQ(dialog.TitleBox()->text(), QStringLiteral("Contact us"));
    EXPECT_EQ(dialog.TemplateBox()->text(), templateFile);

    const QList<QWidget*> order{dialog.RecipientBox(), dialog.ReturnBox(), dialog.TemplateBox(),
                                dialog.TemplateButton(), dialog.CancelButton(), dialog.OkButton()};
    // Tab goes to whichever widget has focus now. The read-only template box must still be a tab
    // stop between the return box and the button.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
}

TEST_F(WebFormDialogTest, OkWithABlankRecipientWarnsAndStaysOpen)
{
    // A recipient of three spaces counts as blank.
    ShowWith({QStringLiteral("Contact us"), QStringLiteral("   "), QString(), templateFile});
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    // A refused OK leaves the result at "cancel".
    EXPECT_EQ(dialog.Result(), QStringLiteral("cancel"));
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("You have not entered the recipient e-mail."));
    // After the warning, focus goes back to the box that failed the check.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.RecipientBox()));
}

TEST_F(WebFormDialogTest, RunGivesTheEditedValuesOnOk)
{
    // A zero timer fires only once an event loop runs, which here is the one inside
    // `RunWebFormDialog`. So the edits and the click happen while the dialog is open.
    QTimer::singleShot(0, &dialog, [this] {
        dialog.RecipientBox()->setText(QStringLiteral("owner@example.org"));
        dialog.ReturnBox()->setText(QStringLiteral("https://example.org/"));
        dialog.OkButton()->click();
    });
    const auto result = dialog.RunWebFormDialog({QStringLiteral("Title"), QString(), QString(), templateFile});
    ASSERT_TRUE(result.has_value());
    // Title and template come back as they went in, and the recipient and return address come back
    // as typed.
    EXPECT_EQ(*result, (WebFormDialogValues{QStringLiteral("Title"), QStringLiteral("owner@example.org"),
                                            QStringLiteral("https://example.org/"), templateFile}));
    EXPECT_TRUE(messages.calls.isEmpty());
}

// Every way of closing other than OK gives "cancel" and no values.
class WebFormDialogCancelTest : public WebFormDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(WebFormDialogCancelTest, GivesNothing)
{
    // A recipient is typed first, so the outcome shows that edits are dropped on every way of
    // closing.
    QTimer::singleShot(0, &dialog, [this] {
        dialog.RecipientBox()->setText(QStringLiteral("owner@example.org"));
        switch (GetParam()) {
        case 0: dialog.CancelButton()->click(); break;
        case 1: dialog.CloseButton()->click(); break;
        default: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        }
    });
    EXPECT_FALSE(dialog.RunWebFormDialog({QString(), QString(), QString(), templateFile}).has_value());
    EXPECT_EQ(dialog.Result(), QStringLiteral("cancel"));
}

// The values 0, 1 and 2 select Cancel, the close button and Escape in the switch above.
INSTANTIATE_TEST_SUITE_P(Ways, WebFormDialogCancelTest, ::testing::Values(0, 1, 2));

TEST_F(WebFormDialogTest, NewTemplateTakesOnlyAnExistingFile)
{
    const QString other = folder.filePath(QStringLiteral("Other.html"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList startedAt;
    QString answer;
    // The fake chooser records the path each choice starts from and returns whatever `answer`
    // holds at the time.
    dialog.SetFileChooser([&](QWidget*, const QString& start) {
        startedAt.append(start);
        return answer;
    });
    dialog.Prepare({QString(), QString(), QString(), templateFile});

    // Trace: a missing file leaves the box unchanged, an existing file replaces it, and an empty
    // answer keeps it. Each choice starts from the box's current text, giving `templateFile`,
    // `templateFile`, then `other`.
    answer = folder.filePath(QStringLiteral("missing.htm"));
    dialog.TemplateButton()->click();
    EXPECT_EQ(dialog.TemplateBox()->text(), templateFile);
    answer = other;
    dialog.TemplateButton()->click();
    EXPECT_EQ(dialog.TemplateBox()->text(), other);
    answer.clear();
    dialog.TemplateButton()->click();
    EXPECT_EQ(dialog.TemplateBox()->text(), other);
    EXPECT_EQ(startedAt, (QStringList{templateFile, templateFile, other}));
}

} // namespace
} // namespace velmora
