/*
 * Delivers one composed mail: through the local sendmail program when a path is configured,
 * otherwise through a single SMTP session. The SMTP route feeds the mail through a source callback
 * and judges success by the server's accepted count. The sendmail route pipes the message to the
 * child's standard input and judges success by its exit code.
 */
#include "formmail/FormMailSend.h"

#include "mail/progress/QuietProgress.h"
#include "mail/smtp/SmtpRun.h"

#include <QFile>
#include <QHostInfo>
#include <QProcess>

namespace velmora::formmail {

namespace {

MailResult SendSmtp(const SmtpSettings& smtp, const ComposedMail& mail)
{
    SmtpSessionSettings settings;
    settings.connection.host = smtp.host;
    settings.connection.port = quint16(smtp.port);
    settings.connection.security = smtp.security;
    if (!smtp.caFile.isEmpty())
        settings.connection.extraCaCertificates = QSslCertificate::fromPath(smtp.caFile);
    settings.user = smtp.login;
    settings.password = smtp.password;
    settings.localHostName = QHostInfo::localHostName();
    MailTimeouts timeouts;
    timeouts.connect = std::chrono::seconds(15);
    QuietProgress progress;
    // RunSmtp is asked for one mail; the source copies the composed mail into whatever slot it is
    // asked to fill.
    const auto source = [&mail](size_t, ComposedMail& next) {
        next = mail;
        return MailResult{};
    };
    const std::optional<SmtpRunOutcome> outcome = RunSmtp(settings, 1, source, progress, {}, timeouts);
    if (!outcome)
        return MailResult{MailErrorKind::Network, QStringLiteral("no SMTP server is configured"), {}};
    // The server's acceptance is what counts: a connection lost after it (during QUIT) sent the mail.
    if (outcome->accepted == 1)
        return MailResult{};
    // A run reported as ok that still has no accepted mail becomes a protocol error, so it is
    // never taken as sent.
    if (outcome->result.ok())
        return MailResult{MailErrorKind::Protocol, QStringLiteral("the SMTP server did not take the form"), {}};
    return outcome->result;
}

MailResult SendWithSendmail(const QString& path, const ComposedMail& mail)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(SendmailArguments(mail));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return MailResult{MailErrorKind::Network, QStringLiteral("%1 could not be started").arg(path), {}};
    QByteArray text = mail.wire;
    // Line ends go from CRLF to LF before the message is piped to the program.
    text.replace("\r\n", "\n");
    process.write(text);
    process.closeWriteChannel();
    // The program gets up to two minutes; on timeout it is killed and waited for up to five more
    // seconds.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return MailResult{MailErrorKind::Timeout, QStringLiteral("%1 did not finish").arg(path), {}};
    }
    // A crash or a nonzero exit becomes a protocol error, with the merged stdout and stderr as the
    // server reply.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return MailResult{MailErrorKind::Protocol,
                          QStringLiteral("%1 ended with %2").arg(path).arg(process.exitCode()),
                          QString::fromUtf8(process.readAll()).trimmed()};
    return MailResult{};
}

} // namespace

QStringList SendmailArguments(const ComposedMail& mail)
{
    // -oi keeps a line holding only a dot from ending the message, -f sets the envelope sender,
    // and -- stops a recipient that starts with a dash from being read as an option.
    QStringList args{QStringLiteral("-oi"), QStringLiteral("-f"), mail.sender, QStringLiteral("--")};
    args.append(mail.recipients);
    return args;
}

MailResult SendFormMail(const FormMailConfig& config, const ComposedMail& mail)
{
    if (!config.sendmailPath.isEmpty())
        return SendWithSendmail(config.sendmailPath, mail);
    return SendSmtp(config.smtp, mail);
}

} // namespace velmora::formmail
