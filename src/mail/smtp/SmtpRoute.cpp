#include "mail/smtp/SmtpRoute.h"

#include "mail/transport/MailRun.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/progress/SendingProgress.h"
#include "mail/transport/TcpLineSocket.h"
#include "shell/foundation/PasswordVault.h"
#include <QHostInfo>

namespace velmora {

namespace {

// Builds each unit's message when its turn comes and moves the progress bar after each one.
class UnitOutbox : public SmtpOutbox {
public:
    UnitOutbox(const TMailUnitList& list, QString mailAgent, SendingProgress& progress)
        : list_(list), mailAgent_(std::move(mailAgent)), progress_(progress) {}

    bool hasNext() const override { return next_ < list_.size(); }

    MailResult takeNext(ComposedMail& mail) override
    {
        return MimeWriter::Compose(*list_.at(next_++), mailAgent_, QDateTime::currentDateTime(), mail);
    }

    void messageSent() override
    {
        progress_.MessageSent(static_cast<qint64>(next_) - 1);
    }

private:
    const TMailUnitList& list_;
    QString mailAgent_;
    SendingProgress& progress_;
    size_t next_ = 0;
};

} // namespace

SmtpSessionSettings SmtpSessionSettingsFor(const RSMTPHost& route, const SmtpRouteOptions& options)
{
    SmtpSessionSettings s;
    s.connection.host = route.Host.trimmed();
    s.connection.port = static_cast<quint16>(route.Port <= 0 ? 25 : qMin(route.Port, 65535));
    s.connection.security = TransportSecurityFromText(route.Security);
    s.connection.extraCaCertificates = options.extraCaCertificates;
    s.user = route.Login;
    s.password = UnprotectPassword(route.Password);
    s.localHostName = options.localHostName.isEmpty() ? QHostInfo::localHostName() : options.localHostName;
    return s;
}

bool SendSmtpMail(const TMailUnitList& list, const RSMTPHost& route, ProgressSink& progress, const SmtpRouteOptions& options)
{
    if (list.empty() || route.Host.trimmed().isEmpty())
        return false;
    MailRunGuard guard;
    if (!guard.acquired())
        return false;
    if (route.Port > 65535)
        throw MailError(MailResult{MailErrorKind::RefusedInput,
                                   QStringLiteral("The port %1 of the outgoing server is not valid.").arg(route.Port), {}});

    MailResult result;
    {
        SendingProgress sending(progress, static_cast<qint64>(list.size()));
        TcpLineSocket socket;
        UnitOutbox outbox(list, route.MailAgent, sending);
        SmtpSession session(socket, SmtpSessionSettingsFor(route, options), outbox);
        result = MailRun(options.timeouts).run(session);
    }
    if (!result.ok())
        throw MailError(result);
    return true;
}

} // namespace velmora
