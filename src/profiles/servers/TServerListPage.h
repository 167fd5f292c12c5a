#pragma once
// An incoming or outgoing settings page as its commands see it: it adopts the list control the
// main window placed on the page (so the window's context menu stays with it), adds the label
// naming the primary mail agent under it, and reports the user's selection and double clicks.

#include "profiles/servers/ServerListView.h"

#include <QObject>

class QLabel;
class QTreeWidget;

namespace velmora {

class TServerListPage : public QObject, public ServerListView {
    Q_OBJECT
public:
    // Width of the "Default" column.
    static constexpr int DefaultColumnWidth = 75;

    // list: the page's list view; labelName: lbProIncoming_List / lbProOutgoing_List. The label
    // goes into the list's parent layout, under the list.
    TServerListPage(QTreeWidget* list, const QString& labelName, QObject* parent = nullptr);

    void ShowServerRows(const QString& listColumn, const QList<ServerListRow>& rows) override;
    void SelectServerRow(int row) override;
    void SetPrimaryAgentText(const QString& text) override;
    void FocusServerList() override;

    [[nodiscard]] QTreeWidget* List() const { return list_; }
    [[nodiscard]] QLabel* AgentLabel() const { return label_; }
    // The selected row, or -1.
    [[nodiscard]] int SelectedRow() const;

signals:
    // The user selected a row (-1: none).
    void rowClicked(int row);
    // The user double-clicked a row.
    void rowDoubleClicked(int row);

private:
    void SetUpColumns(const QString& listColumn);

    QTreeWidget* list_;
    QLabel* label_;
};

} // namespace velmora
