#pragma once
// The profile editing session: opening it for a new or an existing profile with working copies of
// the profile's lists (ProfileSessionState), the general settings page, completion with its checks
// and the writing of the profile's files, and cancellation. Pages of the session change only the
// working copies; nothing reaches the disk before completion.

#include "foundation/StoreFile.h"
#include "profiles/GeneralSettingsView.h"

#include <QString>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ShellController;
struct ProfileSessionState;
struct ShellState;

class ProfileSessionController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        GeneralSettingsView& page;
    };

    ProfileSessionController(ShellState& state, ProfileSessionState& session, CommandRegistry& commands, Ports ports);
    ProfileSessionController(const ProfileSessionController&) = delete;
    ProfileSessionController& operator=(const ProfileSessionController&) = delete;

    // DelOrder values of the three deletion choices.
    [[nodiscard]] static QString DelOrderValue(DeletionChoice choice);
    [[nodiscard]] static DeletionChoice ChoiceOfDelOrder(const QString& value);

    // actProList_Add.
    void OpenNewProfile();
    // actProList_Edit: the profile at CurrentProfileIndex.
    void OpenSelectedProfile();
    // actProfileSet02: the general settings page as the user left it.
    void ShowGeneralSettings();
    // actProfileSet01: asks whether to save, then completes or cancels.
    void BackToBeginning();
    // actProfileOK: checks, writes the profile's files and the profile list, back to the start.
    // A file that cannot be written raises StoreWriteError; the session then stays open.
    void Complete();
    // actProfileCancel: drops every change and goes back to the start page.
    void Cancel();

    // True between opening and completion or cancellation.
    [[nodiscard]] bool IsOpen() const { return open_; }

private:
    void RegisterCommands();
    void ResetWorkingCopies();
    void LoadWorkingCopies(const QString& profileId);
    [[nodiscard]] GeneralPageValues StoredPageValues() const;
    [[nodiscard]] bool PassesChecks(const GeneralPageValues& values);
    void Refuse(const QString& text, const QString& pageCommand);
    void ApplySettings(const GeneralPageValues& values);
    void WriteProfileFiles(const QString& profileId);
    // The list of profiles with this session's line added or replaced; index: where it is.
    [[nodiscard]] LineList ProfileListWith(const GeneralPageValues& values, int& index) const;
    void Close();

    ShellState& state_;
    ProfileSessionState& session_;
    CommandRegistry& commands_;
    Ports ports_;
    bool open_ = false;
};

} // namespace velmora
