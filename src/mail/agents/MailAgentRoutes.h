#pragma once
// The one place where an incoming source's or outgoing route's Id picks between a server and a
// local mail agent. Callers use ReceiveAgentMail / SendAgentMail for the agent routes and their
// POP3 / SMTP functions for MailRoute::Server.

#include "mail/message/TMailUnit.h"

namespace velmora {

class MailAgentPlatform;
class ProgressSink;

enum class MailRoute {
    Server,         // a POP3 or SMTP server row
    MsOutlook,      // "msoutlook"
    OutlookExpress, // "msexpress"
    Undefined,      // "undefined": an agent row that names no agent
};

[[nodiscard]] MailRoute MailRouteForId(const QString& id);

// Receives through the agent that agentId names; false for any other id.
[[nodiscard]] bool ReceiveAgentMail(const QString& agentId, TMailUnitList& list, const QString& marker, bool deleteFlag,
                                    const MailAgentPlatform& platform);

// Sends through the agent that agentId names; false for any other id.
[[nodiscard]] bool SendAgentMail(const QString& agentId, const TMailUnitList& list, ProgressSink& progress,
                                 const MailAgentPlatform& platform);

} // namespace velmora
