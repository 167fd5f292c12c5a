#pragma once
// The fields of one posted form, read from the request body the way browsers send them:
// application/x-www-form-urlencoded or multipart/form-data (text fields only). Strict: malformed
// percent-encoding, invalid UTF-8 or a NUL character make the request unreadable instead of being
// repaired, so what reaches the mail is exactly what the visitor's browser sent.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::formmail {

struct PostedField {
    QString name;
    QString value;
};
using PostedFields = QList<PostedField>;

enum class BodyKind { UrlEncoded, Multipart, Unsupported };

// The kind named by a CONTENT_TYPE value (media type without regard to case, parameters aside).
[[nodiscard]] BodyKind BodyKindOf(const QByteArray& contentType);

enum class ParseResult { Ok, Malformed, HasFile };

[[nodiscard]] ParseResult ParseUrlEncoded(const QByteArray& body, PostedFields& out);
[[nodiscard]] ParseResult ParseMultipart(const QByteArray& contentType, const QByteArray& body, PostedFields& out);

// The value of the first field of that name; empty when there is none.
[[nodiscard]] QString FirstValue(const PostedFields& fields, const QString& name);
[[nodiscard]] bool HasField(const PostedFields& fields, const QString& name);

} // namespace velmora::formmail
