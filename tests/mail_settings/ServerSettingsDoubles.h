#pragma once
// Recording stand-ins for the server list page and scripted server dialogs, so the incoming and
// outgoing settings commands run headless.

#include "profiles/servers/ServerDialogPort.h"
#include "profiles/servers/ServerListView.h"

#include <functional>

namespace velmora::test {

class RecordingServerList : public ServerListView {
public:
    void ShowServerRows(const QString& listColumn, const QList<ServerListRow>& shown) override
    {
        column = listColumn;
        rows = shown;
        selected = -1;
        ++rebuilds;
    }
    void SelectServerRow(int row) override { selected = row; }
    void SetPrimaryAgentText(const QString& text) override { label = text; }
    void FocusServerList() override { ++focusCount; }

    QString column;
    QList<ServerListRow> rows;
    int selected = -1;
    int rebuilds = 0;
    QString label;
    int focusCount = 0;
};

// Answers each opening with `answer` (the values shown in, the outcome out); records what it showed.
class ScriptedServerDialog : public ServerDialogPort {
public:
    using Answer = std::function<std::optional<ServerDialogValues>(const ServerDialogValues&)>;

    [[nodiscard]] std::optional<ServerDialogValues> RunServerDialog(const ServerDialogValues& values) override
    {
        shown.append(values);
        return answer ? answer(values) : std::nullopt;
    }

    // The dialog closes with "ok" after edit changed the shown values.
    void OkAfter(std::function<void(ServerDialogValues&)> edit)
    {
        answer = [edit](const ServerDialogValues& in) {
            ServerDialogValues out = in;
            edit(out);
            return std::optional<ServerDialogValues>(out);
        };
    }

    Answer answer; // none: every opening ends with "cancel"
    QList<ServerDialogValues> shown;
};

} // namespace velmora::test
