#pragma once
// "Prepare message" (actDBmain07) and "Send messages" (actDBmain08): one message written in the
// database message editor, and a personal copy of it sent to every checked record through the
// profile's default outgoing route. Nothing of it is stored.

#include "mail/smtp/SmtpRoute.h"

#include <QString>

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
struct DatabaseState;

class BulkMessageController {
public:
    struct Ports {
        MessageBoxPort& messages;
        DbMessageEditorPort& editorWindow;
        DatabaseListView& list;
        ProgressSink& progress;
        const MailAgentPlatform& agents;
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
    // Checks every copy before connecting (one valid recipient per record, a valid sender, readable
    // files): the first refusal names its record and nothing is sent. Records whose copy the
    // server accepted are unchecked when not all went out.
    void SendMessages();

private:
    [[nodiscard]] std::vector<qsizetype> CheckedRecords() const;
    [[nodiscard]] bool Preflight(const std::vector<qsizetype>& records);
    void SendBySmtp(const std::vector<qsizetype>& records);
    void SendByAgent(const std::vector<qsizetype>& records);
    void Report(size_t sent, size_t total, const QString& error);
    void Tell(QLatin1String kind, QLatin1String caption, const QString& text);

    DatabaseState& state_;
    CommandRegistry& commands_;
    DatabaseMessageEditor& editor_;
    Ports ports_;
    SmtpRouteOptions options_;
};

} // namespace velmora
