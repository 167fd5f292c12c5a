#pragma once
// The files a stored record names (an HTML page, an attachment). Paths picked by the user were
// stored in lower case; on a case-sensitive file system the path as written is tried first, so a
// file whose folder holds capitals is still found.

#include <QString>

namespace velmora {

// The file a stored path names: the path trimmed, as written when that is a file, otherwise its
// lower-case form when that is one; empty when neither is.
[[nodiscard]] QString ResolveStoredPath(const QString& stored);

// The text of a stored HTML page as sent: the file read whole (UTF-8, or Latin-1 when it is not
// valid UTF-8), each line followed by CR LF. False when the page cannot be found or read.
[[nodiscard]] bool ReadStoredPage(const QString& stored, QString& text);

} // namespace velmora
