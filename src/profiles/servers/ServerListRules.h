#pragma once
// Rules shared by the incoming (RPOP3Host) and outgoing (RSMTPHost) lists of a profile: the
// agent-row check, the single default and what one row of the list view shows.

#include "mail/agents/MailAgent.h"
#include "foundation/RecordCodec.h"
#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QList>
#include <concepts>

namespace velmora {

template <class R>
concept ServerRecord = std::same_as<R, RPOP3Host> || std::same_as<R, RSMTPHost>;

// One row of a server list view.
struct ServerListRow {
    QString caption;        // Name, or Host when Name is empty
    bool agent = false;     // agent icon instead of server icon
    bool isDefault = false; // default marker in the "Default" column
    bool operator==(const ServerListRow&) const = default;
};

namespace ServerListRules {

// The first line whose record has this Id, or -1.
template <ServerRecord R>
[[nodiscard]] qsizetype FindById(const QList<R>& records, const QString& id)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].Id == id)
            return i;
    }
    return -1;
}

// The list brought in line with the installed agents: MS Outlook's row (the first stored one, or a
// new one) when it is installed, then Outlook Express's likewise, then every row that is not an
// agent row, in order. Rows of agents no longer installed, second rows of an agent and "undefined"
// rows are dropped. Throws ConversionError for a line that does not decode.
template <ServerRecord R>
[[nodiscard]] LineList CheckAgentRows(const LineList& lines, InstalledMailAgents installed)
{
    const QList<R> records = DecodeRecords<R>(lines);
    LineList result;
    const auto addAgent = [&](QLatin1String id, QLatin1String name) {
        const qsizetype found = FindById(records, id);
        if (found >= 0) {
            result.append(lines[found]);
            return;
        }
        R row = ClearRecord<R>();
        row.Id = id;
        row.Name = name;
        result.append(EncodeRecord(row));
    };
    if (installed.msOutlook)
        addAgent(MailAgentId::MsOutlook, MailAgentName::MsOutlook);
    if (installed.outlookExpress)
        addAgent(MailAgentId::OutlookExpress, MailAgentName::OutlookExpress);
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!IsAgentRowId(records[i].Id))
            result.append(lines[i]);
    }
    return result;
}

// Default "yes" on the row at index and "no" on every other row, each line re-encoded in place.
template <ServerRecord R>
void MakeOnlyDefault(LineList& lines, qsizetype index)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        R row = DecodeRecord<R>(lines[i]);
        row.Default = i == index ? QStringLiteral("yes") : QStringLiteral("no");
        lines[i] = EncodeRecord(row);
    }
}

// The last row whose Default is "yes", or -1.
template <ServerRecord R>
[[nodiscard]] qsizetype LastDefault(const QList<R>& records)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].Default == QLatin1String("yes"))
            found = i;
    }
    return found;
}

// The rows of the list view; only the last default carries the marker.
template <ServerRecord R>
[[nodiscard]] QList<ServerListRow> ViewRows(const QList<R>& records)
{
    QList<ServerListRow> rows;
    const qsizetype lastDefault = LastDefault(records);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const R& row = records[i];
        rows.append({row.Name.isEmpty() ? row.Host : row.Name, IsAgentRowId(row.Id), i == lastDefault});
    }
    return rows;
}

} // namespace ServerListRules

} // namespace velmora
