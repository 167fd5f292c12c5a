#pragma once
// "Send replies" in operator mode: every prepared reply is checked before anything connects,
// then sent through the profile's default outgoing route (an SMTP server or a local mail agent).
// What a run sends and files is fixed before it connects. The replies the route accepted are
// filed by their Ids (ReplyFiling, one store commit) and the rest stay in the outbox. Each reply
// the server accepts is written to the journal (SentReplyJournal) before the next message goes
// out, and is on disk before the one after it (the disk's flush overlaps one message); a journal
// line that cannot be written or flushed stops the run there. Replies left in the journal (a
// crash, a filing that failed) are filed, unsent, when operator mode next opens and before the
// next "Send replies" sends anything.

#include "mail/pop3/Pop3Receive.h"
#include "mail/smtp/SmtpRoute.h"
#include "foundation/StoreFile.h"

#include <QList>
#include <QString>

namespace velmora {

class CommandRegistry;
class MailAgentPlatform;
class MessageBoxPort;
class ProgressSink;
class StatusPort;
struct OperatorState;

class SendRepliesController {
public:
    struct Ports {
        MessageBoxPort& messages;
        ProgressSink& progress;
        const MailAgentPlatform& agents;
        StatusPort* status = nullptr; // told how many replies went out
    };

    // Takes actSubmMain03 and follows every opening of operator mode (actMainWork01) with the
    // filing of journalled replies.
    SendRepliesController(OperatorState& state, CommandRegistry& commands, Ports ports,
                          SmtpRouteOptions smtpOptions = {});
    SendRepliesController(const SendRepliesController&) = delete;
    SendRepliesController& operator=(const SendRepliesController&) = delete;

    // actSubmMain03.
    void SendReplies();
    // Files the replies that an earlier run left in the journal (and removes it); gives how many
    // were listed. Throws StoreReadError / StoreWriteError; the journal then stays.
    int FileJournalledReplies();

    // The options of the POP3 session that deletes answered messages at their source.
    void SetPop3Options(Pop3ReceiveOptions options) { pop3Options_ = std::move(options); }

    // "k of n replies were sent."
    [[nodiscard]] static QString SentCountText(int sent, int total);

private:
    [[nodiscard]] bool PassesChecks();
    // The route's report: nothing when it did not run; otherwise per reply whether it went out,
    // and the error it ended with (empty kind when none).
    struct RouteReport;
    [[nodiscard]] bool Send(const LineList& lines, RouteReport& report);
    void Finish(const RouteReport& report);
    // Completes an interrupted store commit and files the journal; true when the lists may have
    // changed.
    [[nodiscard]] bool RecoverStore();
    // With "DelOrder" "send": deletes the answered messages at the POP3 source, in a session of
    // its own; a failure is told and changes nothing filed.
    void DeleteAtSource(const QStringList& messageIds);

    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
    SmtpRouteOptions smtpOptions_;
    Pop3ReceiveOptions pop3Options_;
};

} // namespace velmora
