/*
 * Builds the profile settings pages on the main window and owns their controllers. The constructor
 * creates the views, then the controllers that take references to them, then the signal
 * connections that capture controller pointers. That order is needed because each step uses what
 * the one before made. The destructor deletes the views and clears the command handlers, so that
 * no signal or command can reach a controller after it is gone.
 */
#include "profiles/ProfilePages.h"

#include "profiles/FormStructureController.h"
#include "profiles/ProfileListController.h"
#include "profiles/ProfileSessionController.h"
#include "profiles/TFormStructureView.h"
#include "profiles/TProfileGeneralPage.h"
#include "profiles/TProfileListView.h"
#include "profiles/TformFormStructField.h"
#include "shell/widgets/ListRows.h"
#include "shell/window/TfrmMain.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <stdexcept>

namespace velmora {

namespace {

// The list control the window placed on a page, or a new one added to the page.
QTreeWidget* PageList(TfrmMain& window, int page, const QString& name, const QString& accessibleName)
{
    // A missing page is a fault in how the window was built, so it throws rather than returning a
    // list.
    QWidget* host = window.Page(page);
    if (!host)
        throw std::logic_error("the main window has no page for the profile settings");
    return PageListControl(*host, name, accessibleName);
}

} // namespace

ProfilePages::ProfilePages(TfrmMain& window, ProfileSessionState& session) : window_(window)
{
    BuildViews(window);
    BuildControllers(window, session);
    ConnectViews(window);
}

ProfilePages::~ProfilePages()
{
    // The window may outlive the pages: nothing of it may reach the controllers any more.
    delete listView_;
    // Deleting the views ends the connections made in ConnectViews, whose lambdas hold raw
    // controller pointers.
    delete structureView_;
    // Each command name gets an empty handler, so running it on the window later reaches none of
    // the deleted controllers.
    for (const char* name : {"actProList_lvList", "actProList_Delete", "actProList_Default", "actProList_Add",
                             "actProList_Edit", "actProfileSet01", "actProfileSet02", "actProfileOK",
                             "actProfileCancel", "actProfileSet03", "actProFormStruct01", "actProFormStruct02",
                             "actProFormStruct03"})
        window_.Commands().SetHandler(QString::fromLatin1(name), {});
}

void ProfilePages::BuildViews(TfrmMain& window)
{
    // Page 0 holds the profile list and page 2 the form field list; the accessible names describe
    // the lists to assistive tools.
    QTreeWidget* profiles = PageList(window, 0, QStringLiteral("lvProList_List"), QStringLiteral("Profiles"));
    listView_ = new TProfileListView(profiles, window.Pictures(), profiles);
    QTreeWidget* fields = PageList(window, 2, QStringLiteral("lvProFormStruct_List"), QStringLiteral("Form fields"));
    structureView_ = new TFormStructureView(fields, window.Pictures(), fields);
    // The settings scroll rather than squeeze when the window is at its smallest.
    QWidget* page = window.Page(1);
    auto* scroller = new QScrollArea(page);
    scroller->setFrameShape(QFrame::NoFrame);
    // The general page is sized to the scroll area, and with the horizontal bar off it scrolls
    // only vertically.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    generalPage_ = new TProfileGeneralPage(scroller);
    scroller->setWidget(generalPage_);
    // Without a layout on the page, the scroll area is only a child of the page and is not placed
    // by a layout.
    if (page->layout())
        page->layout()->addWidget(scroller);
    // The field dialog is parented to the window and shares its message box port.
    fieldDialog_ = new TformFormStructField(&window, window.Messages());
}

void ProfilePages::BuildControllers(TfrmMain& window, ProfileSessionState& session)
{
    // All three controllers share the window's command registry and message port.
    list_ = std::make_unique<ProfileListController>(window.State(), window.Commands(), window.Messages(), *listView_);
    session_ = std::make_unique<ProfileSessionController>(
        window.State(), session, window.Commands(),
        ProfileSessionController::Ports{window.Controller(), window.Messages(), *generalPage_});
    structure_ = std::make_unique<FormStructureController>(
        session, window.Commands(),
        FormStructureController::Ports{window.Controller(), window.Messages(), *structureView_, *fieldDialog_});
}

void ProfilePages::ConnectViews(TfrmMain& window)
{
    ProfileListController* list = list_.get();
    // The view is the context object, so the connection ends when the view is deleted.
    QObject::connect(listView_, &TProfileListView::rowClicked, listView_, [list](int row) { list->OnListClicked(row); });
    FormStructureController* structure = structure_.get();
    QObject::connect(structureView_, &TFormStructureView::rowClicked, structureView_,
                     [structure](int row) { structure->OnListClicked(row); });
    QObject::connect(structureView_, &TFormStructureView::rowDoubleClicked, structureView_,
                     [structure] { structure->OnListDoubleClicked(); });
    // The complete and cancel buttons run the same commands as the window's command path, with the
    // window as their context.
    QObject::connect(window.CompleteButton(), &QPushButton::clicked, &window,
                     [&window] { window.RunCommand(QStringLiteral("actProfileOK")); });
    QObject::connect(window.CancelButton(), &QPushButton::clicked, &window,
                     [&window] { window.RunCommand(QStringLiteral("actProfileCancel")); });
}

// The caller owns the result and must keep it for as long as the profile pages' commands should
// work.
std::unique_ptr<ProfilePages> InstallProfilePages(TfrmMain& window, ProfileSessionState& session)
{
    return std::make_unique<ProfilePages>(window, session);
}

} // namespace velmora
