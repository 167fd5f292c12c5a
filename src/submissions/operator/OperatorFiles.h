#pragma once
// Writing operator mode's store files: the whole file, atomically, into the profile folder (made
// again when it has gone missing).

#include "shell/foundation/StoreFile.h"

#include <QString>

namespace velmora {

// True when the file now holds exactly these lines.
[[nodiscard]] bool WriteOperatorFile(const QString& path, const LineList& lines);

// The same, ending the command with StoreWriteError when the file cannot be written.
void WriteOperatorFileOrFail(const QString& path, const LineList& lines);

// Ends the command with StoreWriteError naming the file.
[[noreturn]] void FailWritingOperatorFile(const QString& path);

} // namespace velmora
