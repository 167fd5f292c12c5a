#pragma once
// Whole-file access to the store's text files (UTF-8, lines ending in CR LF when written).
// Every whole-file write is atomic: a temporary file in the same folder is written, flushed to
// disk and renamed over the target, so a crash or a full disk leaves the old content intact.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

// The lines of one store file, held whole.
using LineList = QStringList;

// The lines of a file: a line ends at CR LF, a lone CR or a lone LF. A missing file gives an empty
// list; a file that exists but cannot be read whole throws StoreReadError ("The file … could not
// be read: …"), never an empty list. Text that is not valid UTF-8 is read as Latin-1 so no byte
// is lost.
[[nodiscard]] LineList LoadLineList(const QString& path);

// Replaces the file by every line followed by CR LF (an empty list gives an empty file).
// False when the folder does not exist or the file cannot be written; the old file then stays.
[[nodiscard]] bool SaveLineList(const QString& path, const LineList& lines);

// Every line of the file, each followed by CR LF; empty for an empty path or a missing file.
// Throws StoreReadError as LoadLineList does.
[[nodiscard]] QString ReadWholeFile(const QString& path);

// The first line whose key (text before its first 0x03) equals key without regard to case; lines
// without 0x03 or with an empty key never match. Empty for a blank key, empty path, missing file.
[[nodiscard]] QString FindLineByKey(const QString& path, const QString& key);

// Appends line + CR LF in one write, creating the file when missing. False for an empty path, a
// folder that does not exist, or a failed write.
[[nodiscard]] bool AppendLine(const QString& path, const QString& line);

// Replaces the file by bytes: a temporary file in the same folder is written, flushed to disk and
// renamed over it. False for an empty path, a folder that does not exist or any failed step (a
// short write on a full disk included); the old file then stays.
[[nodiscard]] bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes);

// Replaces the file's content by text + CR LF (atomically). False for an empty path, a folder that
// does not exist, or a failed write.
[[nodiscard]] bool WriteWholeFile(const QString& path, const QString& text);
// WriteWholeFile, or StoreWriteError ("The file could not be written: <path>").
void WriteWholeFileOrThrow(const QString& path, const QString& text);

} // namespace velmora
