// The profile pages in the main window: the profile list's double click, the control bar's
// buttons, the general settings page's captions and values, and the field dialog.
#include "common/TemporaryHomes.h"
#include "shell/ShellTestDoubles.h"

#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "profiles/TProfileGeneralPage.h"
#include "profiles/TformFormStructField.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Fixture that also inherits TemporaryHomes, so every test here, including the field-dialog tests
// derived from it, gets that setup. Its helpers build profile-list lines and drive the list widget
// with the mouse.
class ProfilePagesWidgetTest : public ::testing::Test, public TemporaryHomes {
protected:
    // Encodes an RProfileUnit with only Id and Name set, so every other field of the line keeps
    // its default value.
    static QString ProfileLine(const QString& id, const QString& name)
    {
        RProfileUnit unit;
        unit.Id = id;
        unit.Name = name;
        return EncodeRecord(unit);
    }
    static void DoubleClickRow(QTreeWidget* list, int row)
    {
        // Item rectangles are in viewport coordinates, which is why both mouse events go to the
        // viewport rather than to the tree itself.
        const QPoint centre = list->visualItemRect(list->topLevelItem(row)).center();
        // A single click comes first, as a real double click starts with one; the double click
        // then lands on the same centre point.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
};

TEST_F(ProfilePagesWidgetTest, DoubleClickInTheProfileListManagerDoesNothing)
{
    TfrmMain window;
    ProfileSessionState session;
    const auto pages = InstallProfilePages(window, session);
    // The two rows are set before the list page is opened, so opening it shows both rows, which
    // the row count check below relies on.
    window.State().ProfileList = {ProfileLine("a1", "Alpha"), ProfileLine("b2", "Beta")};
    int operatorRuns = 0;
    // The handler only counts its runs, so the test sees whether a double click reached operator
    // mode without starting it.
    window.Commands().SetHandler(QStringLiteral("actMainWork01"), [&operatorRuns] { ++operatorRuns; });
    window.show();
    // Mouse positions come from the laid-out widget, so the window must be on screen before any
    // click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.RunCommand(QStringLiteral("actMainWork02"));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), "Profile name");
    EXPECT_EQ(list->headerItem()->text(1), "Profile ID");
    EXPECT_EQ(list->columnWidth(1), 100);
    // On the list-manager page the double click on row 1 only selects it: the current index
    // follows the row while the handler count stays at 0.
    DoubleClickRow(list, 1);
    EXPECT_EQ(window.State().CurrentProfileIndex, 1);
    EXPECT_EQ(operatorRuns, 0);
    // On the start page the same double click opens operator mode.
    window.RunCommand(QStringLiteral("actProList_Help"));
    // Same list on the start page: row 0 becomes current and the handler runs once, so the count
    // goes from 0 to 1.
    DoubleClickRow(list, 0);
    EXPECT_EQ(window.State().CurrentProfileIndex, 0);
    EXPECT_EQ(operatorRuns, 1);
}

TEST_F(ProfilePagesWidgetTest, ControlBarButtonsRunCompleteAndCancel)
{
    TfrmMain window;
    ProfileSessionState session;
    const auto pages = InstallProfilePages(window, session);
    QStringList runs;
    // Each handler captures its own command string by value and appends it, so the recorded order
    // shows which button ran which command.
    for (const char* name : {"actProfileOK", "actProfileCancel"}) {
        const QString command = QString::fromLatin1(name);
        window.Commands().SetHandler(command, [&runs, command] { runs.append(command); });
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Adding a profile shows the control bar and puts the focus on the profile-name box of the
    // general page.
    window.RunCommand(QStringLiteral("actProList_Add"));
    ASSERT_TRUE(window.CompleteButton()->isVisible());
    ASSERT_NE(window.focusWidget(), nullptr);
    EXPECT_EQ(window.focusWidget()->objectName(), "txtProGeneral_Name");
    QTest::mouseClick(window.CompleteButton(), Qt::LeftButton);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(runs, (QStringList{"actProfileOK", "actProfileCancel"}));
}

TEST_F(ProfilePagesWidgetTest, GeneralPageShowsItsExactCaptions)
{
    TProfileGeneralPage page;
    QStringList labels;
    // findChildren returns the labels in creation order, so this list also pins the order of the
    // captions on the page, down to the double space in the deletion caption.
    for (const QLabel* label : page.findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_EQ(labels, (QStringList{"Profile name (as it appears in the list) :", "Comments for this profile :",
                                   "Deletion options for incoming forms  :",
                                   "Do you want to store all incoming forms for future use?",
                                   "Do you want to store all your replies for future use?"}));
    const QList<std::pair<const char*, const char*>> buttons{
        {"cbProGeneral_Default", "set this profile as primary"},
        {"radProGeneral_DeleteForms1", "don't delete at all"},
        {"radProGeneral_DeleteForms2", "delete after recieving from Inbox folder / POP3 server"},
        {"radProGeneral_DeleteForms3", "delete after replies are sent"},
        {"cbProGeneral_KeepForms", "yes, I want to keep them"},
        {"cbProGeneral_KeepReplies", "yes, I want to keep them"}};
    for (const auto& [name, caption] : buttons) {
        const auto* button = page.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), caption);
        // Every button, and the two text boxes below, must carry a non-empty accessible name
        // whatever its visible text.
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
    }
    for (const char* name : {"txtProGeneral_Name", "txtProGeneral_Comments"}) {
        const auto* box = page.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_FALSE(box->accessibleName().isEmpty()) << name;
    }
}

class GeneralPageValuesTest : public ::testing::TestWithParam<GeneralPageValues> {};

TEST_P(GeneralPageValuesTest, ValuesComeBackAsSet)
{
    TProfileGeneralPage page;
    // A first set with different values means the second set must overwrite every control; if
    // DeletionChoice::None were skipped, DontDelete would stay checked and the comparison would
    // fail.
    GeneralPageValues other;
    other.deletion = DeletionChoice::DontDelete;
    other.keepForms = true;
    page.SetGeneralValues(other);
    page.SetGeneralValues(GetParam());
    EXPECT_EQ(page.GeneralValues(), GetParam());
}

// The four cases use each DeletionChoice once and include a two-line comment and all-empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralPageValuesTest,
    ::testing::Values(GeneralPageValues{"Shop", "two\nlines", true, DeletionChoice::AfterReceiving, true, false},
                      GeneralPageValues{"", "", false, DeletionChoice::None, false, true},
                      GeneralPageValues{"x", "", false, DeletionChoice::AfterReplies, false, false},
                      GeneralPageValues{"y", "c", true, DeletionChoice::DontDelete, true, true}));

struct FocusCase {
    const char* label;
    bool nameReadOnly;
};

class FieldDialogFocusTest : public ProfilePagesWidgetTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FieldDialogFocusTest, OpensBesideTheMainWindowWithTheFirstEditableBoxFocused)
{
    QWidget main;
    // The main window is moved and shown first, so its frame geometry is real when the dialog
    // places itself.
    main.move(40, 30);
    main.show();
    ScriptedMessages messages;
    TformFormStructField dialog(&main, messages);
    dialog.Prepare({QStringLiteral("email"), QStringLiteral("E-mail"), GetParam().nameReadOnly});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With the name locked the focus skips to the title box; otherwise the name box, the first
    // box, gets it.
    QLineEdit* expected = GetParam().nameReadOnly ? dialog.TitleBox() : dialog.NameBox();
    EXPECT_EQ(dialog.focusWidget(), expected);
    EXPECT_EQ(dialog.NameBox()->isReadOnly(), GetParam().nameReadOnly);
    // Example: with the main frame's top-left at (40, 30), the dialog must open at (45, 35).
    EXPECT_EQ(dialog.pos(), main.frameGeometry().topLeft() + QPoint(5, 5));
    EXPECT_EQ(dialog.windowTitle(), "FIELD SETTINGS");
    EXPECT_EQ(dialog.OkButton()->text(), "OK");
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    // Closing makes the name box editable again for the next field.
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), "cancel");
    EXPECT_FALSE(dialog.NameBox()->isReadOnly());
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldDialogFocusTest,
                         ::testing::Values(FocusCase{"NewField", false}, FocusCase{"ProtectedField", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfilePagesWidgetTest, FieldDialogRefusesAnEmptyNameAndStaysOpen)
{
    ScriptedMessages messages;
    TformFormStructField dialog(nullptr, messages);
    QStringList captions;
    // isVisibleTo is checked against the unshown dialog, so labels the dialog itself hides are
    // left out of the captions.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&dialog))
            captions.append(label->text());
    }
    EXPECT_EQ(captions, (QStringList{"FIELD SETTINGS", "Field name (used by CGI script) :",
                                     "Field title (as seen by user) :"}));
    dialog.Prepare({});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Three spaces count as no name: the check ignores surrounding spaces, shows one "mistake"
    // message and leaves the dialog open with result "cancel".
    QTest::keyClicks(dialog.NameBox(), QStringLiteral("   "));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls.at(0).kind, "mistake");
    EXPECT_EQ(messages.calls.at(0).text, "You have not entered a field name.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), "cancel");
    // Typing appends to the spaces; once accepted, the name is kept as typed, so the box reads "
    // Phone" with its leading spaces.
    QTest::keyClicks(dialog.NameBox(), QStringLiteral("Phone"));
    QTest::keyClicks(dialog.TitleBox(), QStringLiteral("Your phone"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), "ok");
    EXPECT_EQ(dialog.NameBox()->text(), "   Phone");
}

} // namespace
} // namespace velmora::test
