// GLib headers must come before Qt's, whose "signals" keyword clashes with GIO.
#include "mail/MimeGlib.h"

#include "mail/MimeReader.h"

#include <QRegularExpression>

namespace velmora {

namespace {

QString fromUtf8OrLatin1(const char* data, gssize length)
{
    if (!data)
        return {};
    const qsizetype size = length < 0 ? qsizetype(qstrlen(data)) : qsizetype(length);
    if (g_utf8_validate(data, size, nullptr))
        return QString::fromUtf8(data, size);
    return QString::fromLatin1(data, size);
}

// Every line break (CR LF, lone CR, lone LF) as CR LF.
QString withCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

struct Mailbox {
    QString address;
    QString name;
};

InternetAddressMailbox* firstMailbox(InternetAddressList* list)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* entry = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(entry))
            return INTERNET_ADDRESS_MAILBOX(entry);
        if (INTERNET_ADDRESS_IS_GROUP(entry)) {
            if (InternetAddressMailbox* inner = firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry))))
                return inner;
        }
    }
    return nullptr;
}

Mailbox readMailbox(InternetAddressList* list)
{
    InternetAddressMailbox* mailbox = firstMailbox(list);
    if (!mailbox)
        return {};
    return {fromUtf8OrLatin1(internet_address_mailbox_get_addr(mailbox), -1).trimmed(),
            fromUtf8OrLatin1(internet_address_get_name(INTERNET_ADDRESS(mailbox)), -1).trimmed()};
}

QString decodedText(GMimeTextPart* part)
{
    const GStr text(g_mime_text_part_get_text(part));
    return fromUtf8OrLatin1(text.get(), -1);
}

QString decodedBytes(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part); // borrowed
    if (!content)
        return {};
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get())); // borrowed
    return fromUtf8OrLatin1(reinterpret_cast<const char*>(bytes->data), gssize(bytes->len));
}

// The last text part without a file name below object, in message order; nullptr when none.
GMimeTextPart* lastTextPart(GMimeObject* object)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeTextPart* found = nullptr;
        const int count = g_mime_multipart_get_count(GMIME_MULTIPART(object));
        for (int i = 0; i < count; ++i) {
            if (GMimeTextPart* part = lastTextPart(g_mime_multipart_get_part(GMIME_MULTIPART(object), i)))
                found = part;
        }
        return found;
    }
    if (GMIME_IS_TEXT_PART(object) && !g_mime_part_get_filename(GMIME_PART(object)))
        return GMIME_TEXT_PART(object);
    return nullptr;
}

QString readBody(GMimeMessage* message)
{
    GMimeObject* top = g_mime_message_get_mime_part(message); // borrowed
    if (!top)
        return {};
    if (GMIME_IS_MULTIPART(top)) {
        GMimeTextPart* part = lastTextPart(top);
        return part ? decodedText(part) : QString();
    }
    if (GMIME_IS_TEXT_PART(top))
        return decodedText(GMIME_TEXT_PART(top));
    if (GMIME_IS_PART(top))
        return decodedBytes(GMIME_PART(top));
    return {};
}

QDateTime readDate(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message); // borrowed
    if (!date)
        return {};
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
}

QString readMessageId(GMimeMessage* message)
{
    const char* value = g_mime_object_get_header(GMIME_OBJECT(message), "Message-Id");
    QString id = fromUtf8OrLatin1(value, -1);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return id.remove(whitespace);
}

} // namespace

ReceivedMessage MimeReader::Read(const QByteArray& raw)
{
    EnsureGMimeReady();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return {};
    ReceivedMessage result;
    result.messageId = readMessageId(message.get());
    const Mailbox from = readMailbox(g_mime_message_get_from(message.get()));
    result.fromAddress = from.address;
    result.fromName = from.name;
    const Mailbox sender = readMailbox(g_mime_message_get_sender(message.get()));
    result.senderAddress = sender.address;
    result.senderName = sender.name;
    result.subject = fromUtf8OrLatin1(g_mime_message_get_subject(message.get()), -1);
    result.date = readDate(message.get());
    result.body = withCrLf(readBody(message.get()));
    return result;
}

} // namespace velmora
