#pragma once
// Decodes a raw received message (RFC 5322 / MIME) with GMime into a ReceivedMessage.
// The body is the text of the last text part that names no file, in message order (so of a plain
// and an HTML alternative the later one counts); a message without parts gives its decoded body.
// Transfer encodings are undone and every charset is turned into Unicode; text that names no
// charset is taken as UTF-8 when valid and as Latin-1 otherwise.

#include "mail/ReceivedMessage.h"
#include <QByteArray>

namespace velmora {

class MimeReader {
public:
    [[nodiscard]] static ReceivedMessage Read(const QByteArray& raw);
};

} // namespace velmora
