#pragma once
// Writing operator mode's store files: the whole file, atomically, into the profile folder (made
// again when it has gone missing).

#include "shell/foundation/StoreFile.h"

#include <QString>

namespace velmora {

// Ends the command with StoreWriteError naming the file when it cannot be written.
void WriteOperatorFileOrFail(const QString& path, const LineList& lines);

} // namespace velmora
