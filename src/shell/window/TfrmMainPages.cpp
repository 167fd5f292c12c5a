// The ten pages of the work area. Each page carries the control that its context menu belongs to
// (the parts that fill the pages build on them); page 0 lists the profiles.
#include "shell/window/TfrmMain.h"

#include "shell/core/ShellController.h"
#include "shell/core/ShellPicture.h"
#include "shell/help/THelpWindow.h"

#include <QHeaderView>
#include <QMenu>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

using Items = QList<std::pair<const char*, const char*>>;

// Each pair is a menu caption and the command name it is bound to through AddMenuItem; CreatePopup
// adds them in the order listed.
const Items FormStructItems{{"Add new field", "actProFormStruct01"}, {"Edit selected field", "actProFormStruct02"},
                            {"Delete selected field", "actProFormStruct03"}};
const Items ReplyItems{{"Add new template", "actProReplySetMain01"}, {"Edit selected  template", "actProReplySetMain02"},
                       {"Delete selected  template", "actProReplySetMain03"}, {"Set as default", "actProReplySetMain04"}};
const Items Pop3Items{{"Add POP3 server", "actProPOP3Set01"}, {"Edit POP3 server", "actProPOP3Set02"},
                      {"Delete POP3 server", "actProPOP3Set03"}, {"Set as default", "actProPOP3Set04"}};
const Items SmtpItems{{"Add SMTP server", "actProSMTPSet01"}, {"Edit SMTP server", "actProSMTPSet02"},
                      {"Delete SMTP server", "actProSMTPSet03"}, {"Set as default", "actProSMTPSet04"}};
// The "-" entries with no command go through AddMenuItem like the rest, so each one also takes a
// place in the menu's action list.
const Items SubmListItems{
    {"Back to beginning", "actSubmMain01"}, {"-", ""}, {"Receive submissions", "actSubmMain02"},
    {"Send replies", "actSubmMain03"}, {"-", ""}, {"Show form content", "actSubmRev01"},
    {"Reply to form", "actSubmList03"}, {"Reply to all forms", "actSubmMain04"},
    {"Delete selected replies", "actSubmList07"}, {"Remove selected forms", "actSubmList05"},
    {"Move to database", "actSubmList06"}, {"Correct e-mail", "actDBEmail_List"}, {"-", ""},
    {"Select all", "actSubmList_Select"}, {"Unselect all", "actSubmList_Unselect"}};
// Most of these commands are shared with SubmListItems, so the list page and the single-form page
// reach the same commands; only the e-mail correction has a separate command for each view
// (actDBEmail_Form here, actDBEmail_List there).
const Items SubmFormItems{
    {"Back to beginning", "actSubmMain01"}, {"-", ""}, {"List of submitted forms", "actSubmList02"},
    {"Next form", "actSubmRev02"}, {"Previous form", "actSubmRev03"}, {"-", ""},
    {"Reply to form", "actSubmList03"}, {"Delete reply", "actSubmList07"},
    {"Remove current form", "actSubmList05"}, {"Move to database", "actSubmList06"},
    {"Correct email", "actDBEmail_Form"}};

} // namespace

// Pages are added to the stacked widget in call order, so a page's stack index equals index only
// when pages are added as 0, 1, 2… in turn, as CreatePages does. The object name is 1-based and
// padded to two digits: index 0 gives pgWorkArea01 and index 9 gives pgWorkArea10. The vertical
// layout set here is what AddListControl and CreatePopups later add their controls to through
// Page(n)->layout().
QWidget* TfrmMain::AddPage(int index)
{
    auto* page = new QWidget(pageWorkArea_);
    page->setObjectName(QStringLiteral("pgWorkArea%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    pageWorkArea_->addWidget(page);
    return page;
}

// The page must already exist, since the list is parented to Page(page) and appended to that
// page's layout. It builds a flat, single-level list with no expand decorations and one column per
// string in columns. caption is used only as the accessible name.
QTreeWidget* TfrmMain::AddListControl(int page, const QString& name, const QString& caption, const QStringList& columns)
{
    auto* list = new QTreeWidget(Page(page));
    list->setObjectName(name);
    list->setAccessibleName(caption);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setAlternatingRowColors(true);
    Page(page)->layout()->addWidget(list);
    return list;
}

// QTreeWidget and QTextBrowser are scroll areas that report the requested point in their
// viewport's coordinates, so the point is mapped from the viewport; any other widget maps from
// itself. Because the menu is the connection's context object, the connection ends when the menu
// is destroyed.
void TfrmMain::AttachPopup(QWidget* control, QMenu* menu)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, menu, [control, menu](const QPoint& pos) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(control);
        menu->popup(area ? area->viewport()->mapToGlobal(pos) : control->mapToGlobal(pos));
    });
}

// The menu is parented to the main window, which owns it. Captions and command names are read as
// Latin-1.
QMenu* TfrmMain::CreatePopup(const QString& name, const Items& items)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (const auto& [caption, command] : items)
        AddMenuItem(menu, QString::fromLatin1(caption), QString::fromLatin1(command));
    return menu;
}

// One menu serves two modes. The first three command items and the profile-manager items are shown
// in turn by SetProfileMenuManaging, and the final call here starts the menu in the non-managing
// state.
void TfrmMain::CreateProfileListPopup(QWidget* control)
{
    auto* menu = CreatePopup(QStringLiteral("popMenu_Main"),
                             {{"Profile operator", "actMainWork01"}, {"Profile settings", "actMainWork02"},
                              {"Profile database", "actMainWork04"}, {"-", ""}});
    // This takes the three command items. The fourth action, made from the "-" entry, is hidden
    // for good and belongs to neither set that SetProfileMenuManaging toggles.
    profilePopupStartItems_ = menu->actions().mid(0, 3);
    menu->actions().at(3)->setVisible(false);
    for (const auto& [caption, command] : Items{{"Back to beginning", "actProList_Help"}, {"Add new profile", "actProList_Add"},
                                                {"Edit profile", "actProList_Edit"}, {"Delete profile", "actProList_Delete"},
                                                {"Set as default", "actProList_Default"}})
        profilePopupManagerItems_.append(AddMenuItem(menu, QString::fromLatin1(caption), QString::fromLatin1(command)));
    menu->addSeparator();
    // User manual calls the controller directly rather than going through a command name, and it
    // stays visible in both modes.
    QAction* manual = menu->addAction(QStringLiteral("User manual"));
    connect(manual, &QAction::triggered, this, [this] { controller_->ShowUserManual(); });
    AttachPopup(control, menu);
    SetProfileMenuManaging(false);
}

// All PageCount pages have to exist before any control is added, because AddListControl and
// CreatePopups address pages by index. This method sets up the page 0 profile list, and
// CreatePopups fills in the other pages.
void TfrmMain::CreatePages()
{
    for (int i = 0; i < PageCount; ++i)
        AddPage(i);
    lvProListList_ = AddListControl(0, QStringLiteral("lvProList_List"), QStringLiteral("Profiles"),
                                    {QStringLiteral("Profile name"), QStringLiteral("Profile ID")});
    // Stretch-last is turned off so that the Profile name column takes all the spare width while
    // Profile ID stays 100 px wide.
    lvProListList_->header()->setStretchLastSection(false);
    lvProListList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvProListList_->header()->resizeSection(1, 100);
    // A double-click runs the same command as the menu's "Profile operator" item.
    connect(lvProListList_, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand(QStringLiteral("actMainWork01")); });
    THelpWindow::SetHelpContext(lvProListList_, 4);
    CreateProfileListPopup(lvProListList_);
    CreatePopups();
}

// Pages 2, 3, 4, 5, 7 and 9 each get a list, and page 8 gets a text view, each with its own
// context menu. On pages 1, 4 and 5 the help context is set on the page itself; on the others it
// is set on the control. Page 6 gets nothing here.
void TfrmMain::CreatePopups()
{
    THelpWindow::SetHelpContext(Page(1), 10);
    THelpWindow::SetHelpContext(Page(4), 16);
    THelpWindow::SetHelpContext(Page(5), 17);
    const QStringList fields{QStringLiteral("Field name"), QStringLiteral("Field title (as seen by user)")};
    auto* formStruct = AddListControl(2, QStringLiteral("lvProFormStruct_List"), QStringLiteral("Form fields"), fields);
    THelpWindow::SetHelpContext(formStruct, 11);
    AttachPopup(formStruct, CreatePopup(QStringLiteral("popMenu_ProForm"), FormStructItems));
    auto* replies = AddListControl(3, QStringLiteral("lvProReplies_List"), QStringLiteral("Reply templates"),
                                   {QStringLiteral("Template name"), QStringLiteral("Default")});
    THelpWindow::SetHelpContext(replies, 12);
    AttachPopup(replies, CreatePopup(QStringLiteral("popMenu_ProReply"), ReplyItems));
    // The columns the settings pages show, so that assistive tools hear the visible captions.
    const QString incomingColumn = QStringLiteral("Mail programs and POP3 servers");
    const QString outgoingColumn = QStringLiteral("Mail programs and SMTP servers");
    auto* incoming = AddListControl(4, QStringLiteral("lvProIncoming_List"), incomingColumn,
                                    {incomingColumn, QStringLiteral("Default")});
    AttachPopup(incoming, CreatePopup(QStringLiteral("popMenu_ProPOP3"), Pop3Items));
    auto* outgoing = AddListControl(5, QStringLiteral("lvProOutgoing_List"), outgoingColumn,
                                    {outgoingColumn, QStringLiteral("Default")});
    AttachPopup(outgoing, CreatePopup(QStringLiteral("popMenu_ProSMTP"), SmtpItems));
    auto* submissions = AddListControl(7, QStringLiteral("lvSubmList_List"), QStringLiteral("Submitted forms"),
                                       {QStringLiteral("E-mail"), QStringLiteral("Name"), QStringLiteral("Date")});
    THelpWindow::SetHelpContext(submissions, 20);
    AttachPopup(submissions, CreatePopup(QStringLiteral("popMenu_SubmList"), SubmListItems));
    // Page 8 shows one form's content as text in a browser rather than a list, so it is built here
    // directly instead of through AddListControl.
    auto* form = new QTextBrowser(Page(8));
    form->setObjectName(QStringLiteral("rtfSubmAnketa_Text"));
    form->setAccessibleName(QStringLiteral("Form content"));
    Page(8)->layout()->addWidget(form);
    THelpWindow::SetHelpContext(form, 25);
    AttachPopup(form, CreatePopup(QStringLiteral("popMenu_SubmForm"), SubmFormItems));
    auto* found = AddListControl(9, QStringLiteral("lvDBsearch_List"), QStringLiteral("Found records"),
                                 {QStringLiteral("E-mail"), QStringLiteral("Name"), QStringLiteral("Date")});
    THelpWindow::SetHelpContext(found, 34);
    // The items for this menu come from DatabaseItems() rather than from a list in this file.
    AttachPopup(found, CreatePopup(QStringLiteral("popMenu_DB"), DatabaseItems()));
}

// The two sets are always shown opposite each other: true shows the manager items and hides the
// start items, and false does the reverse. Actions in neither list keep their visibility.
void TfrmMain::SetProfileMenuManaging(bool managing)
{
    for (QAction* item : std::as_const(profilePopupStartItems_))
        item->setVisible(!managing);
    for (QAction* item : std::as_const(profilePopupManagerItems_))
        item->setVisible(managing);
}

// The whole list is replaced: existing rows are cleared first, then one row is added per profile
// in the given order, with the name in column 0 and the Id in column 1, each with the profile
// icon. An empty list leaves the control empty.
void TfrmMain::ShowProfileList(const QList<RProfileUnit>& profiles)
{
    lvProListList_->clear();
    for (const RProfileUnit& profile : profiles) {
        auto* row = new QTreeWidgetItem(lvProListList_, {profile.Name, profile.Id});
        row->setIcon(0, pictures_.Icon(ShellPicture::Profile));
    }
}

} // namespace velmora
