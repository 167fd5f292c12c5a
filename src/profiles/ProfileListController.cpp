/*
 * Drives the profile list on the first page from ShellState: ProfileList holds encoded
 * RProfileUnit lines, CurrentProfileIndex the chosen row and AppSettings' ProDefault the primary
 * profile's id. Refill rebuilds the view rows from these and chooses a row to select.
 * DeleteProfile and MakePrimary change the state first and then call Refill, so the view always
 * shows what is in memory.
 */
#include "profiles/ProfileListController.h"

#include "profiles/ProfileListView.h"
#include "profiles/ProfileMessages.h"
#include "foundation/StoreError.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellPicture.h"
#include "shell/core/ShellState.h"

namespace velmora {

namespace M = ProfileMessages;

ProfileListController::ProfileListController(ShellState& state, CommandRegistry& commands, MessageBoxPort& messages,
                                             ProfileListView& view)
    : state_(state), commands_(commands), messages_(messages), view_(view)
{
    commands_.SetHandler(QStringLiteral("actProList_lvList"), [this] { Refill(); });
    commands_.SetHandler(QStringLiteral("actProList_Delete"), [this] { DeleteProfile(); });
    commands_.SetHandler(QStringLiteral("actProList_Default"), [this] { MakePrimary(); });
}

// actProList_Edit is enabled and disabled with the others, though its handler is not set here.
const QStringList& ProfileListController::RowCommands()
{
    static const QStringList names{QStringLiteral("actProList_Edit"), QStringLiteral("actProList_Delete"),
                                   QStringLiteral("actProList_Default")};
    return names;
}

void ProfileListController::Refill()
{
    // With no profiles the row commands are disabled and no row is chosen.
    if (state_.ProfileList.isEmpty()) {
        view_.ShowProfileRows({});
        state_.CurrentProfileIndex = -1;
        commands_.DisableLinks(RowCommands());
        return;
    }
    commands_.EnableLinks(RowCommands());
    // The primary id is read back from AppSettings on every refill, so PrimaryProfileId follows
    // the stored setting.
    state_.PrimaryProfileId = state_.AppSettings.GetValue(SettingName::ProDefault);
    QList<ProfileListRow> rows;
    int primaryRow = -1;
    for (const QString& line : std::as_const(state_.ProfileList)) {
        const auto profile = DecodeRecord<RProfileUnit>(line);
        // No stored primary id marks no row, not the rows whose id is empty.
        const bool primary = !state_.PrimaryProfileId.isEmpty() && profile.Id == state_.PrimaryProfileId;
        if (primary)
            primaryRow = static_cast<int>(rows.size());
        rows.append({profile.Name, profile.Id, primary ? ShellPicture::PrimaryProfile : ShellPicture::Profile});
    }
    view_.ShowProfileRows(rows);
    // A chosen row that is still valid is kept; otherwise the primary row is chosen, or the first.
    // Example: three profiles, the primary at row 2 and index -1 give row 2; with no primary, row
    // 0.
    if (state_.CurrentProfileIndex < 0 || state_.CurrentProfileIndex >= rows.size())
        state_.CurrentProfileIndex = primaryRow >= 0 ? primaryRow : 0;
    // SelectProfileRow reports no click, so the index is set here and not through OnListClicked.
    view_.SelectProfileRow(state_.CurrentProfileIndex);
    view_.FocusProfileList();
}

void ProfileListController::OnListClicked(int selectedRow)
{
    state_.CurrentProfileIndex = selectedRow;
    if (selectedRow >= 0)
        commands_.EnableLinks(RowCommands());
    else
        commands_.DisableLinks(RowCommands());
}

void ProfileListController::DeleteProfile()
{
    const int index = state_.CurrentProfileIndex;
    if (index < 0 || index >= state_.ProfileList.size()) {
        (void)messages_.GetAnswer(M::Mistake, M::Restricted, M::DeleteNothingChosen);
        return;
    }
    // Cancel leaves both the list and the settings as they were.
    if (messages_.GetAnswer(M::Question, M::Confirm, M::DeleteQuestion) == M::Cancel)
        return;
    state_.CurrentProfile = DecodeRecord<RProfileUnit>(state_.ProfileList.at(index));
    const QString id = state_.CurrentProfile.Id;
    // Matched against the stored setting, so deleting the primary profile leaves ProDefault empty.
    if (!id.isEmpty() && state_.AppSettings.GetValue(SettingName::ProDefault) == id) {
        state_.AppSettings.SetValue(SettingName::ProDefault, QString());
        state_.PrimaryProfileId.clear();
    }
    // The row goes from memory before the folder is touched; a failed folder removal does not
    // bring it back.
    state_.ProfileList.removeAt(index);
    // An id that cannot name a folder of its own has no folder to remove.
    const bool folderGone = !IsUsableProfileId(id) || DeleteProfileStore(id);
    // The list is redrawn before the throw below, so the view already shows the profile as gone.
    Refill();
    if (!folderGone)
        throw StoreWriteError(QStringLiteral("The folder of the deleted profile could not be removed: %1")
                                  .arg(ProfileFolder(id))
                                  .toStdString());
}

void ProfileListController::MakePrimary()
{
    // Uses the view's selected row, not CurrentProfileIndex; with no valid selection the command
    // does nothing.
    const int row = view_.SelectedProfileRow();
    if (row < 0 || row >= state_.ProfileList.size())
        return;
    state_.CurrentProfile = DecodeRecord<RProfileUnit>(state_.ProfileList.at(row));
    state_.PrimaryProfileId = state_.CurrentProfile.Id;
    // Written to AppSettings in memory only; Refill then reads it back and marks the new primary
    // row.
    state_.AppSettings.SetValue(SettingName::ProDefault, state_.PrimaryProfileId);
    Refill();
}

} // namespace velmora
