// The main window as the user meets it: menus and context menus with their exact captions and
// commands, links and menu items running the commands, the View menu, and quitting.
#include "shell/core/CommandCatalog.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkPanel.h"
#include "shell/widgets/TLinkPanelManager.h"
#include "shell/window/TfrmMain.h"
#include "foundation/TextUtils.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "shell/core/WindowSizeRules.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Test fixture shared by every test here: each test gets its own temporary data folder and a
// freshly built main window, so no test sees files, settings or window state left by another.
class MainWindowTest : public ::testing::Test {
protected:
    // Both the application name and XDG_DATA_HOME are set before the window is constructed, so
    // everything the window reads or writes from then on already sees them.
    MainWindowTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        // On Linux, Qt's standard data locations follow XDG_DATA_HOME. Pointing it at a new empty
        // temporary folder is what lets tests such as the quit and close tests assert that the
        // store files do not exist until the window writes them.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        window = std::make_unique<TfrmMain>();
    }

    // Answers the next message box by pressing one of its buttons, and records what it showed.
    void AnswerNextBox(const char* button)
    {
        // The box is looked up among the window's children, so it must already exist at this
        // point; it is not the instance a later trigger creates. A failing ASSERT here returns
        // from this helper only, not from the calling test.
        auto* box = window->findChild<TfrmMsgBox*>();
        ASSERT_NE(box, nullptr);
        const QString name = QString::fromLatin1(button);
        // The single-shot connection answers only the next box that opens. The shown text is read
        // when the box opens and before the click, so seenTexts records one entry per answered
        // box.
        QObject::connect(box, &TfrmMsgBox::Opened, box, [this, box, name] {
            seenTexts.append(box->findChild<QWidget*>(QStringLiteral("txtMessageBox"))->property("plainText").toString());
            // The click is posted to the event loop instead of made inside the Opened emission, so
            // it lands after the box has finished opening and its handlers have returned.
            QTimer::singleShot(0, box, [box, name] { box->findChild<QPushButton*>(name)->click(); });
        }, Qt::SingleShotConnection);
    }

    // Returns nullptr when the window has no QMenu with that object name; callers assert on the
    // result before using it.
    [[nodiscard]] QMenu* Menu(const char* name) const
    {
        return window->findChild<QMenu*>(QString::fromLatin1(name));
    }

    // Declared before window, so it is constructed first and destroyed last: the folder outlives
    // the window, which may still write into it while being destroyed.
    QTemporaryDir dataHome;
    std::unique_ptr<TfrmMain> window;
    // Texts of the boxes answered through AnswerNextBox, in the order they opened.
    QStringList seenTexts;
};

struct MenuCase {
    // Object name of the QMenu, looked up with findChild.
    const char* menu;
    const char* title; // empty for context menus
    QStringList items; // "caption|command", "-" for a separator
};

// Builds the same "caption|command" form as MenuCase::items. An item with no velmoraCommand
// property turns the empty QVariant into an empty string, so the View menu's first item comes out
// as "Show Menu Panel|".
QStringList Describe(const QMenu* menu)
{
    QStringList items;
    // Actions are read in menu order, so the comparison also checks the order of items and where
    // the separators stand.
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator())
            items.append(QStringLiteral("-"));
        else
            items.append(item->text() + u'|' + item->property("velmoraCommand").toString());
    }
    return items;
}

const QList<MenuCase>& MenuCases()
{
    // A function-local static is built once and outlives the instantiation below; ValuesIn only
    // reads the list while the parameters are being generated.
    static const QList<MenuCase> cases{
        {"menuCP", "Control",
         {"Profile operator|actMainWork01", "Profile settings|actMainWork02", "Profile database|actMainWork04", "-",
          "Exit|actMainExit"}},
        {"menuOperations", "Profile operator",
         {"Back to beginning|actSubmMain01", "-", "Receive submissions|actSubmMain02", "Send replies|actSubmMain03", "-",
          "List of submitted forms|actSubmList02", "Show form content|actSubmRev01", "Reply to form|actSubmList03",
          "Reply to all forms|actSubmMain04", "Delete selected replies|actSubmList07",
          "Remove selected forms|actSubmList05", "Move to database|actSubmList06", "Correct e-mail|actDBEmail_Form", "-",
          "Select all|actSubmList_Select", "Unselect all|actSubmList_Unselect"}},
        {"menuProList", "Profile List Manager",
         {"Back to beginning|actProList_Help", "-", "Add new profile|actProList_Add",
          "Edit selected profile|actProList_Edit", "Delete selected profile|actProList_Delete",
          "Set as primary|actProList_Default"}},
        {"menuManager", "Profile settings",
         {"Back to beginning|actProfileSet01", "-", "General settings|actProfileSet02",
          "Web form structure|actProfileSet03", "Templates for replies|actProfileSet04",
          "Incoming settings|actProfileSet05", "Outcoming setings|actProfileSet06",
          "Create submission form|actProfileSet07"}},
        {"menuDatabase", "Profile database",
         {"Back to beginning|actDBmain01", "-", "Search|actDBmain02", "Remove from list|actDBmain03",
          "Delete from database|actDBmain04", "Show selected record|actDBmain05", "Save e-mail list|actDBmain06",
          "Prepare message|actDBmain07", "Send messages|actDBmain08", "-", "Select all|actDBselect01",
          "Unselect all|actDBselect02"}},
        {"mnView", "View",
         {"Show Menu Panel|", "Hide Menu Panel|", "-", "640 x 480|", "800 x 600|", "1024 x 768|", "1280 x 1024|",
          "1600 x 1200|"}},
        {"menuHelp", "Help",
         {"User manual|", "Help Topics|", "Help on this page|", "Brasko on the Web|", "-", "About...|"}},
        {"popMenu_Main", "",
         {"Profile operator|actMainWork01", "Profile settings|actMainWork02", "Profile database|actMainWork04", "-",
          "Back to beginning|actProList_Help", "Add new profile|actProList_Add", "Edit profile|actProList_Edit",
          "Delete profile|actProList_Delete", "Set as default|actProList_Default", "-", "User manual|"}},
        {"popMenu_ProForm", "",
         {"Add new field|actProFormStruct01", "Edit selected field|actProFormStruct02",
          "Delete selected field|actProFormStruct03"}},
        {"popMenu_ProReply", "",
         {"Add new template|actProReplySetMain01", "Edit selected  template|actProReplySetMain02",
          "Delete selected  template|actProReplySetMain03", "Set as default|actProReplySetMain04"}},
        {"popMenu_ProPOP3", "",
         {"Add POP3 server|actProPOP3Set01", "Edit POP3 server|actProPOP3Set02", "Delete POP3 server|actProPOP3Set03",
          "Set as default|actProPOP3Set04"}},
        {"popMenu_ProSMTP", "",
         {"Add SMTP server|actProSMTPSet01", "Edit SMTP server|actProSMTPSet02", "Delete SMTP server|actProSMTPSet03",
          "Set as default|actProSMTPSet04"}},
        {"popMenu_SubmList", "",
         {"Back to beginning|actSubmMain01", "-", "Receive submissions|actSubmMain02", "Send replies|actSubmMain03", "-",
          "Show form content|actSubmRev01", "Reply to form|actSubmList03", "Reply to all forms|actSubmMain04",
          "Delete selected replies|actSubmList07", "Remove selected forms|actSubmList05",
          "Move to database|actSubmList06", "Correct e-mail|actDBEmail_List", "-", "Select all|actSubmList_Select",
          "Unselect all|actSubmList_Unselect"}},
        {"popMenu_SubmForm", "",
         {"Back to beginning|actSubmMain01", "-", "List of submitted forms|actSubmList02", "Next form|actSubmRev02",
          "Previous form|actSubmRev03", "-", "Reply to form|actSubmList03", "Delete reply|actSubmList07",
          "Remove current form|actSubmList05", "Move to database|actSubmList06", "Correct email|actDBEmail_Form"}},
        {"popMenu_DB", "",
         {"Back to beginning|actDBmain01", "-", "Search|actDBmain02", "Remove from list|actDBmain03",
          "Delete from database|actDBmain04", "Show selected record|actDBmain05", "Save e-mail list|actDBmain06",
          "Prepare message|actDBmain07", "Send messages|actDBmain08", "-", "Select all|actDBselect01",
          "Unselect all|actDBselect02"}},
    };
    return cases;
}

// Adds a MenuCase parameter to the fixture, so every case gets its own fresh window.
class MenuCaptionTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuCaptionTest, MenuHoldsItsItemsInOrderWithExactCaptions)
{
    const MenuCase& c = GetParam();
    QMenu* menu = Menu(c.menu);
    ASSERT_NE(menu, nullptr) << c.menu;
    // A title whose first character is the terminator is empty. That marks a context menu, whose
    // title is not checked.
    if (*c.title) {
        // Mnemonic markers are removed before comparing, so a title of "&Help" would match "Help".
        EXPECT_EQ(menu->title().remove(u'&'), QString::fromLatin1(c.title));
    }
    EXPECT_EQ(Describe(menu), c.items);
}

// Each case is named after its menu's object name, so a failure report names the menu.
INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuCaptionTest, ::testing::ValuesIn(MenuCases()),
                         [](const auto& info) { return std::string(info.param.menu); });

struct ContextCase {
    const char* control;
    const char* menu;
};

// Pairs the object name of a control with the object name of the context menu it must open.
class ContextMenuPlacementTest : public MainWindowTest, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(ContextMenuPlacementTest, ControlOpensItsContextMenu)
{
    auto* control = window->findChild<QWidget*>(QString::fromLatin1(GetParam().control));
    ASSERT_NE(control, nullptr);
    QMenu* menu = Menu(GetParam().menu);
    ASSERT_NE(menu, nullptr);
    window->show();
    // Running actProList_Help first puts the window into a mode. The assertion below makes sure a
    // mode really is active before any context menu is asked for.
    window->Commands().Run(QStringLiteral("actProList_Help"));
    ASSERT_TRUE(window->Controller().ActiveMode().has_value());
    // Show the page that holds the control, then ask for its context menu.
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("pageWorkArea"));
    // Switches to the page that contains the control. If no page contains it, the current page is
    // left as it is; if several did, the last one would win.
    for (int i = 0; i < stack->count(); ++i) {
        if (stack->widget(i)->isAncestorOf(control))
            stack->setCurrentIndex(i);
    }
    // The spy has to exist before the request is emitted, because the menu may be shown
    // synchronously inside the emit.
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    emit control->customContextMenuRequested(QPoint(5, 5));
    // count() covers a menu that was shown during the emit; wait() covers one shown later through
    // the event loop, up to QSignalSpy's default timeout.
    ASSERT_TRUE(shown.count() > 0 || shown.wait());
    // Closes the popup the request opened.
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(
    EveryContextMenu, ContextMenuPlacementTest,
    ::testing::Values(ContextCase{"lvProList_List", "popMenu_Main"}, ContextCase{"lvProFormStruct_List", "popMenu_ProForm"},
                      ContextCase{"lvProReplies_List", "popMenu_ProReply"},
                      ContextCase{"lvProIncoming_List", "popMenu_ProPOP3"},
                      ContextCase{"lvProOutgoing_List", "popMenu_ProSMTP"},
                      ContextCase{"lvSubmList_List", "popMenu_SubmList"},
                      ContextCase{"rtfSubmAnketa_Text", "popMenu_SubmForm"}, ContextCase{"lvDBsearch_List", "popMenu_DB"}),
    [](const auto& info) { return std::string(info.param.menu); });

TEST_F(MainWindowTest, WindowHasTenPagesTitleBarAndHiddenControlBar)
{
    // The window's fixed caption, checked before anything is shown.
    EXPECT_EQ(window->windowTitle(), "VELMORA");
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("pageWorkArea"));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stack->widget(i)->objectName(), QStringLiteral("pgWorkArea%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    // isVisible() is false for every widget of a window that was never shown, so the window is
    // shown before the visibility checks.
    window->show();
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("panWorkAreaLabel"))->isVisible());
    auto* controlBar = window->findChild<QWidget*>(QStringLiteral("panWorkAreaControl"));
    EXPECT_FALSE(controlBar->isVisible());
    EXPECT_EQ(controlBar->findChild<QPushButton*>(QStringLiteral("btControl_Cancel"))->text(), "Cancel");
    EXPECT_EQ(controlBar->findChild<QPushButton*>(QStringLiteral("btControl_OK"))->text(), "Complete");
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("MainPanel"))->width(), 200);
}

TEST_F(MainWindowTest, EveryCommandHasANamedActionWithItsCaption)
{
    // Every catalog entry needs a QAction whose objectName equals the entry's name and whose text
    // is its caption; a missing action stops the test and names the command.
    for (const CatalogEntry& entry : CommandCatalog::Entries()) {
        QAction* action = window->findChild<QAction*>(entry.name);
        ASSERT_NE(action, nullptr) << entry.name.toStdString();
        EXPECT_EQ(action->text(), entry.caption);
    }
    // A few captions written out, as the side panel shows them.
    for (const auto& [name, caption] : QList<std::pair<const char*, const char*>>{
             {"actMainExit", "Quit program"}, {"actProFormStruct03", "Delete selected filed"},
             {"actProfileSet06", "Outgoing settings"}, {"actProfileSet_Help", "Profile Settings"},
             {"actProSMTPSet03", "Remove SMTP server"}, {"actSubmMain_Help", "Profile operations"}})
        EXPECT_EQ(window->FindCommandAction(QString::fromLatin1(name))->text(), QString::fromLatin1(caption));
}

TEST_F(MainWindowTest, EveryCommandPictureIsInThePictureList)
{
    for (const CatalogEntry& entry : CommandCatalog::Entries()) {
        // An entry with a negative imageIndex has no picture and is skipped; every other entry's
        // icon must be non-null.
        if (entry.imageIndex >= 0) {
            EXPECT_FALSE(window->Pictures().Icon(entry.imageIndex).isNull()) << entry.name.toStdString();
        }
    }
    // The picture list must hold exactly 189 pictures.
    EXPECT_EQ(window->Pictures().Count(), 189);
}

TEST_F(MainWindowTest, CommandAddedLaterGetsANamedActionThatRunsIt)
{
    int runs = 0;
    // Registers a command that is not in the catalog, with caption "Later part" and picture index
    // 3; the handler counts its runs.
    window->Commands().Add(QStringLiteral("actLaterPart"), QStringLiteral("Later part"), 3, [&runs] { ++runs; });
    QAction* action = window->findChild<QAction*>(QStringLiteral("actLaterPart"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Later part");
    // trigger() runs the handler synchronously, so the count can be checked on the next line.
    action->trigger();
    EXPECT_EQ(runs, 1);
    window->Commands().DisableLinks({QStringLiteral("actLaterPart")});
    EXPECT_FALSE(action->isEnabled());
    // The command was added with index 3; once it is disabled the test expects its action to
    // report 503.
    EXPECT_EQ(TImageList::ActionImageIndex(action), 503);
}

TEST_F(MainWindowTest, ControlMenuItemEntersTheProfileListManager)
{
    window->show();
    QAction* item = nullptr;
    for (QAction* candidate : Menu("menuCP")->actions())
        item = candidate->text() == "Profile settings" ? candidate : item;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Triggering the menu item has to switch the mode title, the side panel and the visible top
    // menu all at once.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblMode"))->text(), "PROFILE LISTING");
    EXPECT_EQ(window->PanelManager()->CurrentName(), "panProfileManager");
    // The Control menu's entry in the menu bar is hidden and the profile list manager's menu takes
    // its place.
    EXPECT_FALSE(Menu("menuCP")->menuAction()->isVisible());
    EXPECT_TRUE(Menu("menuProList")->menuAction()->isVisible());
    // The five main links are off, on their actions and on the menu items that run them.
    EXPECT_FALSE(window->FindCommandAction(QStringLiteral("actMainExit"))->isEnabled());
    // A disabled command's action is expected to report a picture index of 500 or more.
    EXPECT_EQ(TImageList::ActionImageIndex(window->FindCommandAction(QStringLiteral("actMainExit"))) >= 500, true);
    // Separators are not commands, so only real items are required to be disabled.
    for (QAction* candidate : Menu("menuCP")->actions()) {
        if (!candidate->isSeparator()) {
            EXPECT_FALSE(candidate->isEnabled()) << candidate->text().toStdString();
        }
    }
    // The profile list's context menu shows its manager items.
    const auto items = Menu("popMenu_Main")->actions();
    EXPECT_FALSE(items.at(0)->isVisible());
    EXPECT_TRUE(items.at(4)->isVisible());

    // actProList_Help leads back out of the manager, and every check above has to reverse: the
    // side panel, the Exit action and both context menu items.
    window->FindCommandAction(QStringLiteral("actProList_Help"))->trigger();
    EXPECT_EQ(window->PanelManager()->CurrentName(), "panMainMenu");
    EXPECT_TRUE(window->FindCommandAction(QStringLiteral("actMainExit"))->isEnabled());
    EXPECT_TRUE(items.at(0)->isVisible());
    EXPECT_FALSE(items.at(4)->isVisible());
}

TEST_F(MainWindowTest, HidingTheMenuPanelTwiceLeavesItHiddenAndTicked)
{
    window->show();
    auto* show = window->findChild<QAction*>(QStringLiteral("mnShowMenuPanel"));
    auto* hide = window->findChild<QAction*>(QStringLiteral("mnHideMenuPanel"));
    auto* panel = window->findChild<QWidget*>(QStringLiteral("MainPanel"));
    // Initial state: the panel is shown and only the Show item is ticked.
    EXPECT_TRUE(show->isChecked());
    EXPECT_FALSE(hide->isChecked());
    hide->trigger();
    // A second trigger on the already ticked Hide item must not tick it off again or bring the
    // panel back.
    hide->trigger();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(hide->isChecked());
    EXPECT_FALSE(show->isChecked());
    // Show reverses everything: the panel is visible again and the ticks swap back.
    show->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(show->isChecked());
    EXPECT_FALSE(hide->isChecked());
}

TEST_F(MainWindowTest, StartingWithOneProfileListsItOnTheFirstPage)
{
    RProfileUnit unit;
    unit.Id = QStringLiteral("p1");
    unit.Name = QStringLiteral("Order form");
    // The profile list is stored before StartSession, which is where the window is expected to
    // read it.
    ASSERT_TRUE(SaveProfileList({EncodeRecord(unit)}));
    window->show();
    window->StartSession();
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // Column 0 holds the profile's name and column 1 its Id.
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Order form");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "p1");
    // With a profile on file, the session opens in the profile list manager.
    EXPECT_EQ(window->PanelManager()->CurrentName(), "panProfileManager");
}

TEST_F(MainWindowTest, QuitAnsweredNoKeepsTheWindowAndWritesNothing)
{
    window->show();
    window->StartSession();
    window->FindCommandAction(QStringLiteral("actProList_Help"))->trigger();
    // The answer has to be set up before the trigger, because the quit question opens while Exit
    // is running.
    AnswerNextBox("btControl_Cancel");
    window->FindCommandAction(QStringLiteral("actMainExit"))->trigger();
    // Exactly one box was shown, and it was the quit question.
    EXPECT_EQ(seenTexts, QStringList{"The program will exit. Do you want to proceed?"});
    EXPECT_TRUE(window->isVisible());
    // Answering Cancel must leave the general settings file unwritten.
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::GeneralSet)));
}

TEST_F(MainWindowTest, QuitAnsweredYesWritesTheSettingsAndCloses)
{
    window->show();
    window->StartSession();
    window->FindCommandAction(QStringLiteral("actProList_Help"))->trigger();
    AnswerNextBox("btControl_OK");
    window->FindCommandAction(QStringLiteral("actMainExit"))->trigger();
    EXPECT_FALSE(window->isVisible());
    const SettingsList saved = LoadAppSettings();
    // The stored size is the window's outer frame size, written as a decimal string.
    EXPECT_EQ(saved.GetValue(QStringLiteral("IniWidth")), QString::number(window->frameGeometry().width()));
    EXPECT_EQ(saved.GetValue(QStringLiteral("IniHeight")), QString::number(window->frameGeometry().height()));
    // Quitting with OK also writes the profile list, even though the test stored none.
    EXPECT_TRUE(QFile::exists(ProgramFilePath(StoreFileName::ProfileList)));
}

TEST_F(MainWindowTest, StoredSizeBecomesTheWindowsOuterSize)
{
    SettingsList settings;
    // Stores an outer size of 800 by 600 before the session starts reading settings.
    settings.SetValue(QStringLiteral("IniWidth"), QStringLiteral("800"));
    settings.SetValue(QStringLiteral("IniHeight"), QStringLiteral("600"));
    ASSERT_TRUE(SaveAppSettings(settings));
    // Shown first, as at start-up: without a window manager no frame is ever reported, and the
    // window still takes the stored size.
    window->show();
    window->StartSession();
    // The resize may be applied after StartSession returns, so the frame size is polled for up to
    // 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->frameGeometry().size() == QSize(800, 600); }, 5000))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();

    // A hidden window takes a new rectangle at once.
    window->hide();
    // While the window is hidden the new rectangle must apply at once, so no wait is needed.
    window->SetWindowGeometry(QRect(10, 20, 700, 500));
    EXPECT_EQ(window->frameGeometry().size(), QSize(700, 500));
}

TEST_F(MainWindowTest, ClosingTheWindowOtherwiseWritesNothing)
{
    window->show();
    window->StartSession();
    // A plain close, not the Exit command, writes neither file.
    window->close();
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::GeneralSet)));
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::ProfileList)));
}

// A command whose part is not put into this window runs nothing: no message, the page stays.
TEST_F(MainWindowTest, CommandOfALaterPartLeavesTheWindowAsItIs)
{
    window->show();
    window->StartSession();
    // The first page's parent is the stacked widget that holds all the pages.
    auto* pages = qobject_cast<QStackedWidget*>(window->Page(0)->parentWidget());
    ASSERT_NE(pages, nullptr);
    const int page = pages->currentIndex();
    AnswerNextBox("btControl_OK"); // a box, if one came, would not hold the test up
    // actMainWork04 opens the profile database, which is the command this test treats as not put
    // into the window.
    window->FindCommandAction(QStringLiteral("actMainWork04"))->trigger();
    // No box was answered, and the page index is the one from before the trigger.
    EXPECT_TRUE(seenTexts.isEmpty());
    EXPECT_EQ(pages->currentIndex(), page);
}

// The desktop's opener (xdg-open) found no program: the user hears what could not be opened.
struct OpenerCase {
    // Used as the test name, so each case reads as "found_none" or "opened".
    const char* label;
    int exitCode; // of the stand-in opener
    // Whether the window must show a box saying the manual could not be opened.
    bool reported;
};

class DesktopOpenerTest : public MainWindowTest, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(DesktopOpenerTest, UserManualThatNoProgramOpensIsReported)
{
    QTemporaryDir bin;
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    // The script writes its first argument into a file named "opened" next to it and exits with
    // the case's code, so the test can see both what was opened and what the opener answered.
    ASSERT_TRUE(WriteWholeFile(opener, QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1\"\nexit %2\n")
                                           .arg(bin.filePath(QStringLiteral("opened")))
                                           .arg(GetParam().exitCode)));
    // Without the owner's execute bit the shell could not run the script.
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Putting the temporary folder at the front of PATH makes this xdg-open the one found first;
    // the old PATH is put back at the end of the test.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    const QString manual = JoinPath(ProgramFolder(), QStringLiteral("usermanual.htm"));
    // The manual file is created in the program folder, so the failure being tested comes from the
    // opener and not from a missing file.
    ASSERT_TRUE(WriteWholeFile(manual, QStringLiteral("<html></html>")));
    window->show();
    AnswerNextBox("btControl_OK");
    QAction* item = nullptr;
    for (QAction* candidate : Menu("menuHelp")->actions())
        item = candidate->text() == "User manual" ? candidate : item;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The opener runs in another process, so QTRY_VERIFY polls until its output file appears.
    QTRY_VERIFY(QFile::exists(bin.filePath(QStringLiteral("opened"))));
    if (GetParam().reported) {
        // The report arrives only after the opener exits, so the box count is polled until it
        // reaches 1.
        QTRY_COMPARE(seenTexts.size(), 1);
        EXPECT_TRUE(seenTexts[0].startsWith(QStringLiteral("The user manual (%1) could not be opened").arg(manual)));
    } else {
        // A fixed 200 ms gives a late box time to open before the test asserts that none did.
        QTest::qWait(200);
        EXPECT_TRUE(seenTexts.isEmpty());
    }
    // The opener's first argument was the manual's full path.
    EXPECT_EQ(ReadWholeFile(bin.filePath(QStringLiteral("opened"))).trimmed(), manual);
    qputenv("PATH", path);
}

INSTANTIATE_TEST_SUITE_P(Openers, DesktopOpenerTest,
                         ::testing::Values(OpenerCase{"found_none", 3, true}, OpenerCase{"opened", 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Where a window was each time it was shown.
struct ShowRecorder : QObject {
    // Records the widget's position at every Show event. Returning false lets the event reach the
    // widget unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            positions.append(static_cast<QWidget*>(watched)->pos());
        return false;
    }
    QList<QPoint> positions;
};

// A message at start-up (here: operator mode, not installed, answers that it is not available)
// is placed against the main window where it stands, and the window never showed at (0, 0).
TEST_F(MainWindowTest, StartUpPlacesTheWindowBeforeShowingItAndTheMessageAgainstIt)
{
    // A single profile that is also set as the default (ProDefault = p1), so StartSession goes on
    // to open operator mode.
    RProfileUnit unit;
    unit.Id = QStringLiteral("p1");
    unit.Name = QStringLiteral("Order form");
    ASSERT_TRUE(SaveProfileList({EncodeRecord(unit)}));
    SettingsList settings;
    settings.SetValue(QStringLiteral("ProDefault"), QStringLiteral("p1"));
    ASSERT_TRUE(SaveAppSettings(settings));

    ShowRecorder shown;
    // Installed before StartSession, so the first Show the window ever gets is recorded.
    window->installEventFilter(&shown);
    auto* box = window->findChild<TfrmMsgBox*>();
    QPoint boxAt(-1, -1), windowAt(-1, -1);
    bool windowVisible = false;
    // Unlike AnswerNextBox this connection stays for the whole test: every box that opens is
    // answered with OK, and where the box and the window stood is recorded at that moment.
    QObject::connect(box, &TfrmMsgBox::Opened, box, [&] {
        boxAt = box->pos();
        windowAt = window->pos();
        windowVisible = window->isVisible();
        QTimer::singleShot(0, box, [box] { box->findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click(); });
    });
    // Operator mode is not put into this window: its opening only says something.
    window->Commands().SetHandler(QStringLiteral("actMainWork01"), [this] {
        (void)window->Messages().GetAnswer(QStringLiteral("info"), QStringLiteral("OPERATION COMPLETED"),
                                           QStringLiteral("Operator mode opens."));
    });
    window->StartSession();
    const QSize screen = window->screen()->geometry().size();
    // Worked example on a 1920 x 1080 screen: (1920 - 600) / 2 = 660 and (1080 - 465) / 2 = 307 in
    // integer division, giving (660, 307).
    const QPoint centred((screen.width() - 600) / 2, (screen.height() - 465) / 2);
    // Exactly one Show, and it is already at the centred position; a Show at (0, 0) first would
    // add a second entry.
    EXPECT_EQ(shown.positions, QList<QPoint>{centred}) << "shown once, in its place";
    EXPECT_TRUE(windowVisible);
    EXPECT_EQ(windowAt, centred);
    // The box stands 2 pixels right of and 30 pixels below the window's position, on the (660,
    // 307) screen at (662, 337).
    EXPECT_EQ(boxAt, centred + QPoint(2, 30));
    // With no stored size the window's outer size is 600 by 465.
    EXPECT_EQ(window->frameGeometry().size(), QSize(600, 465));
}

// Assistive tools hear the server lists by the captions the pages show.
TEST_F(MainWindowTest, ServerListsAreNamedByTheirVisibleColumns)
{
    // Each server list, paired with the caption its first column shows.
    for (const auto& [name, column] : {std::pair{"lvProIncoming_List", "Mail programs and POP3 servers"},
                                       std::pair{"lvProOutgoing_List", "Mail programs and SMTP servers"}}) {
        auto* list = window->findChild<QTreeWidget*>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_EQ(list->headerItem()->text(0), QString::fromLatin1(column));
        EXPECT_EQ(list->headerItem()->text(1), "Default");
        EXPECT_EQ(list->columnCount(), 2);
        // The accessible name is the same text as the visible first column's caption.
        EXPECT_EQ(list->accessibleName(), QString::fromLatin1(column));
    }
}

TEST_F(MainWindowTest, ModeTitleIsReadAsItsText)
{
    window->show();
    window->FindCommandAction(QStringLiteral("actProList_Help"))->trigger();
    // Queried through QAccessible, the way assistive tools read the label.
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(window->findChild<QLabel*>(QStringLiteral("lblMode")));
    ASSERT_NE(title, nullptr);
    // The label's accessible name is its shown mode title.
    EXPECT_EQ(title->text(QAccessible::Name), "PROFILE LISTING");
}

TEST_F(MainWindowTest, ModeTitleShowsMarkupInAProfileNameAsTyped)
{
    auto* title = window->findChild<QLabel*>(QStringLiteral("lblMode"));
    // The title text contains markup, as a profile name typed with tags would.
    window->SetModeTitle(QStringLiteral("<B>X</B> : LIST OF SUBMISSIONS"));
    // Plain text format is what makes the tags show as typed instead of being rendered as bold.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "<B>X</B> : LIST OF SUBMISSIONS");
}

// The everyday commands' keys: on the command's action and on its menu items, where the menu
// shows them and the accessibility tree reports them.
TEST_F(MainWindowTest, EverydayCommandsCarryTheirKeysInMenusAndAccessibility)
{
    const QList<std::pair<const char*, QKeySequence>> keys{
        {"actSubmMain02", QKeySequence(Qt::Key_F5)}, {"actSubmMain03", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"actDBmain02", QKeySequence(Qt::CTRL | Qt::Key_F)}, {"actSubmList_Select", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"actDBselect01", QKeySequence(Qt::CTRL | Qt::Key_A)}, {"actSubmList05", QKeySequence(Qt::Key_Delete)},
        {"actSubmRev02", QKeySequence(Qt::ALT | Qt::Key_Right)}, {"actSubmRev03", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {"actSubmList03", QKeySequence(Qt::CTRL | Qt::Key_R)}, {"actMainExit", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    // Accessibility is switched on so that menus give interfaces whose children report their
    // items' keys.
    QAccessible::setActive(true);
    for (const auto& [name, key] : keys) {
        const QString command = QString::fromLatin1(name);
        EXPECT_EQ(window->FindCommandAction(command)->shortcut(), key) << name;
        int items = 0;
        // Every QMenu in the window is searched, menu bar menus and context menus alike.
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(menu);
            ASSERT_NE(menuFace, nullptr);
            const QList<QAction*> actions = menu->actions();
            // Action index i is taken to be accessible child i, separators included.
            for (int i = 0; i < actions.size(); ++i) {
                if (actions[i]->property("velmoraCommand").toString() != command)
                    continue;
                ++items;
                EXPECT_EQ(actions[i]->shortcut(), key) << name;
                QAccessibleInterface* item = menuFace->child(i);
                ASSERT_NE(item, nullptr);
                // The Accelerator text is the key in QKeySequence's portable form, for example
                // "Ctrl+Q".
                EXPECT_EQ(item->text(QAccessible::Accelerator), key.toString()) << name;
            }
        }
        // Each listed command has to appear in at least one menu.
        EXPECT_GT(items, 0) << name;
        // Next/Previous form are only in context menus: the window itself takes their keys. The
        // others are in the menu bar, and a second taker would make the key ambiguous.
        const bool onlyInContextMenus = command == "actSubmRev02" || command == "actSubmRev03";
        // The window's own actions hold exactly Next form and Previous form; every other listed
        // command must be absent from them.
        EXPECT_EQ(window->actions().contains(window->FindCommandAction(command)), onlyInContextMenus) << name;
    }
}

// F1, the help of the page on screen, is shown in the Help menu with its key, and the screen
// reader hears the key as the item's shortcut.
TEST_F(MainWindowTest, TheHelpKeyIsShownInTheHelpMenu)
{
    QAccessible::setActive(true);
    QMenu* help = Menu("menuHelp");
    const QList<QAction*> actions = help->actions();
    int at = -1;
    for (int i = 0; i < actions.size(); ++i)
        at = actions[i]->text() == QLatin1String("Help on this page") ? i : at;
    ASSERT_GE(at, 0);
    EXPECT_EQ(actions[at]->shortcut(), QKeySequence(Qt::Key_F1));
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(help)->child(at);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Accelerator), QKeySequence(Qt::Key_F1).toString());
}

// Ctrl+A belongs to the operator's and to the database's select-all: only the shown mode's item
// takes it, and a disabled command never does.
TEST_F(MainWindowTest, ASharedKeyRunsOnlyTheCommandOfTheShownMode)
{
    int operatorRuns = 0;
    int databaseRuns = 0;
    int nextRuns = 0;
    // Handlers that only count runs replace the real ones, and the commands are enabled, so each
    // key press can be attributed to a command.
    window->Commands().SetHandler(QStringLiteral("actSubmList_Select"), [&operatorRuns] { ++operatorRuns; });
    window->Commands().SetHandler(QStringLiteral("actDBselect01"), [&databaseRuns] { ++databaseRuns; });
    window->Commands().SetHandler(QStringLiteral("actSubmRev02"), [&nextRuns] { ++nextRuns; });
    for (const char* name : {"actSubmList_Select", "actDBselect01", "actSubmRev02"})
        window->Commands().SetEnabled(QString::fromLatin1(name), true);
    window->show();
    window->activateWindow();
    // Key clicks are only delivered as shortcuts once the window is really active, hence the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->ShowTopMenu(TopMenu::ProfileDatabase);
    // In the database mode Ctrl+A runs only the database's select-all.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(databaseRuns, 1);
    EXPECT_EQ(operatorRuns, 0);
    window->ShowTopMenu(TopMenu::ProfileOperator);
    // After switching to operator mode the same key runs only the operator's select-all.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(databaseRuns, 1);
    EXPECT_EQ(operatorRuns, 1);
    window->Commands().SetEnabled(QStringLiteral("actSubmList_Select"), false);
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    // The operator's select-all is now disabled and the database mode is not shown, so neither
    // runs: the sum stays at 2.
    EXPECT_EQ(databaseRuns + operatorRuns, 2);
    // Alt+Right reaches Next form although it appears only in context menus, because the window
    // itself holds that action.
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(nextRuns, 1);
    // Ctrl+Q quits from every mode, through the Control menu's item or the window.
    int quitRuns = 0;
    window->Commands().SetHandler(QStringLiteral("actMainExit"), [&quitRuns] { ++quitRuns; });
    window->Commands().SetEnabled(QStringLiteral("actMainExit"), true);
    // Ctrl+Q is pressed first in operator mode, then again after the Control menu is shown; both
    // presses must reach the quit handler.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    window->ShowTopMenu(TopMenu::Control);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitRuns, 2);
}

TEST_F(MainWindowTest, StatusBarShowsTheNoteOfAFinishedCommandForAWhile)
{
    QStatusBar* bar = window->findChild<QStatusBar*>(QStringLiteral("sbStatus"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_TRUE(bar->isHidden()); // it takes no room while it has nothing to say
    // The window is used through its StatusPort base.
    StatusPort& port = *window;
    // SentStatusText takes a count with the singular and plural words: 28 gives "28 replies sent."
    // and 1 gives "1 message sent.".
    port.ShowStatus(SentStatusText(28, "reply", "replies"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("28 replies sent."));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(SentStatusText(1, "message", "messages"), QStringLiteral("1 message sent."));
    // The note goes away by itself.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->currentMessage().isEmpty(); }, 10000));
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MainWindowTest, DatabaseMessageLinksOfferSelectAndUnselectAllRecordsAfterSendMessages)
{
    auto* panel = window->findChild<TLinkPanel*>(QStringLiteral("lpDatabasemessages"));
    ASSERT_NE(panel, nullptr);
    QStringList commands;
    QStringList captions;
    // findChildren returns the links in the order they were created, which the order checks below
    // rely on.
    for (TLink* link : panel->findChildren<TLink*>()) {
        if (link->LinkAction()) {
            commands.append(link->LinkAction()->objectName());
            captions.append(link->LinkAction()->text());
        }
    }
    // indexOf returns -1 when Send messages has no link, which the assertion catches.
    const qsizetype send = commands.indexOf(QStringLiteral("actDBmain08"));
    ASSERT_GE(send, 0);
    // Send messages must be followed by exactly the select and unselect links and by nothing else.
    EXPECT_EQ(commands.mid(send), (QStringList{"actDBmain08", "actDBselect01", "actDBselect02"}));
    EXPECT_EQ(captions.mid(send + 1), (QStringList{"Select all records", "Unselect all records"}));
    // A click on the link runs the menu's command.
    int runs = 0;
    window->Commands().SetHandler(QStringLiteral("actDBselect02"), [&runs] { ++runs; });
    window->Commands().SetEnabled(QStringLiteral("actDBselect02"), true);
    // Clicks every link bound to actDBselect02; with one such link the handler must run exactly
    // once.
    for (TLink* link : panel->findChildren<TLink*>())
        if (link->LinkAction() && link->LinkAction()->objectName() == QLatin1String("actDBselect02"))
            QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace velmora::test
