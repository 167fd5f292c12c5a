#pragma once
// Keeps a second copy of the program away from the store: a lock file in the data folder, held
// until this process ends (a lock left by a process that died is taken over).

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora {

class InstanceGuard {
public:
    // lockPath: the lock file, normally LockPathIn(ProgramFolder()).
    explicit InstanceGuard(const QString& lockPath);
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // The lock file of a data folder.
    [[nodiscard]] static QString LockPathIn(const QString& folder);
    // True when this process is the only running copy (it then holds the lock).
    [[nodiscard]] bool TryAcquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace velmora
