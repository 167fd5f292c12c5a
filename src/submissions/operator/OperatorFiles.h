#pragma once
// Operator commands change their files through one StoreCommit each, in the profile folder.

#include "foundation/StoreCommit.h"

#include <QString>

namespace velmora {

struct OperatorState;

// Makes the profile folder again when it has gone missing meanwhile, then commits. Throws
// StoreWriteError naming the file and the cause; the files are then as before the command.
void CommitOperatorFiles(const OperatorState& state, StoreCommit& commit);

} // namespace velmora
