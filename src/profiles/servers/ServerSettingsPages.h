#pragma once
// The incoming (pgWorkArea05) and outgoing (pgWorkArea06) settings pages put into the main
// window: their list views and labels, the POP3 and SMTP dialogs and the two controllers.
//
// Whoever builds the main window keeps the result for as long as the window lives; the window,
// the session state and the mail agent platform must outlive it.

#include "profiles/servers/ServerSettingsController.h"
#include "profiles/servers/TServerListPage.h"
#include "profiles/servers/TformFormIncomSet.h"
#include "profiles/servers/TformFormOutgoingSet.h"

#include <QPointer>

#include <memory>

namespace velmora {

class MailAgentPlatform;
class TfrmMain;
struct ProfileSessionState;

class ServerSettingsPages {
public:
    ServerSettingsPages(TfrmMain& window, ProfileSessionState& session, const MailAgentPlatform& agents);
    ~ServerSettingsPages();
    ServerSettingsPages(const ServerSettingsPages&) = delete;
    ServerSettingsPages& operator=(const ServerSettingsPages&) = delete;

    [[nodiscard]] IncomingSettingsController& Incoming() { return *incoming_; }
    [[nodiscard]] OutgoingSettingsController& Outgoing() { return *outgoing_; }
    [[nodiscard]] TServerListPage& IncomingPage() { return *incomingPage_; }
    [[nodiscard]] TServerListPage& OutgoingPage() { return *outgoingPage_; }
    [[nodiscard]] TformFormIncomSet& IncomingDialog() { return *incomingDialog_; }
    [[nodiscard]] TformFormOutgoingSet& OutgoingDialog() { return *outgoingDialog_; }

private:
    void BuildViews(TfrmMain& window);
    void ConnectViews(TfrmMain& window);

    QPointer<TServerListPage> incomingPage_;          // owned by the list control
    QPointer<TServerListPage> outgoingPage_;          // owned by the list control
    QPointer<TformFormIncomSet> incomingDialog_;      // owned by the window
    QPointer<TformFormOutgoingSet> outgoingDialog_;   // owned by the window
    std::unique_ptr<IncomingSettingsController> incoming_;
    std::unique_ptr<OutgoingSettingsController> outgoing_;
};

// Puts the incoming and outgoing settings pages into the window and binds their commands.
[[nodiscard]] std::unique_ptr<ServerSettingsPages> InstallServerPages(TfrmMain& window, ProfileSessionState& session,
                                                                      const MailAgentPlatform& agents);

} // namespace velmora
