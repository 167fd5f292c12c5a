#pragma once
// "Send replies" in operator mode: every prepared reply is checked before anything connects,
// then sent through the profile's default outgoing route (an SMTP server or a local mail agent).
// The replies the route accepted are filed (ReplyFiling) and the rest stay in the outbox; each
// accepted reply is journalled the moment it is accepted (SentReplyJournal), and replies left in
// the journal by an interrupted run are filed, unsent, when operator mode next opens.

#include "mail/pop3/Pop3Receive.h"
#include "mail/smtp/SmtpRoute.h"

#include <QList>
#include <QString>

namespace velmora {

class CommandRegistry;
class MailAgentPlatform;
class MessageBoxPort;
class ProgressSink;
struct OperatorState;

class SendRepliesController {
public:
    struct Ports {
        MessageBoxPort& messages;
        ProgressSink& progress;
        const MailAgentPlatform& agents;
    };

    // Takes actSubmMain03 and follows every opening of operator mode (actMainWork01) with the
    // filing of journalled replies.
    SendRepliesController(OperatorState& state, CommandRegistry& commands, Ports ports,
                          SmtpRouteOptions smtpOptions = {});
    SendRepliesController(const SendRepliesController&) = delete;
    SendRepliesController& operator=(const SendRepliesController&) = delete;

    // actSubmMain03.
    void SendReplies();
    // Files the replies that an interrupted run left in the journal; gives how many.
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
    [[nodiscard]] bool Send(RouteReport& report);
    void Finish(const RouteReport& report);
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
