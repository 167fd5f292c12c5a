#include "shell/core/InstanceGuard.h"

#include "foundation/TextUtils.h"

namespace velmora {

InstanceGuard::InstanceGuard(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    // Held for the whole run: never considered stale while its owner is alive.
    lock_->setStaleLockTime(0);
}

QString InstanceGuard::LockPathIn(const QString& folder)
{
    return JoinPath(folder, QStringLiteral("velmora.lock"));
}

bool InstanceGuard::TryAcquire()
{
    return lock_->tryLock(10);
}

} // namespace velmora
