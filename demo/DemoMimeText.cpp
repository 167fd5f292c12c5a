/*
 * Builds raw mail from Qt strings: text is converted to a named charset through iconv, then
 * TextPart or AttachmentPart wraps it into a MimePart with its own header lines and
 * transfer-encoded content. SinglePartMessage and MultipartMessage prepend the message headers,
 * and a multipart body also gets a boundary computed from its parts. Header values go through
 * EncodedWord or AddressHeader first, which switch to RFC 2047 words only for text that is not
 * plain ASCII. A text that iconv cannot write stops the build with std::runtime_error.
 */
#include "DemoMimeText.h"

#include <QCryptographicHash>

#include <iconv.h>

#include <stdexcept>

namespace velmora::demo {
namespace {

// Only the printable range 32 to 126, plus CR, LF and tab, counts as ASCII, so DEL and other
// control characters force encoded words too.
bool IsAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\r' && c != u'\n' && c != u'\t'))
            return false;
    }
    return true;
}

QByteArray HeaderBlock(const MimeHeaders& headers)
{
    QByteArray block;
    for (const MimeHeader& h : headers)
        block += QByteArray(h.name) + ": " + h.value.toUtf8() + "\r\n";
    return block;
}

const char* CteName(Cte cte)
{
    switch (cte) {
    case Cte::EightBit: return "8bit";
    case Cte::QuotedPrintable: return "quoted-printable";
    case Cte::Base64: return "base64";
    case Cte::SevenBit: break;
    }
    return "7bit";
}

} // namespace

QString SectionText(const QString& tag, const QString& value)
{
    QString text = value;
    // The longer pattern goes first: "</!" becomes "</ !", which no longer holds "<!", then each
    // remaining "<!" becomes "< !"; so "a<!b" ends up as "a< !b".
    text.replace(QStringLiteral("</!"), QStringLiteral("</ !")).replace(QStringLiteral("<!"), QStringLiteral("< !"));
    return QStringLiteral("<!%1>%2</!%1>").arg(tag, text);
}

QByteArray EncodeCharset(const QString& text, const char* charset)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == iconv_t(-1))
        throw std::runtime_error(std::string("no converter for ") + charset);
    // The buffer allows four bytes per UTF-8 byte plus 16 for shift sequences; the unused tail is
    // cut off after the conversion.
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // The second call, with no input, flushes stateful charsets such as ISO-2022-JP back to their
    // initial state, so each converted piece stands on its own.
    const bool converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)
        && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1); // back to the initial shift state
    iconv_close(cd);
    if (!converted)
        throw std::runtime_error(std::string("text cannot be written in ") + charset);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

QByteArray QuotedPrintable(const QByteArray& data)
{
    QByteArray out;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        // Lines are split on LF and a trailing CR is dropped, so LF and CR LF input both come out
        // with CR LF; the line breaks themselves are never encoded.
        QByteArray line = lines.at(l);
        if (line.endsWith('\r'))
            line.chop(1);
        QByteArray encoded;
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.at(i));
            const bool last = i == line.size() - 1;
            // A space or tab stays literal except as the last byte of a line, where it becomes =20
            // or =09; '=' and every byte outside 33..126 are escaped, so 0xE9 becomes "=E9".
            const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const QByteArray piece = literal ? QByteArray(1, char(c)) : "=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break goes before any piece that would pass 75 columns, so no line exceeds 76
            // characters with its "=", and an escape is never split.
            if (width + piece.size() > 75) {
                encoded += "=\r\n";
                width = 0;
            }
            encoded += piece;
            width += int(piece.size());
        }
        out += encoded;
        if (l + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Lines of 76 characters, each ending in CR LF: 100 bytes give 136 base64 characters, written
    // as one line of 76 and one of 60.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QString EncodedWord(const QString& text, const QString& charset)
{
    if (IsAscii(text))
        return text;
    const QByteArray name = charset.toLatin1();
    QStringList words;
    // Short words, so that each stays within a header line; a surrogate pair is never split.
    qsizetype i = 0;
    while (i < text.size()) {
        // Twelve characters per word; when the twelfth is a high surrogate, the word takes one
        // more so that the pair stays together.
        qsizetype n = qMin<qsizetype>(12, text.size() - i);
        if (text.at(i + n - 1).isHighSurrogate() && i + n < text.size())
            ++n;
        const QByteArray bytes = EncodeCharset(text.mid(i, n), name.constData());
        words.append(QStringLiteral("=?%1?B?%2?=").arg(charset, QString::fromLatin1(bytes.toBase64())));
        i += n;
    }
    return words.join(QStringLiteral("\r\n "));
}

QString AddressHeader(const QString& name, const QString& address, const QString& charset)
{
    if (!IsAscii(name))
        return EncodedWord(name, charset) + QStringLiteral(" <") + address + u'>';
    QString quoted = name;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again.
    return QStringLiteral("\"%1\" <%2>").arg(quoted, address);
}

MimePart TextPart(const QString& subtype, const QString& text, const char* charset, Cte cte)
{
    const QByteArray bytes = EncodeCharset(text, charset);
    MimePart part;
    part.headers = "Content-Type: text/" + subtype.toLatin1() + "; charset=" + QByteArray(charset) + "\r\n"
        + "Content-Transfer-Encoding: " + CteName(cte) + "\r\n";
    switch (cte) {
    case Cte::QuotedPrintable: part.content = QuotedPrintable(bytes); break;
    case Cte::Base64: part.content = Base64Lines(bytes); break;
    case Cte::SevenBit:
    case Cte::EightBit: part.content = bytes; break;
    }
    // The content must end in CR LF so that the boundary or the message end after it starts on its
    // own line; quoted-printable output of text without a final LF needs this.
    if (!part.content.endsWith("\r\n"))
        part.content += "\r\n";
    return part;
}

MimePart AttachmentPart(const QString& contentType, const QString& fileName, const QByteArray& data)
{
    MimePart part;
    part.headers = "Content-Type: " + contentType.toLatin1() + "; name=\"" + fileName.toLatin1() + "\"\r\n"
        + "Content-Disposition: attachment; filename=\"" + fileName.toLatin1() + "\"\r\n"
        + "Content-Transfer-Encoding: base64\r\n";
    part.content = Base64Lines(data);
    return part;
}

QByteArray SinglePartMessage(const MimeHeaders& headers, const MimePart& part)
{
    return HeaderBlock(headers) + part.headers + "\r\n" + part.content;
}

QByteArray MultipartMessage(const MimeHeaders& headers, const QString& subtype, const QList<MimePart>& parts)
{
    // A boundary that no part contains: derived from the parts themselves.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const MimePart& p : parts)
        hash.addData(p.content);
    // The same parts always give the same boundary: the first 24 hex characters of the SHA-1.
    const QByteArray boundary = "=_part_" + hash.result().toHex().left(24);
    QByteArray out = HeaderBlock(headers) + "Content-Type: multipart/" + subtype.toLatin1() + "; boundary=\"" + boundary
        + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n";
    for (const MimePart& p : parts)
        out += "\r\n--" + boundary + "\r\n" + p.headers + "\r\n" + p.content;
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

} // namespace velmora::demo
