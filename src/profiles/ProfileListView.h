#pragma once
// What the profile list controller asks of the list view of the first page (lvProList_List).

#include <QList>
#include <QString>

namespace velmora {

// One row of the profile list: the profile's name with its picture, and its id.
struct ProfileListRow {
    QString name;
    QString id;
    int picture = -1; // position in the main window's picture list
    bool operator==(const ProfileListRow&) const = default;
};

class ProfileListView {
public:
    virtual ~ProfileListView() = default;
    // Clears the list, sets the column captions and adds the rows in order; nothing selected.
    virtual void ShowProfileRows(const QList<ProfileListRow>& rows) = 0;
    // Selects one row (-1: none) without reporting it as a click.
    virtual void SelectProfileRow(int row) = 0;
    // The selected row, or -1.
    [[nodiscard]] virtual int SelectedProfileRow() const = 0;
    // Gives the list the keyboard focus.
    virtual void FocusProfileList() = 0;
};

} // namespace velmora
