#pragma once
// The profile list of the first page (lvProList_List) as the profile list controller sees it. It
// adopts the list control the main window placed on the page, so the window's context menu and
// double click stay with it, and reports the user's selection as clicks.

#include "profiles/ProfileListView.h"

#include <QObject>

class QTreeWidget;

namespace velmora {

class TImageList;

class TProfileListView : public QObject, public ProfileListView {
    Q_OBJECT
public:
    // list: the page's lvProList_List; pictures: the main window's picture list.
    TProfileListView(QTreeWidget* list, const TImageList& pictures, QObject* parent = nullptr);

    void ShowProfileRows(const QList<ProfileListRow>& rows) override;
    void SelectProfileRow(int row) override;
    [[nodiscard]] int SelectedProfileRow() const override;
    void FocusProfileList() override;

    [[nodiscard]] QTreeWidget* List() const { return list_; }

signals:
    // The user selected a row (-1: none).
    void rowClicked(int row);

private:
    void SetUpColumns();

    QTreeWidget* list_;
    const TImageList& pictures_;
};

} // namespace velmora
