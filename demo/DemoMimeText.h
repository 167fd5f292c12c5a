#pragma once
// Small helpers that write mail the way other mail programs do, so that the demo mailbox holds
// messages the program did not compose itself: charsets converted with iconv, quoted-printable and
// base64 bodies, RFC 2047 encoded words, multipart bodies. Output lines end in CR LF.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::demo {

enum class Cte { SevenBit, EightBit, QuotedPrintable, Base64 };

struct MimeHeader {
    const char* name;
    QString value; // already ASCII (encoded words where needed)
};
using MimeHeaders = QList<MimeHeader>;

// One body part: its header lines (each ending in CR LF) and its encoded content.
struct MimePart {
    QByteArray headers;
    QByteArray content;
};

// "<!" tag ">" value "</!" tag ">", with the value made unable to open or close a section, as the
// web form's script writes it.
[[nodiscard]] QString SectionText(const QString& tag, const QString& value);
// The text in the charset named (iconv); throws std::runtime_error when it cannot be converted.
[[nodiscard]] QByteArray EncodeCharset(const QString& text, const char* charset);
[[nodiscard]] QByteArray QuotedPrintable(const QByteArray& data);
[[nodiscard]] QByteArray Base64Lines(const QByteArray& data);
// The text as it is when it is ASCII, otherwise RFC 2047 "B" encoded words in that charset,
// folded onto continuation lines.
[[nodiscard]] QString EncodedWord(const QString& text, const QString& charset);
// "name" <address>, the name quoted or encoded as needed.
[[nodiscard]] QString AddressHeader(const QString& name, const QString& address, const QString& charset);

[[nodiscard]] MimePart TextPart(const QString& subtype, const QString& text, const char* charset, Cte cte);
[[nodiscard]] MimePart AttachmentPart(const QString& contentType, const QString& fileName, const QByteArray& data);
[[nodiscard]] QByteArray SinglePartMessage(const MimeHeaders& headers, const MimePart& part);
[[nodiscard]] QByteArray MultipartMessage(const MimeHeaders& headers, const QString& subtype, const QList<MimePart>& parts);

} // namespace velmora::demo
