#pragma once
// The start of a session (loading the application settings and the profile list, the first size
// of the window, the choice of the first mode) and its end (procFinishSession).

#include <QSize>
#include <QString>
#include <QStringList>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ShellView;
struct ShellState;

class StartupController {
public:
    StartupController(ShellState& state, CommandRegistry& commands, ShellView& view, MessageBoxPort& messages);
    StartupController(const StartupController&) = delete;
    StartupController& operator=(const StartupController&) = delete;

    // Loads the state, sizes and centres the window and enters the first mode: operator mode
    // for the primary profile, or the profile list manager.
    void StartSession();
    // Loads generalset.vdb and profilelist.vdb of the program folder (missing files: empty).
    void LoadState();
    // Sizes the window from IniWidth / IniHeight (defaults 600 x 400, at least 600 x 465) and
    // centres it. A stored value that is not a whole number gives way to the default and is kept
    // for ReportStoredSizeProblems.
    void ApplyStoredWindowSize();
    // Tells the user about each stored size that was not a whole number (once the window stands
    // where the message box is placed against it).
    void ReportStoredSizeProblems();
    // Runs "Profile operator" for the last profile line whose Id is ProDefault (letter case
    // counts), else "Profile settings" (the profile list manager). Should operator mode not open,
    // the profile list manager is entered so that the window shows something useful.
    void ChooseFirstMode();
    // Stores the window's outer size in IniWidth / IniHeight and writes generalset.vdb and
    // profilelist.vdb. False (after telling the user) when a file could not be written.
    [[nodiscard]] bool procFinishSession();

private:
    [[nodiscard]] int StoredLength(const QString& name, int defaultValue);
    // The messages for stored sizes that were not whole numbers, not yet shown.
    QStringList sizeProblems_;
    // Position of the last profile line whose Id equals PrimaryProfileId exactly, or -1.
    [[nodiscard]] int FindPrimaryProfile() const;

    ShellState& state_;
    CommandRegistry& commands_;
    ShellView& view_;
    MessageBoxPort& messages_;
};

} // namespace velmora
