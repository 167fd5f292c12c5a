#pragma once
// The one place where an incoming source's or outgoing route's Id picks between a server and a
// local mail agent. ReceiveThroughRoute (IncomingRoute.h) and SendThroughRoute (OutgoingRoute.h)
// make that choice for their callers; ReceiveAgentMail / SendAgentMail are their agent halves.

#include "mail/message/TMailUnit.h"
#include "mail/transport/RouteOutcome.h"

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

// Receives through the agent that agentId names. Not started (kind Agent, no text) for any other
// id and when the agent cannot be had; an error of the agent after it started ends the route with
// that error (kind Agent, the agent's text), units accepted before it staying in list.
[[nodiscard]] RouteOutcome ReceiveAgentMail(const QString& agentId, TMailUnitList& list, const QString& marker,
                                            bool deleteFlag, const MailAgentPlatform& platform);

// Sends through the agent that agentId names. Not started (kind Agent, no text) for any other id
// and when the agent refused the list; an error of the agent after it started ends the route with
// that error, the units before it having gone out.
[[nodiscard]] RouteOutcome SendAgentMail(const QString& agentId, const TMailUnitList& list, ProgressSink& progress,
                                         const MailAgentPlatform& platform);

} // namespace velmora
