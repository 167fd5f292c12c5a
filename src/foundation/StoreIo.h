#pragma once
// The system calls through which the store changes files. Each write, fsync, rename, truncation
// and removal is one counted step; a test can make the n-th step fail with an error number of its
// choice (StoreFaults), so that every write of a command can be made to fail in turn. The program
// itself never sets a fault.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velmora {

namespace StoreFaults {
// Makes the step numbered `step` (1 = the next step counted from now) fail with `error`.
void FailStep(int step, int error);
// The process ends (as by a crash: _exit, no clean-up) just before the step numbered `step`.
void CrashAtStep(int step);
// No step fails from now on; the step count starts again at 0.
void Clear();
// Steps counted since the last Clear (or FailStep).
[[nodiscard]] int Steps();
} // namespace StoreFaults

namespace StoreIo {

// Each returns an empty text on success, else the cause (strerror of the failing call).
[[nodiscard]] QString WriteNewFile(const QString& path, const QByteArray& bytes); // created, written, fsynced
[[nodiscard]] QString AppendAt(const QString& path, std::int64_t offset, const QByteArray& bytes); // truncate to offset, write, fsync
[[nodiscard]] QString AppendDurably(const QString& path, const QByteArray& bytes); // O_APPEND write + fdatasync
// O_APPEND write without a sync: a crash of the program keeps the bytes, a power cut may not until
// SyncData (and, for a file this call made, *created, SyncFolder of its folder) has followed.
[[nodiscard]] QString Append(const QString& path, const QByteArray& bytes, bool* created = nullptr);
[[nodiscard]] QString SyncData(const QString& path); // fdatasync of an existing file
[[nodiscard]] QString Rename(const QString& from, const QString& to);
[[nodiscard]] QString Remove(const QString& path); // a missing file is no error
[[nodiscard]] QString SyncFolder(const QString& folder);

// The whole content of a file. A missing file gives `exists` false and no error; a file that
// exists but is not a regular file, cannot be opened or is read short gives the cause.
struct ReadResult {
    bool exists = false;
    QByteArray bytes;
    QString error;
};
[[nodiscard]] ReadResult ReadAll(const QString& path);
// The byte at offset size - 1 of the file, or -1 when it cannot be read.
[[nodiscard]] int LastByte(const QString& path, std::int64_t size);
// The size of a regular file; -1 when missing; -2 (and the cause) when it is no regular file.
[[nodiscard]] std::int64_t FileSize(const QString& path, QString* cause = nullptr);

} // namespace StoreIo
} // namespace velmora
