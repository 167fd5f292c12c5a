/*
 * Answers one form request from start to finish, reading the configuration again on every call. It
 * applies the refusals that need no body, reads exactly CONTENT_LENGTH bytes and parses the
 * submission. Only then does it prepare the spool and count the request against the per-address
 * hourly limit. A mail is written to the spool before it is sent, so one the server does not take
 * stays on disk, and FlushSpool later sends such mail with the same configuration and sender. The
 * administrator's messages go to the log sink; the visitor only ever gets a rendered Answer.
 */
#include "formmail/FormMailHandler.h"

#include "formmail/FormMailSend.h"
#include "formmail/RateLimit.h"

#include <QDateTime>
#include <QDir>

namespace velmora::formmail {

namespace {

const QString kNotSetUp = QStringLiteral("The form handler is not set up correctly; nothing was sent.");

// The warning is logged even when loading succeeds, the reason only on failure; callers turn false
// into the generic not-set-up answer, so configuration details never reach the visitor.
bool Configure(const QString& path, FormMailConfig& config, const LogSink& log)
{
    QString reason;
    QString warning;
    const bool ok = LoadConfig(path, config, reason, warning);
    if (!warning.isEmpty())
        log(QStringLiteral("warning: ") + warning);
    if (!ok)
        log(reason);
    return ok;
}

MailSender SenderFor(const FormMailConfig& config, const HandlerParts& parts)
{
    if (parts.send)
        return parts.send;
    // The lambda holds config by reference, so the sender must not outlive the configuration; both
    // callers keep it alive through the whole send or flush.
    return [&config](const ComposedMail& mail) { return SendFormMail(config, mail); };
}

// Keeps the mail in the spool and sends it; when the server is away it stays there for the next
// request or flush. False only when the mail could neither be kept nor sent.
bool Deliver(const Spool& spool, const ComposedMail& mail, const MailSender& send, const LogSink& log)
{
    QString reason;
    std::unique_ptr<SpoolEntry> entry = spool.add(mail, reason);
    // When the spool cannot take the mail, it is still sent once directly; only a failure here
    // loses the form, and only this path returns false.
    if (!entry) {
        log(reason);
        const MailResult direct = send(mail);
        if (!direct.ok())
            log(QStringLiteral("the form could not be sent: %1 %2").arg(direct.text, direct.serverReply));
        return direct.ok();
    }
    const MailResult sent = send(mail);
    // A failed send is still success for the visitor, because the file stays in the spool; its
    // lock is released when entry is destroyed on return, so a later flush can send it.
    if (!sent.ok()) {
        log(QStringLiteral("the form waits in %1: %2 %3").arg(entry->path(), sent.text, sent.serverReply).trimmed());
        return true;
    }
    if (!entry->remove(reason))
        log(reason);
    // Closing the entry first means its descriptor is not held while older waiting mail, left by
    // earlier failures, is sent.
    entry.reset();
    const FlushResult flushed = spool.flush(send);
    if (!flushed.error.isEmpty())
        log(flushed.error);
    return true;
}

QByteArray Answered(const Answer& answer, const CgiRequest& request)
{
    return RenderAnswer(answer, WantsJson(request.accept));
}

} // namespace

QString RateFile(const QString& spoolFolder)
{
    return QDir(spoolFolder).filePath(QStringLiteral("ratelimit"));
}

QByteArray HandleRequest(const QString& configPath, const CgiRequest& request, const HandlerParts& parts)
{
    FormMailConfig config;
    if (!Configure(configPath, config, parts.log))
        return Answered(Refusal(500, kNotSetUp), request);
    qint64 length = 0;
    if (const auto refused = RefuseBeforeReading(request, config, length))
        return Answered(*refused, request);
    const QByteArray body = length > 0 ? parts.readBody(length) : QByteArray();
    // A body shorter than announced is refused; for example, CONTENT_LENGTH 100 with only 60 bytes
    // read gives 400.
    if (body.size() != length)
        return Answered(Refusal(400, QStringLiteral("The form arrived incomplete.")), request);
    Submission submission;
    if (const auto refused = ReadSubmission(request, body, config, submission))
        return Answered(*refused, request);

    const Spool spool(config.spool);
    QString reason;
    if (!spool.prepare(reason)) {
        parts.log(reason);
        return Answered(Refusal(500, kNotSetUp), request);
    }
    const qint64 now = parts.now ? parts.now() : QDateTime::currentSecsSinceEpoch();
    // Counted before the honeypot check, so filled-in traps also use up the address's hourly
    // allowance.
    switch (CountSubmission(RateFile(config.spool), ClientKey(request.remoteAddr), config.perAddressPerHour, now, reason)) {
    case RateVerdict::Refused:
        return Answered(Refusal(429, QStringLiteral("Too many forms were sent from your address. Please try again later.")), request);
    case RateVerdict::Failed:
        parts.log(reason);
        return Answered(Refusal(500, kNotSetUp), request);
    case RateVerdict::Allowed:
        break;
    }
    // A trapped submission gets the same answer as a real one, but no mail is composed or spooled.
    if (submission.honeypot)
        return Answered(submission.answer, request);

    ComposedMail mail;
    const MailResult composed = ComposeFormMail(submission.mail, mail);
    if (!composed.ok()) {
        parts.log(composed.text);
        return Answered(Refusal(500, kNotSetUp), request);
    }
    if (!Deliver(spool, mail, SenderFor(config, parts), parts.log))
        return Answered(Refusal(500, QStringLiteral("The form could not be sent. Please try again later.")), request);
    return Answered(submission.answer, request);
}

int FlushSpool(const QString& configPath, const HandlerParts& parts)
{
    FormMailConfig config;
    if (!Configure(configPath, config, parts.log))
        return 2;
    const Spool spool(config.spool);
    QString reason;
    if (!spool.prepare(reason)) {
        parts.log(reason);
        return 2;
    }
    const FlushResult result = spool.flush(SenderFor(config, parts));
    if (!result.error.isEmpty())
        parts.log(result.error);
    parts.log(QStringLiteral("%1 sent, %2 waiting").arg(result.sent).arg(result.left));
    // Mail locked by another process counts as left, just like mail that failed or could not be
    // read, so either gives 1.
    return result.left == 0 ? 0 : 1;
}

} // namespace velmora::formmail
