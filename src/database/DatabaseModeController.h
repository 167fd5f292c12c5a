#pragma once
// Database mode of the main window: opening it for the chosen profile ("Profile database"),
// "Search" with its dialog, the list of found records with its counter, "Select all",
// "Unselect all" and "Back to beginning". It owns the DatabaseState that the record, export and
// message commands work on.

#include "database/DatabaseState.h"
#include "database/SearchCriteria.h"

#include <QString>

namespace velmora {

class CommandRegistry;
class DatabaseListView;
class MailAgentPlatform;
class MessageBoxPort;
class SearchDialogPort;
class ShellController;
struct ShellState;

class DatabaseModeController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        SearchDialogPort& search;
        DatabaseListView& list;
        const MailAgentPlatform& agents;
    };

    // Gives the mode's commands their handlers; the destructor takes them away again.
    DatabaseModeController(const ShellState& shell, CommandRegistry& commands, Ports ports);
    ~DatabaseModeController();
    DatabaseModeController(const DatabaseModeController&) = delete;
    DatabaseModeController& operator=(const DatabaseModeController&) = delete;

    [[nodiscard]] DatabaseState& State() { return state_; }
    [[nodiscard]] const DatabaseState& State() const { return state_; }
    // True from a successful opening until "Back to beginning".
    [[nodiscard]] bool IsOpen() const { return open_; }

    // actMainWork04. Finishes an interrupted command of the profile first (StoreCommit::Recover);
    // a store file that cannot be read ends it with StoreReadError, the previous mode unchanged.
    void OpenDatabaseMode();
    // actDBmain02. A dbmain.vdb that exists but cannot be read ends it with StoreReadError; the
    // list keeps what it showed.
    void Search();
    // actDB_CreateListView: the list and the counter from ResultList.
    void RebuildList();
    // actDBselect01 / actDBselect02.
    void SetAllChecked(bool checked);
    // actDBmain01.
    void BackToBeginning();

private:
    // Throws StoreReadError when something other than a regular file stands at path.
    static void CheckStoreFileKind(const QString& path);
    [[nodiscard]] std::optional<RSMTPHost> DefaultOutgoingRoute(const QString& profileId) const;
    void ShowFound(RecordLines found);
    void Tell(QLatin1String kind, QLatin1String caption, const QString& text);

    const ShellState& shell_;
    CommandRegistry& commands_;
    Ports ports_;
    DatabaseState state_;
    bool open_ = false;
};

} // namespace velmora
