/*
 * Runs the start and the end of a session against the shared ShellState. StartSession loads the
 * settings and the profile list, sizes and centres the window, reports bad stored sizes and picks
 * the first mode. It picks that mode by running commands through the registry. Size problems found
 * while sizing are kept in sizeProblems_ until they are reported. procFinishSession writes the
 * window size and both files back, and tells its caller whether the program may close.
 */
#include "shell/core/StartupController.h"

#include "shell/core/CommandRegistry.h"
#include "foundation/ConversionError.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellState.h"
#include "shell/core/ShellView.h"
#include "shell/core/WindowSizeRules.h"

#include <utility>

namespace velmora {

StartupController::StartupController(ShellState& state, CommandRegistry& commands, ShellView& view,
                                     MessageBoxPort& messages)
    : state_(state), commands_(commands), view_(view), messages_(messages)
{
}

void StartupController::StartSession()
{
    // The order matters. Sizing reads AppSettings, so loading must come first. Reporting waits for
    // the window to be placed, because the message boxes are placed against it. The mode is chosen
    // last.
    LoadState();
    ApplyStoredWindowSize();
    ReportStoredSizeProblems();
    ChooseFirstMode();
}

void StartupController::LoadState()
{
    state_.AppSettings = LoadAppSettings();
    // Reset because the list is reloaded, so any earlier position may no longer match a line.
    state_.CurrentProfileIndex = -1;
    state_.ProfileList = LoadProfileList();
}

int StartupController::StoredLength(const QString& name, int defaultValue)
{
    const QString text = state_.AppSettings.GetValue(name);
    if (const auto value = WindowSizeRules::ParseStoredLength(text, defaultValue))
        return *value;
    // For example, "abc" stored for IniWidth adds a message here and gives back the default width.
    sizeProblems_.append(QStringLiteral("\"%1\" is not a valid whole number for %2. The default window size is used.")
                             .arg(text, name));
    return defaultValue;
}

void StartupController::ReportStoredSizeProblems()
{
    // Taking the list empties it, so a second call shows nothing already shown.
    const QStringList problems = std::exchange(sizeProblems_, {});
    for (const QString& text : problems)
        (void)messages_.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

void StartupController::ApplyStoredWindowSize()
{
    const int width = StoredLength(SettingName::IniWidth, WindowSizeRules::DefaultWidth);
    const int height = StoredLength(SettingName::IniHeight, WindowSizeRules::DefaultHeight);
    // Bounded first, then centred on the current screen.
    const QSize size = WindowSizeRules::Bounded(QSize(width, height));
    view_.SetWindowGeometry(WindowSizeRules::Centred(size, view_.ScreenSize()));
}

int StartupController::FindPrimaryProfile() const
{
    int found = -1;
    // The loop never stops early, so a later match overwrites an earlier one and the last match
    // wins; QString equality makes letter case count.
    for (int i = 0; i < state_.ProfileList.size(); ++i) {
        if (DecodeRecord<RProfileUnit>(state_.ProfileList.at(i)).Id == state_.PrimaryProfileId)
            found = i;
    }
    return found;
}

void StartupController::ChooseFirstMode()
{
    const QString listManager = QStringLiteral("actMainWork02");
    // With no profiles, ProDefault is not read, and PrimaryProfileId keeps its previous value.
    if (state_.ProfileList.isEmpty()) {
        commands_.Run(listManager);
        return;
    }
    state_.PrimaryProfileId = state_.AppSettings.GetValue(SettingName::ProDefault);
    // An empty id skips the search and counts as not found.
    const int primary = state_.PrimaryProfileId.isEmpty() ? -1 : FindPrimaryProfile();
    if (primary < 0) {
        commands_.Run(listManager);
        return;
    }
    state_.CurrentProfile = DecodeRecord<RProfileUnit>(state_.ProfileList.at(primary));
    state_.CurrentProfileIndex = primary;
    // Whether operator mode opened is judged only by CurrentMode changing across the command.
    const QString modeBefore = state_.CurrentMode;
    commands_.Run(QStringLiteral("actMainWork01"));
    if (state_.CurrentMode == modeBefore)
        commands_.Run(listManager);
}

bool StartupController::procFinishSession()
{
    const QSize outer = view_.WindowOuterSize();
    // The outer size is stored as decimal text, the form StoredLength parses back at the next
    // start.
    state_.AppSettings.SetValue(SettingName::IniWidth, QString::number(outer.width()));
    state_.AppSettings.SetValue(SettingName::IniHeight, QString::number(outer.height()));
    const bool settingsSaved = SaveAppSettings(state_.AppSettings);
    // Both files are written before the result is tested, so a failed settings write does not stop
    // the profile list write.
    const bool listSaved = SaveProfileList(state_.ProfileList);
    if (settingsSaved && listSaved)
        return true;
    (void)messages_.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted,
                              QStringLiteral("The settings and the profile list could not be written to %1. "
                                             "The program stays open.")
                                  .arg(ProgramFolder()));
    // False tells the caller to keep the window open.
    return false;
}

} // namespace velmora
