/*
 * Puts the server settings onto window pages 4 and 5 and wires them up. Each page gets a
 * TServerListPage wrapped around its list control, plus a POP3 or SMTP dialog. A controller is
 * then built for each side, taking the shared session and the window's command registry. The steps
 * run in a fixed order: the views first, because the controllers' Ports hold references to the
 * pages and dialogs. The list signals are connected last, because their lambdas keep pointers to
 * the controllers.
 */
#include "profiles/servers/ServerSettingsPages.h"

#include "profiles/servers/TServerListPage.h"
#include "profiles/servers/TformFormIncomSet.h"
#include "profiles/servers/TformFormOutgoingSet.h"
#include "shell/widgets/ListRows.h"
#include "shell/window/TfrmMain.h"

#include <QLayout>
#include <QTreeWidget>

#include <stdexcept>

namespace velmora {

namespace {

// Indexes passed to TfrmMain::Page for the incoming and outgoing pages.
constexpr int IncomingPageIndex = 4;
constexpr int OutgoingPageIndex = 5;

// The list control the window placed on a page, or a new one added to the page.
QTreeWidget* PageList(TfrmMain& window, int page, const QString& name, const QString& accessibleName)
{
    // A missing page throws, so ServerSettingsPages fails to construct rather than keep a
    // controller without a view.
    QWidget* host = window.Page(page);
    if (!host)
        throw std::logic_error("the main window has no page for the server settings");
    return PageListControl(*host, name, accessibleName);
}

// A double click chooses the row and runs the edit command through the window, which shows the
// errors a command ends with.
template <class Controller>
void ConnectList(TfrmMain& window, TServerListPage* page, Controller* controller)
{
    // The page is the connection's context object, so both connections end when the page is
    // destroyed.
    QObject::connect(page, &TServerListPage::rowClicked, page, [controller](int row) { controller->OnListClicked(row); });
    // The first entry of RowCommands is the edit command, so a double click selects the row and
    // then edits it.
    QObject::connect(page, &TServerListPage::rowDoubleClicked, page, [&window, controller](int row) {
        controller->OnListClicked(row);
        window.RunCommand(Controller::RowCommands().first());
    });
}

} // namespace

ServerSettingsPages::ServerSettingsPages(TfrmMain& window, ProfileSessionState& session, const MailAgentPlatform& agents)
{
    // Must come before the controllers are made, since their Ports dereference incomingPage_,
    // outgoingPage_ and the dialogs.
    BuildViews(window);
    incoming_ = std::make_unique<IncomingSettingsController>(
        session, window.Commands(),
        IncomingSettingsController::Ports{window.Controller(), window.Messages(), *incomingPage_, *incomingDialog_, agents});
    outgoing_ = std::make_unique<OutgoingSettingsController>(
        session, window.Commands(),
        OutgoingSettingsController::Ports{window.Controller(), window.Messages(), *outgoingPage_, *outgoingDialog_, agents});
    // Runs after both controllers exist, because ConnectList captures the raw controller pointers.
    ConnectViews(window);
}

ServerSettingsPages::~ServerSettingsPages()
{
    // The controllers let go of the commands first; then nothing of the window reaches them.
    incoming_.reset();
    outgoing_.reset();
    // The QPointer is null if the list control already destroyed its page, and deleting null does
    // nothing.
    delete incomingPage_;
    delete outgoingPage_;
}

void ServerSettingsPages::BuildViews(TfrmMain& window)
{
    QTreeWidget* incoming = PageList(window, IncomingPageIndex, QStringLiteral("lvProIncoming_List"),
                                     QStringLiteral("Mail programs and POP3 servers"));
    incoming->setAccessibleName(QStringLiteral("Mail programs and POP3 servers"));
    // Parented to the list control, so the page goes away with the list even without this class.
    incomingPage_ = new TServerListPage(incoming, QStringLiteral("lbProIncoming_List"), incoming);
    QTreeWidget* outgoing = PageList(window, OutgoingPageIndex, QStringLiteral("lvProOutgoing_List"),
                                     QStringLiteral("Mail programs and SMTP servers"));
    outgoing->setAccessibleName(QStringLiteral("Mail programs and SMTP servers"));
    outgoingPage_ = new TServerListPage(outgoing, QStringLiteral("lbProOutgoing_List"), outgoing);
    // Both dialogs are children of the window and are not deleted in the destructor.
    incomingDialog_ = new TformFormIncomSet(&window, window.Messages());
    outgoingDialog_ = new TformFormOutgoingSet(&window, window.Messages());
}

void ServerSettingsPages::ConnectViews(TfrmMain& window)
{
    ConnectList(window, incomingPage_, incoming_.get());
    ConnectList(window, outgoingPage_, outgoing_.get());
}

std::unique_ptr<ServerSettingsPages> InstallServerPages(TfrmMain& window, ProfileSessionState& session,
                                                        const MailAgentPlatform& agents)
{
    return std::make_unique<ServerSettingsPages>(window, session, agents);
}

} // namespace velmora
