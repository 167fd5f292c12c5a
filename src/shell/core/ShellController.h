#pragma once
// The commands of the shell: entering each mode of the main window (page, title, link group,
// control bar, CurrentMode, mode menu), the View and Help commands and the exit command. It
// registers every command of the window; the other parts of the program give theirs a handler.

#include "shell/core/ShellMode.h"

#include <QString>

namespace velmora {

class CommandRegistry;
class DesktopPort;
class HelpViewerPort;
class MessageBoxPort;
class ShellView;
class StartupController;
struct ModeSpec;
struct ShellState;
struct ViewSizeItem;

// How the general settings page was entered.
enum class GeneralSettingsEntry { AddProfile, EditProfile, FromProfileSettings };

// What closing the main window by the window manager does.
enum class CloseDecision {
    Now,      // close at once
    Stay,     // keep the window open
    AfterRun, // the mail run in progress was asked to stop: close once it and its command have ended
};

class ShellController {
public:
    struct Ports {
        ShellView& view;
        MessageBoxPort& messages;
        DesktopPort& desktop;
        HelpViewerPort& help;
    };

    ShellController(ShellState& state, CommandRegistry& commands, StartupController& startup, Ports ports);
    ShellController(const ShellController&) = delete;
    ShellController& operator=(const ShellController&) = delete;

    // Key of AppSettings holding the address opened by "Brasko on the Web", and its default.
    static constexpr const char* WebSiteKey = "WebSiteUrl";
    static constexpr const char* DefaultWebSite = "https://www.brasko.com/";

    // The modes (one method per row of the modes table).
    void EnterStartPage();
    void EnterProfileListManager();
    void EnterGeneralSettings(GeneralSettingsEntry entry);
    void EnterWebFormStructure();
    void EnterReplyTemplates();
    void EnterIncomingSettings();
    void EnterOutgoingSettings();
    void EnterWebFormPreview();
    // Operator list of CurrentProfile; byProfileOperator: entered by "Profile operator".
    void EnterOperatorList(bool byProfileOperator);
    // Operator form; position counted from 1.
    void EnterOperatorForm(int position);
    void EnterDatabase();

    // The last mode entered, or none before the first.
    [[nodiscard]] std::optional<ShellMode> ActiveMode() const { return activeMode_; }

    // View menu.
    void ShowMenuPanel(bool shown);
    void ApplyViewSize(const ViewSizeItem& item);
    // Help menu and help links. When the desktop finds no program to open the manual or the web
    // page, a message says what could not be opened.
    void ShowUserManual();
    void OpenHelpTopic(const QString& topic);
    void OpenWebSite();
    // "Quit program" / "Exit": asks, then finishes the session and closes the window.
    void ExitProgram();
    // The window is being closed other than by the exit command. During a mail run it asks
    // whether to cancel the run and close; on "ok" it asks the run to stop.
    [[nodiscard]] CloseDecision DecideClose();
    static constexpr const char* CloseDuringRunText = "A mail run is in progress. Cancel it and close Velmora?";
    // Refills the profile list of page 0 from ProfileList.
    void RefillProfileList();

private:
    void RegisterCommands();
    void BindShellHandlers();
    void BindHelpHandlers();
    void Bind(const QString& name, void (ShellController::*method)());
    void Apply(const ModeSpec& spec, const QString& title);
    void SetMainLinksForManager(bool managing);
    void ReportNotOpened(const QString& text);

    ShellState& state_;
    CommandRegistry& commands_;
    StartupController& startup_;
    Ports ports_;
    std::optional<ShellMode> activeMode_;
};

} // namespace velmora
