// The menu bar: the five mode menus (one visible at a time), View and Help.
#include "shell/window/TfrmMain.h"

#include "shell/core/ShellController.h"
#include "shell/window/TfrmAbout.h"
#include "shell/core/WindowSizeRules.h"

#include <QMenu>
#include <QMenuBar>

namespace velmora {

namespace {

using Items = QList<std::pair<const char*, const char*>>;

// Each pair is a caption and the command it runs; a "-" caption makes AddMenuItem add a separator,
// so its empty command name is never run.
const Items ControlItems{{"Profile operator", "actMainWork01"}, {"Profile settings", "actMainWork02"},
                         {"Profile database", "actMainWork04"}, {"-", ""}, {"Exit", "actMainExit"}};

const Items OperatorItems{
    {"Back to beginning", "actSubmMain01"}, {"-", ""}, {"Receive submissions", "actSubmMain02"},
    {"Send replies", "actSubmMain03"}, {"-", ""}, {"List of submitted forms", "actSubmList02"},
    {"Show form content", "actSubmRev01"}, {"Reply to form", "actSubmList03"},
    {"Reply to all forms", "actSubmMain04"}, {"Delete selected replies", "actSubmList07"},
    {"Remove selected forms", "actSubmList05"}, {"Move to database", "actSubmList06"},
    {"Correct e-mail", "actDBEmail_Form"}, {"-", ""}, {"Select all", "actSubmList_Select"},
    {"Unselect all", "actSubmList_Unselect"}};

// Here "Back to beginning" runs actProList_Help, not a command named like the other menus' first
// item.
const Items ProfileListItems{{"Back to beginning", "actProList_Help"}, {"-", ""},
                             {"Add new profile", "actProList_Add"}, {"Edit selected profile", "actProList_Edit"},
                             {"Delete selected profile", "actProList_Delete"}, {"Set as primary", "actProList_Default"}};

const Items ProfileSettingsItems{
    {"Back to beginning", "actProfileSet01"}, {"-", ""}, {"General settings", "actProfileSet02"},
    {"Web form structure", "actProfileSet03"}, {"Templates for replies", "actProfileSet04"},
    {"Incoming settings", "actProfileSet05"}, {"Outcoming setings", "actProfileSet06"},
    {"Create submission form", "actProfileSet07"}};

} // namespace

// A function-local static, built on first call, because the result list's context menu is filled
// from the same list as the Database menu.
const QList<std::pair<const char*, const char*>>& TfrmMain::DatabaseItems()
{
    static const Items items{
        {"Back to beginning", "actDBmain01"}, {"-", ""}, {"Search", "actDBmain02"},
        {"Remove from list", "actDBmain03"}, {"Delete from database", "actDBmain04"},
        {"Show selected record", "actDBmain05"}, {"Save e-mail list", "actDBmain06"},
        {"Prepare message", "actDBmain07"}, {"Send messages", "actDBmain08"}, {"-", ""},
        {"Select all", "actDBselect01"}, {"Unselect all", "actDBselect02"}};
    return items;
}

// Runs after CreateActions in the constructor, so each menu item copies its command action's
// enabled state and icon as it is added.
void TfrmMain::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    AddItems(AddModeMenu(QStringLiteral("&Control"), QStringLiteral("menuCP"), TopMenu::Control), ControlItems);
    AddItems(AddModeMenu(QStringLiteral("Profile &operator"), QStringLiteral("menuOperations"), TopMenu::ProfileOperator),
             OperatorItems);
    AddItems(AddModeMenu(QStringLiteral("Profile &List Manager"), QStringLiteral("menuProList"),
                         TopMenu::ProfileListManager),
             ProfileListItems);
    AddItems(AddModeMenu(QStringLiteral("Profile &settings"), QStringLiteral("menuManager"), TopMenu::ProfileSettings),
             ProfileSettingsItems);
    AddItems(AddModeMenu(QStringLiteral("Profile &database"), QStringLiteral("menuDatabase"), TopMenu::ProfileDatabase),
             DatabaseItems());
    CreateViewMenu();
    CreateHelpMenu();
    // Until the first mode is entered only Control shows.
    ShowTopMenu(TopMenu::Control);
    menusCreated_ = true;
    // Keys are connected again only now, because menuBarCommands_ is complete: an action whose
    // command has a menu-bar item keeps its key without being added to the window, so one key
    // never has two window-wide owners.
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
        ConnectCommandKey(it.key());
}

QMenu* TfrmMain::AddModeMenu(const QString& title, const QString& objectName, TopMenu menu)
{
    QMenu* created = menuBar()->addMenu(title);
    created->setObjectName(objectName);
    // ShowTopMenu walks modeMenus_ and shows only the matching menu's menuAction, which is also
    // what keeps two modes' shared keys, such as Ctrl+A, apart.
    modeMenus_.insert(menu, created);
    return created;
}

void TfrmMain::AddItems(QMenu* menu, const QList<std::pair<const char*, const char*>>& items)
{
    for (const auto& [caption, command] : items) {
        // Recording the name here is what stops ConnectCommandKey from also adding the command's
        // own action to the window.
        menuBarCommands_.insert(QString::fromLatin1(command));
        AddMenuItem(menu, QString::fromLatin1(caption), QString::fromLatin1(command));
    }
}

void TfrmMain::CreateViewMenu()
{
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnView"));
    showPanelItem_ = view->addAction(QStringLiteral("Show Menu Panel"));
    showPanelItem_->setObjectName(QStringLiteral("mnShowMenuPanel"));
    hidePanelItem_ = view->addAction(QStringLiteral("Hide Menu Panel"));
    hidePanelItem_->setObjectName(QStringLiteral("mnHideMenuPanel"));
    // The two items stay opposite because SetMenuPanelShown checks one and unchecks the other.
    for (QAction* item : {showPanelItem_, hidePanelItem_})
        item->setCheckable(true);
    // The item goes through the controller rather than hiding the panel itself; the controller is
    // expected to call back SetMenuPanelShown.
    connect(showPanelItem_, &QAction::triggered, this, [this] { controller_->ShowMenuPanel(true); });
    connect(hidePanelItem_, &QAction::triggered, this, [this] { controller_->ShowMenuPanel(false); });
    view->addSeparator();
    for (const ViewSizeItem& item : WindowSizeRules::ViewSizeItems()) {
        QAction* sizeItem = view->addAction(item.caption);
        // The object name comes from the entry's nominal width, for example mnSize800 for an entry
        // of width 800.
        sizeItem->setObjectName(QStringLiteral("mnSize%1").arg(item.nominalWidth));
        // The entry is captured by value, so each item keeps its own size after the loop ends.
        connect(sizeItem, &QAction::triggered, this, [this, item] { controller_->ApplyViewSize(item); });
    }
    // Must follow the creation of both items, since SetMenuPanelShown dereferences them; the panel
    // starts shown.
    SetMenuPanelShown(true);
}

void TfrmMain::CreateHelpMenu()
{
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* manual = help->addAction(QStringLiteral("User manual"));
    manual->setObjectName(QStringLiteral("mnUserManual"));
    connect(manual, &QAction::triggered, this, [this] { controller_->ShowUserManual(); });
    QAction* topics = help->addAction(QStringLiteral("Help Topics"));
    topics->setObjectName(QStringLiteral("mnHelpTopics"));
    connect(topics, &QAction::triggered, this, [this] { controller_->OpenHelpTopic(QStringLiteral("IDH_ContentList")); });
    QAction* web = help->addAction(QStringLiteral("Brasko on the Web"));
    // The constructor finds this name to insert the F1 page-help item just before it, so renaming
    // it moves that item.
    web->setObjectName(QStringLiteral("mnWebSite"));
    connect(web, &QAction::triggered, this, [this] { controller_->OpenWebSite(); });
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("About..."));
    about->setObjectName(QStringLiteral("mnAbout"));
    connect(about, &QAction::triggered, this, &TfrmMain::ShowAbout);
}

void TfrmMain::ShowAbout()
{
    // The dialog lives on the stack: exec blocks until it is closed, and it is destroyed when this
    // method returns.
    TfrmAbout about(this);
    about.exec();
}

} // namespace velmora
