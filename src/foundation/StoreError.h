#pragma once
// Errors of the profile store. Each ends the command in progress; the main window shows its text
// and the program keeps running. The texts name the file and the cause.

#include <QString>

#include <stdexcept>
#include <string>

namespace velmora {

// A folder or file of the store could not be created, written, renamed or removed.
class StoreWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A store file exists but could not be read whole (a folder or a device in its place, a failed or
// short read). Never taken for an empty list.
class StoreReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "The file <path> could not be written: <cause>"
[[nodiscard]] QString FileNotWrittenText(const QString& path, const QString& cause);
// "The file <path> could not be read: <cause>"
[[nodiscard]] QString FileNotReadText(const QString& path, const QString& cause);

[[noreturn]] void ThrowNotWritten(const QString& path, const QString& cause);

// "The file could not be written: <path>": a whole-file save outside a commit failed (the save
// gives no cause).
[[nodiscard]] QString FileNotSavedText(const QString& path);
// The one way such a save ends a command: throws StoreWriteError (FileNotSavedText) unless saved.
void RequireSaved(bool saved, const QString& path);
[[noreturn]] void ThrowNotRead(const QString& path, const QString& cause);

} // namespace velmora
