/*
 * Maps mail units to stored records and back, field by field. For a received unit, the unit's From
 * fields become the record's Email and Name, and its Recipient fields become SenderAddress and
 * SenderName. For a reply, the unit takes the reply's addresses, and Format and the presence of an
 * attachment choose the content type and body. HTML bodies are read from the stored page through
 * HtmlPageText.
 */
#include "mail/message/MailConversions.h"

#include "mail/message/StoredFiles.h"

namespace velmora {

RMailUnitIn MailUnitToSubmission(const TMailUnit& unit)
{
    RMailUnitIn rec;
    rec.Id = unit.MessageId;
    rec.Email = unit.FromAddress;
    rec.Name = unit.FromName;
    rec.SenderAddress = unit.RecipientAddress;
    rec.SenderName = unit.RecipientName;
    rec.Subject = unit.Subject;
    rec.Date = unit.Date;
    // Every new submission starts as not replied, whatever the unit holds.
    rec.Replied = QStringLiteral("no");
    rec.Body = unit.Body;
    return rec;
}

QString HtmlPageText(const QString& path)
{
    QString text;
    // The result depends only on whether the read succeeds: on failure, whatever text holds is
    // discarded and an empty string is returned.
    return ReadStoredPage(path, text) ? text : QString();
}

std::unique_ptr<TMailUnit> MailUnitFromReply(const RMailUnitOut& reply)
{
    auto unit = std::make_unique<TMailUnit>();
    unit->MessageId = reply.SubmissionId;
    unit->FromAddress = reply.SenderEmail;
    unit->FromName = reply.SenderName;
    unit->RecipientAddress = reply.RecipientEmail;
    unit->RecipientName = reply.RecipientName;
    unit->Subject = reply.Subject;
    unit->AttachmentPath = reply.Attachment;
    unit->HtmlPagePath = reply.HtmlPage;
    unit->ServerSenderEmail = reply.ServerSenderEmail;

    // The match is exact and case-sensitive, so a Format of "Text" or "text " takes the HTML
    // branch.
    const bool plainText = reply.Format == QLatin1String("text");
    const bool attached = !reply.Attachment.isEmpty();
    if (plainText) {
        unit->ContentType = attached ? QStringLiteral("multipart/alternative") : QStringLiteral("text/plain");
        unit->Body = reply.Text;
    } else {
        unit->ContentType = attached ? QStringLiteral("multipart/mixed") : QStringLiteral("text/html");
        unit->Body = HtmlPageText(reply.HtmlPage);
    }
    return unit;
}

} // namespace velmora
