/*
 * Runs one SMTP session over a fresh TCP socket, with ReportingOutbox between the session and the
 * caller's message source. The outbox builds each message on demand, at most one ahead. It reports
 * every accepted message to onAccepted and to the progress bar, and it turns a Cancel or a false
 * from onAccepted into the end of the message list. The run's counts are read from the outbox
 * after the session ends.
 */
#include "mail/smtp/SmtpRun.h"

#include "mail/progress/SendingProgress.h"
#include "mail/smtp/SmtpOutbox.h"
#include "mail/transport/MailRun.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/transport/TcpLineSocket.h"

namespace velmora {

namespace {

// Hands the session one message at a time, reports each accepted one and moves the progress bar.
class ReportingOutbox : public SmtpOutbox {
public:
    ReportingOutbox(size_t count, const SmtpMessageSource& source, ProgressSink& progress, SendingProgress& sending,
                    const SmtpAcceptedCallback& onAccepted)
        : count_(count), source_(source), progress_(progress), sending_(sending), onAccepted_(onAccepted)
    {
    }

    bool hasNext() const override
    {
        if (next_ >= count_ || stopped_)
            return false;
        // Cancel is checked only after the first message, and once seen it sticks.
        if (next_ > 0 && progress_.CancelRequested())
            cancelled_ = true;
        return !cancelled_;
    }

    MailResult takeNext(ComposedMail& mail) override
    {
        // With nothing built ahead, message next_ is built now; otherwise the prepared message and
        // its result are handed over and the slot is reset.
        if (!prepared_)
            return source_(next_++, mail);
        prepared_ = false;
        ++next_;
        mail = std::move(preparedMail_);
        preparedMail_ = ComposedMail{};
        return preparedResult_;
    }

    // At most one message ahead, so memory holds two messages at any time.
    void prepareNext() override
    {
        if (prepared_ || next_ >= count_ || stopped_)
            return;
        preparedResult_ = source_(next_, preparedMail_);
        prepared_ = true;
    }

    void messageSent() override
    {
        ++accepted_;
        // takeNext has already moved next_ on, so next_ - 1 is the accepted message: after message
        // 2 of 4 the bar shows 50.
        if (onAccepted_ && !onAccepted_(next_ - 1))
            stopped_ = true;
        sending_.MessageSent(static_cast<qint64>(next_) - 1);
    }

    [[nodiscard]] size_t Accepted() const { return accepted_; }
    [[nodiscard]] bool Cancelled() const { return cancelled_; }
    [[nodiscard]] bool Stopped() const { return stopped_; }

private:
    size_t count_;
    const SmtpMessageSource& source_;
    ProgressSink& progress_;
    SendingProgress& sending_;
    const SmtpAcceptedCallback& onAccepted_;
    size_t next_ = 0; // the index the next takeNext hands out
    size_t accepted_ = 0;
    bool prepared_ = false; // message next_ is already built
    ComposedMail preparedMail_;
    MailResult preparedResult_;
    mutable bool cancelled_ = false;
    bool stopped_ = false;
};

} // namespace

std::optional<SmtpRunOutcome> RunSmtp(const SmtpSessionSettings& settings, size_t count, const SmtpMessageSource& source,
                                      ProgressSink& progress, const SmtpAcceptedCallback& onAccepted,
                                      const MailTimeouts& timeouts)
{
    if (count == 0 || settings.connection.host.trimmed().isEmpty())
        return std::nullopt;
    MailRunGuard guard;
    if (!guard.acquired())
        return std::nullopt;
    SmtpRunOutcome outcome;
    // SendingProgress is made after the guard and destroyed after the session and socket, so the
    // window only shows for a run that goes ahead and closes once the session is over.
    SendingProgress sending(progress, static_cast<qint64>(count));
    TcpLineSocket socket;
    ReportingOutbox outbox(count, source, progress, sending, onAccepted);
    SmtpSession session(socket, settings, outbox);
    outcome.result = MailRun(timeouts).run(session);
    outcome.accepted = outbox.Accepted();
    outcome.cancelled = outbox.Cancelled();
    outcome.stopped = outbox.Stopped();
    return outcome;
}

} // namespace velmora
