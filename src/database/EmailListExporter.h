#pragma once
// "Save e-mail list" (actDBmain06) and "Save as CSV" (actDBsaveCsv): the found records written to a
// file the user names. The chosen path is used as written (letter case kept); the file dialog
// asks before an existing file is replaced.

#include <QString>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class SaveFilePort;
struct DatabaseState;

class EmailListExporter {
public:
    struct Ports {
        MessageBoxPort& messages;
        SaveFilePort& files;
    };

    // The command added for the CSV export, beside "Save e-mail list".
    static constexpr const char* CsvCommand = "actDBsaveCsv";

    // Gives both commands their handlers (adding the CSV one); the destructor takes them away.
    EmailListExporter(const DatabaseState& state, CommandRegistry& commands, Ports ports);
    ~EmailListExporter();
    EmailListExporter(const EmailListExporter&) = delete;
    EmailListExporter& operator=(const EmailListExporter&) = delete;

    void SaveEmailList();
    void SaveCsv();

private:
    void Export(const QString& presetName, const QString& filter, const QByteArray& content, const QString& done);

    const DatabaseState& state_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
