/*
 * Checks one outgoing reply and returns the message of the first failing check, so a reply with
 * several faults reports only the earliest, in the order recipient, sender, HTML page, attachment.
 * Readability is cached in the ReplyPreflight object under the path as the reply stores it.
 */
#include "composer/ReplyPreflight.h"

#include "mail/message/MailAddressList.h"
#include "mail/message/StoredFiles.h"

#include <QFile>

namespace velmora {

bool ReplyPreflight::Readable(const QString& path)
{
    const auto known = readable_.constFind(path);
    if (known != readable_.constEnd())
        return known.value();
    // The file the sender will read (ResolveStoredPath), opened once.
    const QString found = ResolveStoredPath(path);
    QFile file(found);
    // An empty resolved path counts as unreadable without any open. The result, failure included,
    // is cached under the unresolved path.
    const bool ok = !found.isEmpty() && file.open(QIODevice::ReadOnly);
    readable_.insert(path, ok);
    return ok;
}

QString ReplyPreflight::Refusal(const RMailUnitOut& reply)
{
    QList<MailAddress> recipients;
    QString reason;
    if (!MailAddressList::Parse(reply.RecipientEmail, recipients, reason))
        return QStringLiteral("The recipient address \"%1\" is not valid.").arg(reply.RecipientEmail);
    if (recipients.size() != 1)
        return QStringLiteral("The recipient \"%1\" is not exactly one e-mail address.").arg(reply.RecipientEmail);
    if (!MailAddressList::IsValidAddress(reply.SenderEmail.trimmed()))
        return QStringLiteral("The sender address \"%1\" is not valid.").arg(reply.SenderEmail);
    // Any format other than exactly "text" needs its HTML page.
    if (reply.Format != QLatin1String("text") && !Readable(reply.HtmlPage))
        return QStringLiteral("The HTML page \"%1\" cannot be read.").arg(reply.HtmlPage);
    if (!reply.Attachment.isEmpty() && !Readable(reply.Attachment))
        return QStringLiteral("The attachment \"%1\" cannot be read.").arg(reply.Attachment);
    return {};
}

} // namespace velmora
