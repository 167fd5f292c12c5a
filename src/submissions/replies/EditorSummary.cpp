/*
 * Each summary is a run of "label value" lines joined through Line, which ends every line with CR
 * LF and writes "n/a" for an empty value.
 */
#include "submissions/replies/EditorSummary.h"

namespace velmora {

namespace {

QString Line(const char* label, const QString& value)
{
    return QLatin1String(label) + (value.isEmpty() ? QStringLiteral("n/a") : value) + QLatin1String("\r\n");
}

bool IsHtml(const QString& format)
{
    // The comparison is exact: only lower-case "html" counts as HTML.
    return format == QLatin1String("html");
}

} // namespace

QString TemplateSummary(const RReplyUnit& r)
{
    QString text = Line("Title of reply template : ", r.Name) + Line("Subject : ", r.Subject)
                   + Line("Sender e-mail : ", r.SenderEmail) + Line("Sender name : ", r.SenderName)
                   + QLatin1String("Message type : ") + r.Format + QLatin1String("\r\n")
                   + Line("Attachment : ", r.Attachment);
    if (IsHtml(r.Format))
        text += Line("HTML page : ", r.HtmlPage);
    return text;
}

QString ReplySummary(const RMailUnitOut& r)
{
    QString text = Line("Message type : ", r.Format) + Line("Subject : ", r.Subject)
                   + Line("Sender e-mail : ", r.SenderEmail) + Line("Sender name : ", r.SenderName);
    // Unlike the template summary, which writes "Attachment : n/a", a reply with no attachment has
    // no attachment line at all.
    if (!r.Attachment.isEmpty())
        text += Line("Attachment : ", r.Attachment);
    if (IsHtml(r.Format))
        text += Line("HTML page : ", r.HtmlPage);
    return text + Line("Receiver name : ", r.RecipientName) + Line("Receiver e-mail : ", r.RecipientEmail);
}

} // namespace velmora
