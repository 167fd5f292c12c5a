#pragma once
// The text of one MIME part as the program keeps it: transfer encoding undone, charset turned into
// Unicode, every line break as CR LF and no NUL characters. Included only by the Mime* sources.
//
// Charsets: declared UTF-8 is read as UTF-8 with U+FFFD for each unreadable sequence; another
// declared charset goes through iconv (U+FFFD for each byte it cannot convert); no charset (or
// US-ASCII) is UTF-8 when the whole text is valid UTF-8 and Latin-1 otherwise. The common cases
// (UTF-8, no charset) are decoded chunk by chunk straight into the result, so a large part never
// exists as a second whole copy in memory.

#include "mail/message/MimeGlib.h"

#include <QString>

namespace velmora {

// charset: the part's declared charset, or nullptr when it names none (or is not text).
[[nodiscard]] QString DecodePartText(GMimePart* part, const char* charset);

// Appends text to out with every CR LF, lone CR and lone LF as CR LF and NULs dropped; keeps the
// state between calls so a CR LF split over two chunks stays one line break.
class LineEndNormalizer {
public:
    void append(QString& out, QStringView text);

private:
    bool afterCr_ = false;
};

} // namespace velmora
