#pragma once
// Looking up a few record Ids in a large store file (dbmain.vdb holds up to a million records)
// straight from its bytes: the file is read in blocks, each line's Id (the text before its first
// 0x03) is compared as bytes, and only the lines that carry one of the Ids are turned into text.
// No list of all lines is built and no other line is decoded.

#include <QSet>
#include <QString>
#include <QStringList>

namespace velmora {

// The lines of the file whose Id is one of ids, in file order. Lines end at CR LF, a lone CR or a
// lone LF, as LoadLineList reads them. A missing file gives none; a file that exists but cannot
// be read whole (a folder, a device or socket in its place, a failed or short read) throws
// StoreReadError naming it.
[[nodiscard]] QStringList StoredLinesWithIds(const QString& path, const QSet<QString>& ids);

} // namespace velmora
