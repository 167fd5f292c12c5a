#pragma once
// The commands of database mode that act on the found records: "Remove from list" (the list only),
// "Delete from database" (dbmain.vdb for good) and "Show selected record" (the record window).

#include <QString>

#include <vector>

namespace velmora {

class CommandRegistry;
class DatabaseListView;
class DatabaseModeController;
class MessageBoxPort;
class RecordContentPort;
struct DatabaseState;

class DatabaseRecordsController {
public:
    struct Ports {
        MessageBoxPort& messages;
        DatabaseListView& list;
        RecordContentPort& content;
    };

    // Gives actDBmain03, 04 and 05 their handlers; the destructor takes them away again.
    DatabaseRecordsController(DatabaseModeController& mode, CommandRegistry& commands, Ports ports);
    ~DatabaseRecordsController();
    DatabaseRecordsController(const DatabaseRecordsController&) = delete;
    DatabaseRecordsController& operator=(const DatabaseRecordsController&) = delete;

    // actDBmain03.
    void RemoveFromList();
    // actDBmain04. Each checked record takes away the database line equal to it (the last such
    // line); only when no line is equal, the last line with its Id. dbmain.vdb is replaced through
    // one StoreCommit, and the list changes only after it was. Throws StoreReadError when
    // dbmain.vdb cannot be read and StoreWriteError when it cannot be written; the file and the
    // list then stay as they were, so the same command can run again.
    void DeleteFromDatabase();
    // actDBmain05.
    void ShowSelectedRecord();

    // The database lines that the checked result lines take away (flags by database line).
    [[nodiscard]] static std::vector<char> LinesToDelete(const DatabaseState& state);

private:
    void RemoveCheckedFromResults();
    // dbmain.vdb without the checked records' lines, committed; DatabaseList is emptied either way.
    void WriteWithoutChecked();
    [[nodiscard]] bool HasChecked() const;
    void Tell(QLatin1String kind, QLatin1String caption, const QString& text);

    DatabaseModeController& mode_;
    DatabaseState& state_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
