#pragma once
// Decodes a raw received message (RFC 5322 / MIME) with GMime into a ReceivedMessage.
// The body is the first text/plain part that holds the profile's marker; when no such part
// exists, the last text part that names no file, in message order (so of a plain and an HTML
// alternative the later one counts); a message without parts gives its decoded body.
// Transfer encodings are undone and every charset is turned into Unicode: text declared UTF-8 is
// read as UTF-8 with U+FFFD for each unreadable byte, text in another declared charset goes
// through iconv (U+FFFD for what cannot be converted), and text that names no charset is taken as
// UTF-8 when valid and as Latin-1 otherwise. NUL characters are dropped, never cut the body.

#include "mail/message/ReceivedMessage.h"
#include <QByteArray>

namespace velmora {

class MimeReader {
public:
    // marker: the profile's identifier (may be empty). receivedAt: the date given to a message
    // whose Date header is missing or unreadable (may be invalid, which leaves the date invalid).
    [[nodiscard]] static ReceivedMessage Read(const QByteArray& raw, const QString& marker = {},
                                              const QDateTime& receivedAt = {});
};

} // namespace velmora
