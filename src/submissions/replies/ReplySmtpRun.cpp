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

class ReportingOutbox : public SmtpOutbox {
public:
    ReportingOutbox(const TMailUnitList& list, QString mailAgent, ProgressSink& progress, SendingProgress& sending,
                    const std::function<void(size_t)>& onAccepted)
        : list_(list), mailAgent_(std::move(mailAgent)), progress_(progress), sending_(sending), onAccepted_(onAccepted)
    {
    }

    bool hasNext() const override
    {
        if (next_ >= list_.size())
            return false;
        if (next_ > 0 && progress_.CancelRequested())
            cancelled_ = true;
        return !cancelled_;
    }

    MailResult takeNext(ComposedMail& mail) override
    {
        return MimeWriter::Compose(*list_.at(next_++), mailAgent_, QDateTime::currentDateTime(), mail);
    }

    void messageSent() override
    {
        onAccepted_(next_ - 1);
        sending_.MessageSent(static_cast<qint64>(next_) - 1);
    }

    [[nodiscard]] bool Cancelled() const { return cancelled_; }

private:
    const TMailUnitList& list_;
    QString mailAgent_;
    ProgressSink& progress_;
    SendingProgress& sending_;
    const std::function<void(size_t)>& onAccepted_;
    size_t next_ = 0;
    mutable bool cancelled_ = false;
};

} // namespace

std::optional<ReplySmtpOutcome> SendRepliesBySmtp(const TMailUnitList& list, const RSMTPHost& route,
                                                  ProgressSink& progress, const SmtpRouteOptions& options,
                                                  const std::function<void(size_t)>& onAccepted)
{
    if (list.empty() || route.Host.trimmed().isEmpty() || route.Port > 65535)
        return std::nullopt;
    MailRunGuard guard;
    if (!guard.acquired())
        return std::nullopt;
    ReplySmtpOutcome outcome;
    SendingProgress sending(progress, static_cast<qint64>(list.size()));
    TcpLineSocket socket;
    ReportingOutbox outbox(list, route.MailAgent, progress, sending, onAccepted);
    SmtpSession session(socket, SmtpSessionSettingsFor(route, options), outbox);
    outcome.result = MailRun(options.timeouts).run(session);
    outcome.cancelled = outbox.Cancelled();
    return outcome;
}

} // namespace velmora
