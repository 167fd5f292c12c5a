// GLib headers must come before Qt's, whose "signals" keyword clashes with GIO.
#include "mail/MimeGlib.h"

#include "mail/MimeReader.h"

#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// Valid UTF-8 is read as UTF-8 and anything else as Latin-1, which accepts every byte; a negative
// length means the data ends at its first NUL, and null data gives an empty string.
QString fromUtf8OrLatin1(const char* data, gssize length)
{
    if (!data)
        return {};
    const qsizetype size = length < 0 ? qsizetype(qstrlen(data)) : qsizetype(length);
    if (g_utf8_validate(data, size, nullptr))
        return QString::fromUtf8(data, size);
    return QString::fromLatin1(data, size);
}

// Every line break (CR LF, lone CR, lone LF) as CR LF, and no NUL characters; one pass.
QString withCrLf(const QString& text)
{
    QString out;
    // Room for the text plus one extra character per 32, for CRs added before lone LFs.
    out.reserve(text.size() + text.size() / 32 + 2);
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c == u'\r') {
            out.append(u"\r\n");
            // A CR followed by LF counts as one break, so "\r\n" stays a single "\r\n".
            if (p + 1 < end && p[1].unicode() == u'\n')
                ++p;
        } else if (c == u'\n') {
            out.append(u"\r\n");
        } else if (c != 0) {
            out.append(*p);
        }
    }
    return out;
}

bool isUtf8Name(const char* charset)
{
    return !g_ascii_strcasecmp(charset, "utf-8") || !g_ascii_strcasecmp(charset, "utf8");
}

// Bytes in a charset iconv knows, as UTF-8; each byte that cannot be converted becomes U+FFFD.
// False when iconv does not know the charset.
bool convertToUtf8(const char* data, size_t length, const char* charset, QByteArray& out)
{
    iconv_t cd = g_mime_iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return false;
    // Starts at one and a half times the input plus 16 bytes; room grows the buffer to one and a
    // half times its size plus the need when too little is left.
    out.resize(qsizetype(length + length / 2 + 16));
    char* in = const_cast<char*>(data);
    size_t inLeft = length;
    size_t used = 0;
    const auto room = [&](size_t need) {
        if (size_t(out.size()) - used < need)
            out.resize(qsizetype((size_t(out.size()) + need) * 3 / 2));
    };
    while (true) {
        char* o = out.data() + used;
        size_t oLeft = size_t(out.size()) - used;
        // With input left, more is converted; with none left, the call only writes whatever
        // returns the converter to its initial state.
        const size_t r = inLeft ? iconv(cd, &in, &inLeft, &o, &oLeft) : iconv(cd, nullptr, nullptr, &o, &oLeft);
        // errno is read at once, before anything else can overwrite it.
        const int error = errno;
        used = size_t(o - out.data());
        if (r != size_t(-1) && inLeft == 0)
            break;
        // E2BIG means the output is full: grow it and retry from where conversion stopped.
        if (r == size_t(-1) && error == E2BIG) {
            room(64 + inLeft);
            continue;
        }
        if (r == size_t(-1) && inLeft > 0) { // EILSEQ or EINVAL: skip one byte
            room(3);
            memcpy(out.data() + used, "\xEF\xBF\xBD", 3);
            used += 3;
            ++in;
            --inLeft;
            // The converter's shift state is reset after the skipped byte so the following bytes
            // start from the initial state.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else if (inLeft == 0) {
            break;
        }
    }
    g_mime_iconv_close(cd);
    out.truncate(qsizetype(used));
    return true;
}

// Decoded bytes of a text part as Unicode, following the part's declared charset.
QString textFromBytes(const char* data, size_t length, const char* charset)
{
    // No declared charset: guessed as UTF-8 or Latin-1.
    if (!charset || !*charset)
        return fromUtf8OrLatin1(data, gssize(length));
    if (isUtf8Name(charset))
        return QString::fromUtf8(data, qsizetype(length));
    // A part labelled us-ascii that still carries 8-bit bytes is read by the same guess rather
    // than converted.
    if (!g_ascii_strcasecmp(charset, "us-ascii"))
        return fromUtf8OrLatin1(data, gssize(length));
    QByteArray utf8;
    if (convertToUtf8(data, length, charset, utf8))
        return QString::fromUtf8(utf8);
    return fromUtf8OrLatin1(data, gssize(length));
}

struct Mailbox {
    QString address;
    QString name;
};

// Depth-first: the first mailbox in list order wins, and a group counts through its first member
// mailbox; an empty or null list gives null.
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

// The part's content with its transfer encoding undone; length taken from the bytes, never
// from a terminating NUL.
GPtr<GMimeStream> decodedContent(GMimePart* part)
{
    // Writing through the data wrapper undoes the transfer encoding into a memory stream owned by
    // the returned pointer.
    GMimeDataWrapper* content = g_mime_part_get_content(part); // borrowed
    if (!content)
        return nullptr;
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    return stream;
}

QString decodedText(GMimePart* part, bool followCharset)
{
    const GPtr<GMimeStream> stream = decodedContent(part);
    if (!stream)
        return {};
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get())); // borrowed
    const char* data = reinterpret_cast<const char*>(bytes->data);
    // Non-text parts have no charset to follow, so their bytes are guessed; empty content may
    // leave data null, hence the empty-string fallback.
    if (!followCharset)
        return fromUtf8OrLatin1(data ? data : "", gssize(bytes->len));
    const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    return textFromBytes(data ? data : "", bytes->len, charset);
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

QString readBody(GMimeMessage* message, const QString& marker)
{
    GMimeObject* top = g_mime_message_get_mime_part(message); // borrowed
    if (!top)
        return {};
    // A single-part message: a text part follows its charset, any other leaf part is guessed, and
    // anything else gives an empty body.
    if (!GMIME_IS_MULTIPART(top)) {
        if (GMIME_IS_TEXT_PART(top))
            return decodedText(GMIME_PART(top), true);
        return GMIME_IS_PART(top) ? decodedText(GMIME_PART(top), false) : QString();
    }
    std::vector<GMimePart*> parts;
    collectTextParts(top, parts);
    if (parts.empty())
        return {};
    // The first text/plain part holding the marker wins; of a plain and an HTML alternative, the
    // plain one is chosen when it holds the marker.
    if (!marker.isEmpty()) {
        for (GMimePart* part : parts) {
            if (!isPlainText(GMIME_OBJECT(part)))
                continue;
            QString text = decodedText(part, true);
            if (text.contains(marker, Qt::CaseSensitive))
                return text;
        }
    }
    // Otherwise the last text part in message order, so an HTML alternative after the plain one is
    // used.
    return decodedText(parts.back(), true);
}

QDateTime readDate(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message); // borrowed
    if (!date)
        return {};
    // Seconds since the epoch, shown in local time; fractions of a second are dropped.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
}

QString readMessageId(GMimeMessage* message)
{
    const char* value = g_mime_object_get_header(GMIME_OBJECT(message), "Message-Id");
    QString id = fromUtf8OrLatin1(value, -1);
    // A folded header can leave spaces or breaks inside the id, so all whitespace is removed; a
    // missing header gives an empty id.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return id.remove(whitespace);
}

} // namespace

ReceivedMessage MimeReader::Read(const QByteArray& raw, const QString& marker, const QDateTime& receivedAt)
{
    // GMime must be initialised before any stream or parser is made.
    EnsureGMimeReady();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    ReceivedMessage result;
    // receivedAt stays the date unless the message carries a valid Date header; an unparsable
    // message gives a result holding only this date.
    result.date = receivedAt;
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
    if (const QDateTime sent = readDate(message.get()); sent.isValid())
        result.date = sent;
    // Line breaks become CR LF only after the body is chosen, so the marker search works on the
    // decoded text.
    result.body = withCrLf(readBody(message.get(), marker));
    return result;
}

} // namespace velmora
