#pragma once
// The incoming (POP3) and outgoing (SMTP) settings pages of a profile editing session: the list
// of mail agents and servers in the session's IncomingList / OutgoingList, the commands that add,
// edit, delete and make a server the default, and the check that keeps the agent rows in line
// with the agents installed. The two pages behave alike; the record kind picks the page.

#include "profiles/servers/ServerListRules.h"

#include <QStringList>

namespace velmora {

class CommandRegistry;
class MailAgentPlatform;
class MessageBoxPort;
class ServerDialogPort;
class ServerListView;
class ShellController;
struct ProfileSessionState;

template <ServerRecord R>
class ServerSettingsController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        ServerListView& view;
        ServerDialogPort& dialog;
        const MailAgentPlatform& agents;
    };

    // Gives the page's commands their handlers; registers the list check command when the window
    // does not have it yet.
    ServerSettingsController(ProfileSessionState& session, CommandRegistry& commands, Ports ports);
    // Takes the handlers away again.
    ~ServerSettingsController();
    ServerSettingsController(const ServerSettingsController&) = delete;
    ServerSettingsController& operator=(const ServerSettingsController&) = delete;

    // The page's commands, in the order: page, add, edit, delete, set as default, list check.
    [[nodiscard]] static const QStringList& Commands();
    // The commands that need a chosen row: edit, delete, set as default.
    [[nodiscard]] static const QStringList& RowCommands();

    // actProfileSet05 / 06: shows the page and rebuilds the list.
    void ShowPage();
    // A click on the list (or a keyboard move): the selected row, -1 for none. A double click is
    // this followed by the edit command, run by the window so its errors are shown.
    void OnListClicked(int selectedRow);
    void AddServer();
    void EditServer();
    void DeleteServer();
    void SetAsDefault();
    // actCheckPOP3List / actCheckSMTPList.
    void CheckList();

private:
    [[nodiscard]] bool HasChosenRow() const;
    [[nodiscard]] bool RefuseAgentOrNothing(QLatin1String nothingChosen, QLatin1String agentRow);
    void EnableRowCommands(bool enabled);

    ProfileSessionState& session_;
    CommandRegistry& commands_;
    Ports ports_;
};

using IncomingSettingsController = ServerSettingsController<RPOP3Host>;
using OutgoingSettingsController = ServerSettingsController<RSMTPHost>;

} // namespace velmora
