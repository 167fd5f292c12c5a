#pragma once
// "Prepare message" (actDBmain07) and "Send messages" (actDBmain08): one message written in the
// database message editor, and a personal copy of it sent to every checked record through the
// profile's default outgoing route. Nothing of it is stored.

#include "database/RecordLines.h"
#include "mail/smtp/SmtpRoute.h"
#include "foundation/RecordKinds.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

class CommandRegistry;
class DatabaseListView;
class DatabaseMessageEditor;
class DatabaseModeController;
class DbMessageEditorPort;
class MailAgentPlatform;
class MessageBoxPort;
class ProgressSink;
class StatusPort;
struct DatabaseState;

class BulkMessageController {
public:
    struct Ports {
        MessageBoxPort& messages;
        DbMessageEditorPort& editorWindow;
        DatabaseListView& list;
        ProgressSink& progress;
        const MailAgentPlatform& agents;
        StatusPort* status = nullptr; // told how many messages went out
    };

    // Gives both commands their handlers; the destructor takes them away again.
    BulkMessageController(DatabaseModeController& mode, CommandRegistry& commands, DatabaseMessageEditor& editor,
                          Ports ports);
    ~BulkMessageController();
    BulkMessageController(const BulkMessageController&) = delete;
    BulkMessageController& operator=(const BulkMessageController&) = delete;

    // Certificates trusted beside the system's, time-outs (tests use their own).
    void SetSmtpOptions(SmtpRouteOptions options) { options_ = std::move(options); }

    void PrepareMessage();
    // Copies the checked records, the prepared message and the route before it connects, and
    // sends to that copy whatever happens to the list meanwhile. Checks every copy before
    // connecting (one valid recipient per record, a valid sender, readable files): the first
    // refusal names its record and nothing is sent. When not all went out, the completion counts
    // what the server accepted, and those records are unchecked if the list is still the one the
    // run started from.
    void SendMessages();

private:
    // What one "Send messages" sends, fixed when it starts.
    struct Batch {
        RecordLines recipients;       // the checked records' lines, in list order
        std::vector<qsizetype> rows;  // their rows in the list when the run started
        RMailUnitOut prepared;
        RSMTPHost route;
        std::uint64_t generation = 0; // DatabaseState::ResultGeneration when the run started
    };

    [[nodiscard]] std::vector<qsizetype> CheckedRecords() const;
    [[nodiscard]] bool Preflight(const Batch& batch);
    // Through the route, whether a server or a local mail agent.
    void Send(const Batch& batch);
    void Report(size_t sent, size_t total, const QString& error);
    void Tell(QLatin1String kind, QLatin1String caption, const QString& text);

    DatabaseState& state_;
    CommandRegistry& commands_;
    DatabaseMessageEditor& editor_;
    Ports ports_;
    SmtpRouteOptions options_;
};

} // namespace velmora
