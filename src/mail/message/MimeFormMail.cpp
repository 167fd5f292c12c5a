/*
 * Builds one outgoing plain-text form mail with GMime. ComposeFormMail checks the sender, each
 * recipient and an optional Reply-To with MailAddressList before building anything, so a refusal
 * returns RefusedInput and leaves out untouched. It then fills the address lists, a header-safe
 * subject, the date and a new Message-Id. Finally it attaches one UTF-8 text/plain part and writes
 * the message with CR LF line ends into out.wire. GPtr holds the GMime objects this code creates,
 * while the message's address lists are only borrowed.
 */
#include "mail/message/MimeFormMail.h"

#include "mail/message/MailAddressList.h"
#include "mail/message/MimeGlib.h"

#include <QRandomGenerator>

namespace velmora {

namespace {

MailResult Refused(const QString& text)
{
    return MailResult{MailErrorKind::RefusedInput, text, QString()};
}

void AddAddress(GMimeMessage* message, GMimeAddressType type, const QString& address)
{
    InternetAddressList* target = g_mime_message_get_addresses(message, type); // borrowed
    // The mailbox is added with no display name, and GPtr drops this function's own reference when
    // it goes out of scope.
    GPtr<InternetAddress> box(internet_address_mailbox_new(nullptr, address.toUtf8().constData()));
    internet_address_list_add(target, box.get());
}

QByteArray NewMessageId(const QString& sender)
{
    // The domain is the text after the last '@'. The sender has already passed IsValidAddress, so
    // an '@' is present.
    const QString domain = sender.mid(sender.lastIndexOf(QLatin1Char('@')) + 1);
    // The local part is three base-36 numbers joined by dots: the current time in milliseconds and
    // two 64-bit random values.
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '.'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '@' + domain.toUtf8();
}

GPtr<GMimeObject> PlainText(const QString& text)
{
    GMimePart* part = g_mime_part_new_with_type("text", "plain");
    GPtr<GMimeObject> owner(GMIME_OBJECT(part));
    g_mime_object_set_content_type_parameter(owner.get(), "charset", "utf-8");
    SetPartContent(part, text.toUtf8());
    // The encoding is picked after the content is set, so it fits the bytes actually stored under
    // a 7-bit constraint.
    g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return owner;
}

} // namespace

MailResult ComposeFormMail(const FormMailParts& parts, ComposedMail& out)
{
    EnsureGMimeReady();
    if (!MailAddressList::IsValidAddress(parts.sender))
        return Refused(QStringLiteral("Sender: \"%1\" is not a valid e-mail address.").arg(MailAddressList::HeaderSafe(parts.sender)));
    if (parts.recipients.isEmpty())
        return Refused(QStringLiteral("The message has no recipient."));
    for (const QString& r : parts.recipients) {
        if (!MailAddressList::IsValidAddress(r))
            return Refused(QStringLiteral("Recipient: \"%1\" is not a valid e-mail address.").arg(MailAddressList::HeaderSafe(r)));
    }
    if (!parts.replyTo.isEmpty() && !MailAddressList::IsValidAddress(parts.replyTo))
        return Refused(QStringLiteral("Reply-To: not a valid e-mail address."));

    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    AddAddress(message.get(), GMIME_ADDRESS_TYPE_FROM, parts.sender);
    for (const QString& r : parts.recipients)
        AddAddress(message.get(), GMIME_ADDRESS_TYPE_TO, r);
    if (!parts.replyTo.isEmpty())
        AddAddress(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, parts.replyTo);
    // The subject passes through HeaderSafe, so a line break in it becomes a space instead of
    // starting another header line.
    const QByteArray subject = MailAddressList::HeaderSafe(parts.subject).toUtf8();
    g_mime_message_set_subject(message.get(), subject.constData(), "utf-8");
    // An invalid date stands for now, and the time is passed to GMime as local time in whole
    // seconds.
    const QDateTime when = parts.date.isValid() ? parts.date : QDateTime::currentDateTime();
    GDateTime* date = g_date_time_new_from_unix_local(when.toSecsSinceEpoch());
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    g_mime_message_set_message_id(message.get(), NewMessageId(parts.sender).constData());
    g_mime_message_set_mime_part(message.get(), PlainText(parts.body).get());

    // out is written only after every check has passed: it gets the sender and recipients as
    // given, together with the wire text.
    out.sender = parts.sender;
    out.recipients = parts.recipients;
    out.wire = WriteWithCrLf(GMIME_OBJECT(message.get()));
    return MailResult{};
}

} // namespace velmora
