#pragma once
// The profile list of the first page: refilling it, following its selection, deleting a profile
// (with its folder) and making one primary. Changes to AppSettings and ProfileList stay in memory;
// the exit command and profile completion write them.

#include <QStringList>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ProfileListView;
struct ShellState;

class ProfileListController {
public:
    ProfileListController(ShellState& state, CommandRegistry& commands, MessageBoxPort& messages,
                          ProfileListView& view);
    ProfileListController(const ProfileListController&) = delete;
    ProfileListController& operator=(const ProfileListController&) = delete;

    // The commands that act on the selected row: edit, delete, set as primary.
    [[nodiscard]] static const QStringList& RowCommands();

    // actProList_lvList: refills the view and selects CurrentProfileIndex (or the primary row).
    void Refill();
    // A click on the list (or a keyboard move): the selected row, -1 for none.
    void OnListClicked(int selectedRow);
    // actProList_Delete.
    void DeleteProfile();
    // actProList_Default.
    void MakePrimary();

private:
    ShellState& state_;
    CommandRegistry& commands_;
    MessageBoxPort& messages_;
    ProfileListView& view_;
};

} // namespace velmora
