// GLib headers must come before Qt's, whose "signals" keyword clashes with GIO.
#include "mail/message/MimeText.h"

#include <QUtf8StringView>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

constexpr gsize kChunk = 64 * 1024;

bool isNamed(const char* charset, const char* name)
{
    return charset && !g_ascii_strcasecmp(charset, name);
}

// Bytes in a charset iconv knows, as UTF-8; each byte that cannot be converted becomes U+FFFD.
// False when iconv does not know the charset.
bool convertToUtf8(const QByteArray& in, const char* charset, QByteArray& out)
{
    iconv_t cd = g_mime_iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return false;
    out.resize(in.size() + in.size() / 2 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    size_t used = 0;
    const auto room = [&](size_t need) {
        if (size_t(out.size()) - used < need)
            out.resize(qsizetype((size_t(out.size()) + need) * 3 / 2));
    };
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = size_t(out.size()) - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int error = errno;
        used = size_t(dst - out.data());
        if (r != size_t(-1))
            continue; // all converted: srcLeft is 0
        if (error == E2BIG) {
            room(64 + srcLeft);
            continue;
        }
        // EILSEQ or EINVAL: the byte cannot start a character here
        room(3);
        memcpy(out.data() + used, "\xEF\xBF\xBD", 3);
        used += 3;
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    g_mime_iconv_close(cd);
    out.truncate(qsizetype(used));
    return true;
}

// The part's content with its transfer encoding undone, as a stream to read from the start.
GPtr<GMimeStream> decodingStream(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part); // borrowed
    GMimeStream* source = content ? g_mime_data_wrapper_get_stream(content) : nullptr; // borrowed
    if (!source)
        return nullptr;
    g_mime_stream_reset(source);
    GPtr<GMimeStream> filtered(g_mime_stream_filter_new(source));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        || encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GPtr<GMimeFilter> decoder(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), decoder.get());
    }
    return filtered;
}

// A guess of the decoded size in characters, to reserve the result once.
qsizetype expectedChars(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* source = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    const gint64 length = source ? g_mime_stream_length(source) : -1;
    if (length <= 0)
        return 0;
    const bool base64 = g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64;
    return qsizetype(base64 ? length / 4 * 3 : length) + 16;
}

enum class Reading { Utf8, StrictUtf8, Latin1 };

// How many of the n bytes form whole UTF-8 sequences; the rest (at most 3 bytes) begin a sequence
// that the next chunk completes.
qsizetype completeUtf8(const char* data, qsizetype n)
{
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto byte = static_cast<unsigned char>(data[n - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

// Reads the decoded part chunk by chunk into out. False when StrictUtf8 met bytes that are not
// UTF-8 (out is then incomplete).
bool decodeStreaming(GMimePart* part, Reading reading, QString& out)
{
    const GPtr<GMimeStream> stream = decodingStream(part);
    if (!stream)
        return true;
    out.reserve(expectedChars(part));
    LineEndNormalizer normalizer;
    QByteArray buffer(qsizetype(kChunk + 4), Qt::Uninitialized);
    qsizetype carried = 0;
    gssize got = 0;
    while ((got = g_mime_stream_read(stream.get(), buffer.data() + carried, kChunk)) > 0) {
        const qsizetype total = carried + got;
        const qsizetype whole = reading == Reading::Latin1 ? total : completeUtf8(buffer.constData(), total);
        if (reading == Reading::StrictUtf8 && !QUtf8StringView(buffer.constData(), whole).isValidUtf8())
            return false;
        const QString text = reading == Reading::Latin1 ? QString::fromLatin1(buffer.constData(), whole)
                                                        : QString::fromUtf8(buffer.constData(), whole);
        normalizer.append(out, text);
        carried = total - whole;
        memmove(buffer.data(), buffer.constData() + whole, size_t(carried));
    }
    if (carried > 0) { // a sequence cut off by the end of the text
        if (reading == Reading::StrictUtf8)
            return false;
        normalizer.append(out, QString::fromUtf8(buffer.constData(), carried));
    }
    return true;
}

QByteArray wholeContent(GMimePart* part)
{
    QByteArray bytes;
    const GPtr<GMimeStream> stream = decodingStream(part);
    if (!stream)
        return bytes;
    QByteArray chunk(qsizetype(kChunk), Qt::Uninitialized);
    gssize got = 0;
    while ((got = g_mime_stream_read(stream.get(), chunk.data(), kChunk)) > 0)
        bytes.append(chunk.constData(), got);
    return bytes;
}

} // namespace

void LineEndNormalizer::append(QString& out, QStringView text)
{
    const QChar* p = text.data();
    const QChar* const end = p + text.size();
    while (p < end) {
        const QChar* run = p;
        while (p < end && p->unicode() != u'\r' && p->unicode() != u'\n' && p->unicode() != 0)
            ++p;
        if (p > run) {
            out.append(run, p - run);
            afterCr_ = false;
        }
        if (p == end)
            break;
        const char16_t c = p->unicode();
        if (c == u'\n' && afterCr_) {
            afterCr_ = false; // the LF of a CR LF already written
        } else if (c == 0) {
            afterCr_ = false;
        } else {
            out.append(u"\r\n");
            afterCr_ = c == u'\r';
        }
        ++p;
    }
}

QString DecodePartText(GMimePart* part, const char* charset)
{
    QString out;
    if (isNamed(charset, "utf-8") || isNamed(charset, "utf8")) {
        decodeStreaming(part, Reading::Utf8, out);
        return out;
    }
    if (!charset || !*charset || isNamed(charset, "us-ascii")) {
        if (decodeStreaming(part, Reading::StrictUtf8, out))
            return out;
        out.clear();
        decodeStreaming(part, Reading::Latin1, out);
        return out;
    }
    const QByteArray bytes = wholeContent(part);
    QByteArray utf8;
    QString text;
    if (convertToUtf8(bytes, charset, utf8))
        text = QString::fromUtf8(utf8);
    else if (QUtf8StringView(bytes.constData(), bytes.size()).isValidUtf8())
        text = QString::fromUtf8(bytes);
    else
        text = QString::fromLatin1(bytes);
    LineEndNormalizer normalizer;
    out.reserve(text.size() + 16);
    normalizer.append(out, text);
    return out;
}

} // namespace velmora
