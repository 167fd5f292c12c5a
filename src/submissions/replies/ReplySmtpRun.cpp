/*
 * Runs one SMTP session over a number of messages, composing message i only when the session asks
 * for it. ReportingOutbox is the session's queue. It hands out messages in order and reports each
 * one the server accepted to the caller's callback and to SendingProgress. It ends the queue on a
 * Cancel or when the callback returns false. RunOutbox checks the route, holds a MailRunGuard for
 * the whole run and copies the cancel and stop flags into the outcome; the two public functions
 * differ only in where message i comes from.
 */
#include "submissions/replies/ReplySmtpRun.h"

#include "mail/transport/MailRun.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/message/MimeWriter.h"
#include "mail/progress/SendingProgress.h"
#include "mail/smtp/SmtpOutbox.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/transport/TcpLineSocket.h"

#include <QDateTime>

namespace velmora {

namespace {

// Composes message i into mail.
using ComposeAt = std::function<MailResult(size_t, ComposedMail&)>;

class ReportingOutbox : public SmtpOutbox {
public:
    ReportingOutbox(size_t count, const ComposeAt& compose, ProgressSink& progress, SendingProgress& sending,
                    const AcceptedCallback& onAccepted)
        : count_(count), compose_(compose), progress_(progress), sending_(sending), onAccepted_(onAccepted)
    {
    }

    bool hasNext() const override
    {
        if (next_ >= count_ || stopped_)
            return false;
        // Cancel is not looked at before the first message; once seen it sticks, which is why
        // cancelled_ is mutable in this const method.
        if (next_ > 0 && progress_.CancelRequested())
            cancelled_ = true;
        return !cancelled_;
    }

    // next_ advances when a message is taken, so messageSent reports next_ - 1, the message taken
    // last.
    MailResult takeNext(ComposedMail& mail) override { return compose_(next_++, mail); }

    void messageSent() override
    {
        // A false answer still counts this message as sent in the progress; hasNext then ends the
        // queue before the next one.
        if (!onAccepted_(next_ - 1))
            stopped_ = true;
        sending_.MessageSent(static_cast<qint64>(next_) - 1);
    }

    [[nodiscard]] bool Cancelled() const { return cancelled_; }
    [[nodiscard]] bool Stopped() const { return stopped_; }

private:
    size_t count_;
    // compose_ and onAccepted_ are references: the callers' objects must outlive the outbox, as
    // they do in RunOutbox.
    const ComposeAt& compose_;
    ProgressSink& progress_;
    SendingProgress& sending_;
    const AcceptedCallback& onAccepted_;
    size_t next_ = 0;
    mutable bool cancelled_ = false;
    bool stopped_ = false;
};

std::optional<SmtpRunOutcome> RunOutbox(size_t count, const ComposeAt& compose, const RSMTPHost& route,
                                        ProgressSink& progress, const SmtpRouteOptions& options,
                                        const AcceptedCallback& onAccepted)
{
    if (count == 0 || route.Host.trimmed().isEmpty() || route.Port > 65535)
        return std::nullopt;
    MailRunGuard guard;
    if (!guard.acquired())
        return std::nullopt;
    SmtpRunOutcome outcome;
    SendingProgress sending(progress, static_cast<qint64>(count));
    TcpLineSocket socket;
    ReportingOutbox outbox(count, compose, progress, sending, onAccepted);
    SmtpSession session(socket, SmtpSessionSettingsFor(route, options), outbox);
    outcome.result = MailRun(options.timeouts).run(session);
    outcome.cancelled = outbox.Cancelled();
    outcome.stopped = outbox.Stopped();
    return outcome;
}

} // namespace

std::optional<SmtpRunOutcome> SendRepliesBySmtp(const TMailUnitList& list, const RSMTPHost& route,
                                                ProgressSink& progress, const SmtpRouteOptions& options,
                                                const AcceptedCallback& onAccepted)
{
    const ComposeAt compose = [&](size_t i, ComposedMail& mail) {
        // The date is taken per message, when that message is composed.
        return MimeWriter::Compose(*list.at(i), route.MailAgent, QDateTime::currentDateTime(), mail);
    };
    return RunOutbox(list.size(), compose, route, progress, options, onAccepted);
}

std::optional<SmtpRunOutcome> SendEachBySmtp(size_t count, const MailUnitSource& source, const RSMTPHost& route,
                                             ProgressSink& progress, const SmtpRouteOptions& options,
                                             const AcceptedCallback& onAccepted)
{
    const ComposeAt compose = [&](size_t i, ComposedMail& mail) {
        // The unit lives only while its message is composed.
        const std::unique_ptr<TMailUnit> unit = source(i);
        return MimeWriter::Compose(*unit, route.MailAgent, QDateTime::currentDateTime(), mail);
    };
    return RunOutbox(count, compose, route, progress, options, onAccepted);
}

} // namespace velmora
