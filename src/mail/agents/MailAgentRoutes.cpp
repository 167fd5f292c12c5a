/*
 * Dispatches the agent halves of the routes. MailRouteForId maps an Id to a route by exact text.
 * ReceiveAgentMail and SendAgentMail switch on that route inside AgentOutcome, which turns the
 * agent function's bool and any AgentError into a RouteOutcome. Server and Undefined make the
 * lambda return false, giving the same not-started outcome as an agent that could not be had.
 */
#include "mail/agents/MailAgentRoutes.h"

#include "mail/agents/AgentError.h"
#include "mail/agents/ExpressAgent.h"
#include "mail/agents/MailAgent.h"
#include "mail/agents/OutlookAgent.h"

#include <functional>

namespace velmora {

namespace {

// Runs one call of an agent; false from it means the agent could not be had.
RouteOutcome AgentOutcome(const std::function<bool()>& call)
{
    try {
        // True means the agent ran, with no error to report.
        if (call())
            return RouteOutcome{{}, true};
    } catch (const AgentError& error) {
        // An AgentError thrown after the agent began becomes the result; its second field matches
        // the success case, unlike the refusal below. Other exception types are not caught here.
        return RouteOutcome{error.result(), true};
    }
    return RouteOutcome{MailResult{MailErrorKind::Agent, {}, {}}, false};
}

} // namespace

MailRoute MailRouteForId(const QString& id)
{
    if (id == MailAgentId::MsOutlook)
        return MailRoute::MsOutlook;
    if (id == MailAgentId::OutlookExpress)
        return MailRoute::OutlookExpress;
    if (id == MailAgentId::Undefined)
        return MailRoute::Undefined;
    // Any other text, including an empty Id or a different case such as "MSOutlook", is treated as
    // a server row.
    return MailRoute::Server;
}

RouteOutcome ReceiveAgentMail(const QString& agentId, TMailUnitList& list, const QString& marker, bool deleteFlag,
                              const MailAgentPlatform& platform)
{
    return AgentOutcome([&] {
        switch (MailRouteForId(agentId)) {
        case MailRoute::MsOutlook:
            return ReceiveOutlookMail(list, marker, deleteFlag, platform);
        case MailRoute::OutlookExpress:
            return ReceiveExpressMail(list, marker, deleteFlag, platform);
        case MailRoute::Server:
        case MailRoute::Undefined:
            break;
        }
        return false;
    });
}

RouteOutcome SendAgentMail(const QString& agentId, const TMailUnitList& list, ProgressSink& progress,
                           const MailAgentPlatform& platform)
{
    return AgentOutcome([&] {
        switch (MailRouteForId(agentId)) {
        case MailRoute::MsOutlook:
            return SendOutlookMail(list, progress, platform);
        case MailRoute::OutlookExpress:
            return SendExpressMail(list, progress, platform);
        case MailRoute::Server:
        case MailRoute::Undefined:
            break;
        }
        return false;
    });
}

} // namespace velmora
