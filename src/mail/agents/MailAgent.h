#pragma once
// The local mail agents: their ids (used as the Id of agent rows in pop3.vdb / smtp.vdb and as the
// Source of received units), the set of installed agents and the agent registered for "mailto".

#include <QLatin1String>
#include <QString>

namespace velmora {

namespace MailAgentId {
inline constexpr QLatin1String MsOutlook{"msoutlook"};
inline constexpr QLatin1String OutlookExpress{"msexpress"};
inline constexpr QLatin1String Undefined{"undefined"};
} // namespace MailAgentId

namespace MailAgentName {
inline constexpr QLatin1String MsOutlook{"MS Outlook"};
inline constexpr QLatin1String OutlookExpress{"Outlook Express"};
} // namespace MailAgentName

// The agent registered for "mailto" links.
enum class MailAgent { None, OutlookExpress, MsOutlook };

// Which agents are installed: MS Outlook, Outlook Express, both or neither.
struct InstalledMailAgents {
    bool msOutlook = false;
    bool outlookExpress = false;
    bool operator==(const InstalledMailAgents&) const = default;
};

// True for the ids of agent rows: "msoutlook", "msexpress" and "undefined" (exact text).
[[nodiscard]] inline bool IsAgentRowId(const QString& id)
{
    return id == MailAgentId::MsOutlook || id == MailAgentId::OutlookExpress || id == MailAgentId::Undefined;
}

} // namespace velmora
