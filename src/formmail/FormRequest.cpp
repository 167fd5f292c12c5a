/*
 * Turns a request body into a list of named text fields. BodyKindOf picks the parser from the
 * content type. ParseUrlEncoded splits the body on '&' and '=' and percent-decodes each side.
 * ParseMultipart walks the boundary-delimited parts and hands each one to ReadPart, which reads
 * the part headers and the name parameter of the content disposition. Every name and value passes
 * through DecodeText, so invalid UTF-8 or a NUL rejects the whole body. Both parsers fill a local
 * list and assign it to out only on success, so a failed parse leaves out untouched.
 */
#include "formmail/FormRequest.h"

#include <QStringDecoder>

namespace velmora::formmail {

namespace {

// Gives the value of one hex digit in either letter case, or -1, which PercentDecode treats as
// malformed.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict UTF-8 text without NUL characters.
bool DecodeText(const QByteArray& bytes, QString& out)
{
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(bytes);
    return !utf8.hasError();
}

bool PercentDecode(const QByteArray& in, QString& out)
{
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // Requires two characters after '%'. For a trailing "%4", i + 2 equals the size, so hi
            // is -1 and lo is -1, and the decode fails. For "%41", the byte is 4 * 16 + 1 = 65.
            const int hi = i + 2 < in.size() ? HexDigit(in.at(i + 1)) : -1;
            const int lo = hi >= 0 ? HexDigit(in.at(i + 2)) : -1;
            if (lo < 0)
                return false;
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    // Collecting bytes first lets a multi-byte UTF-8 character spelled as several escapes be
    // checked as a whole.
    return DecodeText(bytes, out);
}

// The value of a parameter (name=value or name="value") in a header value such as a content type
// or a content disposition; nullopt-like false when absent.
bool HeaderParameter(const QByteArray& header, const QByteArray& name, QByteArray& value)
{
    const QList<QByteArray> pieces = header.split(';');
    // Starts at 1 to skip the type before the first ';'. Names are compared lower-cased, so
    // callers must pass lower-case names.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != name)
            continue;
        value = piece.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return true;
    }
    return false;
}

// A quoted parameter may hold ";" (a field named "a;b"): read name="..." directly.
bool QuotedParameter(const QByteArray& header, const QByteArray& name, QByteArray& value)
{
    const QByteArray lower = header.toLower();
    qsizetype at = 0;
    // Searches the lower-cased copy but cuts the value from the original header, so the value
    // keeps its letter case. Positions agree because toLower keeps the length.
    while ((at = lower.indexOf(name + "=\"", at)) >= 0) {
        // Looking for name in `form-data; filename="b"; name="a"`, the hit inside filename is
        // preceded by 'e' and skipped. Only a hit after a space, ';' or tab counts.
        if (at > 0 && lower.at(at - 1) != ' ' && lower.at(at - 1) != ';' && lower.at(at - 1) != '\t') {
            ++at;
            continue;
        }
        const qsizetype start = at + name.size() + 2;
        const qsizetype end = header.indexOf('"', start);
        // An unterminated quote fails outright, without the unquoted fallback.
        if (end < 0)
            return false;
        value = header.mid(start, end - start);
        return true;
    }
    return HeaderParameter(header, name, value);
}

struct PartHeaders {
    QByteArray disposition;
    bool ok = false;
};

PartHeaders ReadPartHeaders(const QByteArray& block)
{
    PartHeaders h;
    // A line without a colon, or with one at its start, makes the part malformed. Blank lines are
    // skipped, and a later Content-Disposition replaces an earlier one.
    h.ok = true;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        const qsizetype colon = l.indexOf(':');
        if (colon <= 0) {
            h.ok = false;
            return h;
        }
        if (l.left(colon).trimmed().toLower() == "content-disposition")
            h.disposition = l.mid(colon + 1).trimmed();
    }
    return h;
}

ParseResult ReadPart(const QByteArray& part, PostedFields& out)
{
    // The first blank line ends the headers. The value is everything after it, up to the CRLF that
    // belongs to the next delimiter.
    const qsizetype split = part.indexOf("\r\n\r\n");
    if (split < 0)
        return ParseResult::Malformed;
    const PartHeaders headers = ReadPartHeaders(part.left(split));
    if (!headers.ok || !headers.disposition.toLower().startsWith("form-data"))
        return ParseResult::Malformed;
    QByteArray ignored;
    // Any filename parameter, even an empty one, stops the whole parse with HasFile.
    if (QuotedParameter(headers.disposition, "filename", ignored))
        return ParseResult::HasFile;
    QByteArray name;
    if (!QuotedParameter(headers.disposition, "name", name))
        return ParseResult::Malformed;
    PostedField field;
    if (!DecodeText(name, field.name) || !DecodeText(part.mid(split + 4), field.value))
        return ParseResult::Malformed;
    out.append(field);
    return ParseResult::Ok;
}

} // namespace

BodyKind BodyKindOf(const QByteArray& contentType)
{
    // Only the text before the first ';' counts, trimmed and lower-cased, so "Multipart/Form-Data;
    // boundary=x" gives Multipart.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type == "application/x-www-form-urlencoded")
        return BodyKind::UrlEncoded;
    if (type == "multipart/form-data")
        return BodyKind::Multipart;
    return BodyKind::Unsupported;
}

ParseResult ParseUrlEncoded(const QByteArray& body, PostedFields& out)
{
    PostedFields fields;
    for (const QByteArray& pair : body.split('&')) {
        // Empty pairs, as in "a=1&&b=2" or after a trailing '&', are skipped. A pair without '='
        // becomes a field with an empty value.
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        PostedField field;
        if (!PercentDecode(eq < 0 ? pair : pair.left(eq), field.name)
            || !PercentDecode(eq < 0 ? QByteArray() : pair.mid(eq + 1), field.value))
            return ParseResult::Malformed;
        fields.append(field);
    }
    out = fields;
    return ParseResult::Ok;
}

ParseResult ParseMultipart(const QByteArray& contentType, const QByteArray& body, PostedFields& out)
{
    QByteArray boundary;
    if (!HeaderParameter(contentType, "boundary", boundary) || boundary.isEmpty() || boundary.size() > 200)
        return ParseResult::Malformed;
    const QByteArray delimiter = "--" + boundary;
    if (!body.startsWith(delimiter))
        return ParseResult::Malformed;
    PostedFields fields;
    qsizetype at = delimiter.size();
    // For "--b\r\nH\r\n\r\nv\r\n--b--", the delimiter "--b" makes at 3, the CRLF moves it to 5,
    // and the part runs up to the CRLF before the second "--b". Then at lands on its "--" and the
    // loop ends.
    while (true) {
        if (body.mid(at, 2) == "--")
            break; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return ParseResult::Malformed;
        at += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (next < 0)
            return ParseResult::Malformed;
        const ParseResult r = ReadPart(body.mid(at, next - at), fields);
        if (r != ParseResult::Ok)
            return r;
        // Skips the CRLF and the delimiter. Text after the closing "--" is never read.
        at = next + 2 + delimiter.size();
    }
    out = fields;
    return ParseResult::Ok;
}

// With repeated names, the earliest posted field wins.
QString FirstValue(const PostedFields& fields, const QString& name)
{
    for (const PostedField& f : fields) {
        if (f.name == name)
            return f.value;
    }
    return {};
}

bool HasField(const PostedFields& fields, const QString& name)
{
    for (const PostedField& f : fields) {
        if (f.name == name)
            return true;
    }
    return false;
}

} // namespace velmora::formmail
