/*
 * Commits an operator command's pending file changes, remaking the profile folder first; an empty
 * commit returns at once and touches no folder.
 */
#include "submissions/operator/OperatorFiles.h"

#include "foundation/StoreError.h"
#include "submissions/operator/OperatorState.h"

#include <QDir>

namespace velmora {

void CommitOperatorFiles(const OperatorState& state, StoreCommit& commit)
{
    if (commit.IsEmpty())
        return;
    if (!QDir().mkpath(state.ProfileFolder))
        ThrowNotWritten(state.SubmTempPath, QStringLiteral("its folder could not be made"));
    commit.Commit();
}

} // namespace velmora
