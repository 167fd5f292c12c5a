#pragma once
// Replacing a file by bytes without ever leaving it half written: a temporary file beside it is
// written, flushed to disk and renamed over it. A short write (full disk, size limit) leaves the
// old file as it was.

#include <QByteArray>
#include <QString>

namespace velmora {

// False when the folder does not exist or any step fails; the old file then stays.
[[nodiscard]] bool ReplaceFileBytes(const QString& path, const QByteArray& bytes);

} // namespace velmora
