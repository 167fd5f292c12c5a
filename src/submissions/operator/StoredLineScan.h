#pragma once
// Looking up a few record Ids in a large store file (dbmain.vdb holds up to a million records)
// straight from its bytes: the file is read in blocks, each line's Id (the text before its first
// 0x03) is compared as bytes, and only the lines that carry one of the Ids are turned into text.
// No list of all lines is built and no other line is decoded.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct stat;

namespace velmora {

// Called with the Id of every line (its bytes before the first 0x03; lines without one, or with
// an empty one, carry none), in file order.
using StoredIdVisitor = std::function<void(const char* id, qsizetype size)>;

// What a caller may see of one scan besides the lines found: the file as opened (before its first
// byte is read), every Id, and the file once read to its end (fstat of the same descriptor).
struct StoredScanHooks {
    std::function<void(const struct stat& opened)> opened;
    StoredIdVisitor id;
    std::function<void(const struct stat& read)> finished;
};

// The lines of the file whose Id is one of ids, in file order. Lines end at CR LF, a lone CR or a
// lone LF, as LoadLineList reads them. A missing file gives none; a file that exists but cannot
// be read whole (a folder, a device or socket in its place, a failed or short read) throws
// StoreReadError naming it.
// With hooks, the whole file is read even when no Id is wanted.
[[nodiscard]] QStringList StoredLinesWithIds(const QString& path, const QSet<QString>& ids,
                                             const StoredScanHooks& hooks = {});

// Every Id of these bytes, split into lines by the same rules (the bytes after the last line end
// are a line of their own).
void VisitStoredIds(const QByteArray& bytes, const StoredIdVisitor& visit);

} // namespace velmora
