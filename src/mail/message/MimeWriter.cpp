/*
 * Builds the wire form and envelope of one outgoing message from a TMailUnit. Compose validates
 * the recipients and the sender, then builds the body: plain text, an HTML page as
 * multipart/alternative, or text plus an attachment as multipart/mixed. Only then does it create
 * the GMime message, set From, To, Subject, X-Mailer, Date and a fresh Message-ID, and write it
 * with CR LF. Files are read before the message exists, so an unreadable file or a bad address
 * returns RefusedInput with out untouched. Each part built is held by a GPtr that drops its
 * reference when the adding statement ends.
 */
#include "mail/message/MimeWriter.h"

#include "mail/message/HtmlText.h"
#include "mail/message/MailAddressList.h"
#include "mail/message/MimeGlib.h"
#include "mail/message/StoredFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace velmora {

namespace {

const char* const kPreamble = "This is a multi-part message in MIME format";

bool ReadFileBytes(const QString& stored, QByteArray& bytes)
{
    const QString path = ResolveStoredPath(stored);
    QFile file(path);
    // Short-circuiting means an empty resolved path is never opened.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

QString FileProblem(const QString& path)
{
    return QStringLiteral("The file \"%1\" cannot be opened.").arg(path.trimmed());
}

MailResult Refused(const QString& text)
{
    // RefusedInput marks a problem with the unit's own data; the third field is left empty.
    return MailResult{MailErrorKind::RefusedInput, text, QString()};
}

// A text part holding UTF-8 text; the transfer encoding is the best for 7-bit transport
// (7bit for plain ASCII, quoted-printable or base64 otherwise).
GPtr<GMimeObject> TextPart(const char* subtype, const QString& text)
{
    GMimePart* part = g_mime_part_new_with_type("text", subtype);
    // The part is wrapped at once, so its reference is dropped with owner when the caller lets the
    // result go.
    GPtr<GMimeObject> owner(GMIME_OBJECT(part));
    g_mime_object_set_content_type_parameter(owner.get(), "charset", "utf-8");
    const QByteArray utf8 = text.toUtf8();
    SetPartContent(part, utf8);
    // Chosen after the content is set, because GMime inspects the bytes. Pure ASCII stays 7bit;
    // other text gets quoted-printable or base64.
    g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return owner;
}

GPtr<GMimeObject> AttachmentPart(const QString& path, const QByteArray& bytes)
{
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    GPtr<GMimeObject> owner(GMIME_OBJECT(part));
    SetPartContent(part, bytes);
    // Attachments are always base64, whatever their bytes.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(owner.get(), "attachment");
    // Only the file name is sent, without its folders: "/home/u/report.pdf" goes out as
    // "report.pdf".
    const QString name = MailAddressList::HeaderSafe(QFileInfo(path.trimmed()).fileName());
    g_mime_part_set_filename(part, name.toUtf8().constData());
    return owner;
}

void AddAddresses(GMimeMessage* message, GMimeAddressType type, const QList<MailAddress>& list)
{
    // The list belongs to the message. Each new mailbox is added to it, and then the local
    // reference is dropped at the end of the loop pass.
    InternetAddressList* target = g_mime_message_get_addresses(message, type); // borrowed
    for (const MailAddress& a : list) {
        const QByteArray name = MailAddressList::HeaderSafe(a.name).toUtf8();
        GPtr<InternetAddress> box(internet_address_mailbox_new(name.constData(), a.address.toUtf8().constData()));
        internet_address_list_add(target, box.get());
    }
}

void SetHeaders(GMimeMessage* message, const TMailUnit& unit, const QString& mailAgent, const QDateTime& sendTime)
{
    const QByteArray subject = MailAddressList::HeaderSafe(unit.Subject).toUtf8();
    // The charset "utf-8" tells GMime how to encode non-ASCII subjects.
    g_mime_message_set_subject(message, subject.constData(), "utf-8");
    const QByteArray agent = MailAddressList::HeaderSafe(mailAgent).toUtf8();
    // The X-Mailer header is written only when the agent text is non-empty after HeaderSafe.
    if (!agent.isEmpty())
        g_mime_object_set_header(GMIME_OBJECT(message), "X-Mailer", agent.constData(), "utf-8");
    // The send time is passed as whole Unix seconds in the local zone, so milliseconds are
    // dropped. Our reference to the date is released once the message has been given it.
    GDateTime* date = g_date_time_new_from_unix_local(sendTime.toSecsSinceEpoch());
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
}

// A new Message-ID (RFC 5322 section 3.6.4) whose right part is the sender's domain, which
// IsValidAddress has checked; the left part is random.
void SetMessageId(GMimeMessage* message, const QString& senderAddress)
{
    const QString domain = senderAddress.mid(senderAddress.lastIndexOf(QLatin1Char('@')) + 1);
    // The left part is the current milliseconds and two 64-bit random numbers, each in base 36,
    // joined by dots.
    const QByteArray left = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '.'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const QByteArray id = left + '@' + domain.toUtf8();
    g_mime_message_set_message_id(message, id.constData());
}

// An HTML page as multipart/alternative: its readable text first, the page itself last (the form
// a mail program prefers when it can show it). Text-only readers and spam filters get the text.
GPtr<GMimeObject> HtmlAlternative(const QString& page)
{
    GPtr<GMimeMultipart> alternative(g_mime_multipart_new_with_subtype("alternative"));
    // The plain part is added first and the HTML part last; readers treat the last alternative as
    // the preferred one.
    g_mime_multipart_add(alternative.get(), TextPart("plain", HtmlToPlainText(page)).get());
    g_mime_multipart_add(alternative.get(), TextPart("html", page).get());
    // release() hands the multipart's reference to the returned GPtr without a second count.
    return GPtr<GMimeObject>(GMIME_OBJECT(alternative.release()));
}

// The body by content type: the page file for "text/html" (as text and page, see HtmlAlternative),
// the text plus the attachment file as multipart/mixed for the two multipart types (the text as
// HtmlAlternative when the unit names an HTML page), the text alone otherwise.
MailResult BuildBody(const TMailUnit& unit, GPtr<GMimeObject>& body)
{
    // Trimmed and lower-cased, so " Text/HTML " matches "text/html".
    const QString type = unit.ContentType.trimmed().toLower();
    const bool multipart = type == QLatin1String("multipart/alternative") || type == QLatin1String("multipart/mixed");
    if (type == QLatin1String("text/html")) {
        QString page;
        if (!ReadStoredPage(unit.HtmlPagePath, page))
            return Refused(FileProblem(unit.HtmlPagePath));
        body = HtmlAlternative(page);
        g_mime_multipart_set_prologue(GMIME_MULTIPART(body.get()), kPreamble);
    } else if (multipart && !unit.AttachmentPath.trimmed().isEmpty()) {
        QByteArray bytes;
        if (!ReadFileBytes(unit.AttachmentPath, bytes))
            return Refused(FileProblem(unit.AttachmentPath));
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_set_prologue(mixed.get(), kPreamble);
        const bool htmlPage = !unit.HtmlPagePath.trimmed().isEmpty();
        // When an HTML page path is named, Body itself is the page given to HtmlAlternative; the
        // page file is not read in this branch.
        g_mime_multipart_add(mixed.get(), (htmlPage ? HtmlAlternative(unit.Body) : TextPart("plain", unit.Body)).get());
        g_mime_multipart_add(mixed.get(), AttachmentPart(unit.AttachmentPath, bytes).get());
        body.reset(GMIME_OBJECT(mixed.release()));
    } else {
        // Any other type, including an empty one, sends an empty text/plain part; for example,
        // "text/csv" drops Body.
        const bool knownText = type == QLatin1String("text/plain") || multipart;
        body = TextPart("plain", knownText ? unit.Body : QString());
    }
    return MailResult{};
}

} // namespace

MailResult MimeWriter::Compose(const TMailUnit& unit, const QString& mailAgent, const QDateTime& sendTime, ComposedMail& out)
{
    EnsureGMimeReady();
    QList<MailAddress> to;
    QList<MailAddress> from;
    QString reason;
    // Recipients are checked first, and the parser's reason gets a "Recipient:" prefix.
    if (!MailAddressList::Parse(unit.RecipientAddress, to, reason))
        return Refused(QStringLiteral("Recipient: %1").arg(reason));
    if (!MailAddressList::IsValidAddress(unit.FromAddress.trimmed()))
        return Refused(QStringLiteral("Sender: \"%1\" is not a valid e-mail address.").arg(MailAddressList::HeaderSafe(unit.FromAddress)));
    // The trimmed address is used from here on; FromName is kept as given.
    from.append(MailAddress{unit.FromName, unit.FromAddress.trimmed()});

    GPtr<GMimeObject> body;
    const MailResult built = BuildBody(unit, body);
    if (!built.ok())
        return built;

    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    AddAddresses(message.get(), GMIME_ADDRESS_TYPE_FROM, from);
    AddAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, to);
    SetHeaders(message.get(), unit, mailAgent, sendTime);
    SetMessageId(message.get(), from.first().address);
    // The body is built before the message so that a file failure leaves nothing half made.
    g_mime_message_set_mime_part(message.get(), body.get());

    // out is filled only on success. The envelope sender equals the From address, and the
    // recipients are bare addresses without names.
    out.sender = from.first().address;
    out.recipients.clear();
    for (const MailAddress& a : to)
        out.recipients.append(a.address);
    out.wire = WriteWithCrLf(GMIME_OBJECT(message.get()));
    return MailResult{};
}

} // namespace velmora
