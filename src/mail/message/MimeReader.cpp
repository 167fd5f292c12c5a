// GLib headers must come before Qt's, whose "signals" keyword clashes with GIO.
#include "mail/message/MimeGlib.h"

#include "mail/message/MimeReader.h"
#include "mail/message/MimeText.h"

#include <QRegularExpression>
#include <vector>

namespace velmora {

namespace {

// A negative length means the text ends at its NUL; null gives an empty string. Latin-1 maps each
// byte to one character, so it never fails. For example, the lone byte 0xE9 is not valid UTF-8 and
// becomes "é".
QString fromUtf8OrLatin1(const char* data, gssize length)
{
    if (!data)
        return {};
    const qsizetype size = length < 0 ? qsizetype(qstrlen(data)) : qsizetype(length);
    if (g_utf8_validate(data, size, nullptr))
        return QString::fromUtf8(data, size);
    return QString::fromLatin1(data, size);
}

// A read-only GMime stream over the bytes of raw, without copying them; raw must outlive it.
class BorrowedStream {
public:
    // Points a fresh GByteArray at raw's bytes instead of copying them. Marking the stream as not
    // the owner stops the stream from freeing that array.
    explicit BorrowedStream(const QByteArray& raw) : array_(g_byte_array_new())
    {
        array_->data = reinterpret_cast<guint8*>(const_cast<char*>(raw.constData()));
        array_->len = guint(raw.size());
        stream_.reset(g_mime_stream_mem_new_with_byte_array(array_));
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream_.get()), FALSE);
    }
    // The stream goes first. Clearing data and len before g_byte_array_free(..., TRUE) means only
    // the empty array is freed, never raw's bytes.
    ~BorrowedStream()
    {
        stream_.reset();
        array_->data = nullptr; // the bytes belong to the QByteArray
        array_->len = 0;
        g_byte_array_free(array_, TRUE);
    }
    BorrowedStream(const BorrowedStream&) = delete;
    BorrowedStream& operator=(const BorrowedStream&) = delete;
    [[nodiscard]] GMimeStream* get() const { return stream_.get(); }

private:
    GByteArray* array_;
    GPtr<GMimeStream> stream_;
};

struct Mailbox {
    QString address;
    QString name;
};

// A depth-first search in list order, where a group's members are searched before the entries
// after the group. For example, "Team: a@x, b@y;, c@z" gives a@x. A null list counts as empty and
// gives nullptr.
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

// Returns an empty Mailbox when the list has no mailbox; both parts are trimmed.
Mailbox readMailbox(InternetAddressList* list)
{
    InternetAddressMailbox* mailbox = firstMailbox(list);
    if (!mailbox)
        return {};
    return {fromUtf8OrLatin1(internet_address_mailbox_get_addr(mailbox), -1).trimmed(),
            fromUtf8OrLatin1(internet_address_get_name(INTERNET_ADDRESS(mailbox)), -1).trimmed()};
}

QString decodedText(GMimePart* part)
{
    // The charset parameter is null when the part declares none, which makes DecodePartText guess
    // between UTF-8 and Latin-1.
    return DecodePartText(part, g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset"));
}

bool isPlainText(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && g_mime_content_type_is_type(type, "text", "plain");
}

// Every text part without a file name below object, in message order.
void collectTextParts(GMimeObject* object, std::vector<GMimePart*>& parts)
{
    if (GMIME_IS_MULTIPART(object)) {
        const int count = g_mime_multipart_get_count(GMIME_MULTIPART(object));
        for (int i = 0; i < count; ++i)
            collectTextParts(g_mime_multipart_get_part(GMIME_MULTIPART(object), i), parts);
    } else if (GMIME_IS_TEXT_PART(object) && !g_mime_part_get_filename(GMIME_PART(object))) {
        parts.push_back(GMIME_PART(object));
    }
}

// A message that is not multipart decodes its only part: a text part with its declared charset,
// any other leaf part with no charset. Any other object gives empty text.
QString readBody(GMimeMessage* message, const QString& marker)
{
    GMimeObject* top = g_mime_message_get_mime_part(message); // borrowed
    if (!top)
        return {};
    if (!GMIME_IS_MULTIPART(top)) {
        if (GMIME_IS_TEXT_PART(top))
            return decodedText(GMIME_PART(top));
        return GMIME_IS_PART(top) ? DecodePartText(GMIME_PART(top), nullptr) : QString();
    }
    std::vector<GMimePart*> parts;
    collectTextParts(top, parts);
    if (parts.empty())
        return {};
    // Only text/plain parts are searched for the marker, and the first match in message order
    // wins. When the last part is the fallback, it may be decoded twice.
    if (!marker.isEmpty()) {
        for (GMimePart* part : parts) {
            if (!isPlainText(GMIME_OBJECT(part)))
                continue;
            QString text = decodedText(part);
            if (text.contains(marker, Qt::CaseSensitive))
                return text;
        }
    }
    // Of a plain and an HTML alternative, this takes the later one, the HTML.
    return decodedText(parts.back());
}

QDateTime readDate(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message); // borrowed
    if (!date)
        return {};
    // Converted through Unix seconds and then to local time, so the header's own zone offset is
    // not kept.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
}

QString readMessageId(GMimeMessage* message)
{
    const char* value = g_mime_object_get_header(GMIME_OBJECT(message), "Message-Id");
    QString id = fromUtf8OrLatin1(value, -1);
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    // Whitespace is removed anywhere in the value, not only at the ends. For example, " <a b@x> "
    // becomes "<ab@x>".
    return id.remove(whitespace);
}

} // namespace

ReceivedMessage MimeReader::Read(const QByteArray& raw, const QString& marker, const QDateTime& receivedAt)
{
    EnsureGMimeReady();
    // raw must outlive the stream. Declaring the stream before the parser and the message makes it
    // the last of the three to be destroyed.
    const BorrowedStream stream(raw);
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    ReceivedMessage result;
    result.date = receivedAt;
    // When parsing fails, the result carries only receivedAt as its date.
    if (!message)
        return result;
    result.messageId = readMessageId(message.get());
    const Mailbox from = readMailbox(g_mime_message_get_from(message.get()));
    result.fromAddress = from.address;
    result.fromName = from.name;
    const Mailbox sender = readMailbox(g_mime_message_get_sender(message.get()));
    result.senderAddress = sender.address;
    result.senderName = sender.name;
    result.subject = fromUtf8OrLatin1(g_mime_message_get_subject(message.get()), -1);
    // The Date header replaces receivedAt only when it reads as a valid time.
    if (const QDateTime sent = readDate(message.get()); sent.isValid())
        result.date = sent;
    result.body = readBody(message.get(), marker);
    return result;
}

} // namespace velmora
