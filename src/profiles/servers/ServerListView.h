#pragma once
// What the incoming and outgoing settings commands ask of their page: the server list view
// (lvProIncoming_List / lvProOutgoing_List) and the label naming the primary mail agent.

#include "profiles/servers/ServerListRules.h"

#include <QList>
#include <QString>

namespace velmora {

class ServerListView {
public:
    virtual ~ServerListView() = default;
    // Empties the list, sets the column captions (listColumn, "Default") and adds one row per
    // entry; nothing selected.
    virtual void ShowServerRows(const QString& listColumn, const QList<ServerListRow>& rows) = 0;
    // Selects one row (-1: none) without reporting it as a click.
    virtual void SelectServerRow(int row) = 0;
    // The label under the list (lbProIncoming_List / lbProOutgoing_List).
    virtual void SetPrimaryAgentText(const QString& text) = 0;
    // Gives the list the keyboard focus.
    virtual void FocusServerList() = 0;
};

} // namespace velmora
