#include "mail/agents/IncomingRoute.h"

#include "mail/agents/AgentError.h"
#include "mail/agents/ExpressAgent.h"
#include "mail/agents/MailAgentRoutes.h"
#include "mail/agents/OutlookAgent.h"
#include "foundation/PasswordVault.h"
#include "mail/auth/OAuthServerSignIn.h"

#include <QStringList>

#include <iterator>

namespace velmora {

namespace {

// Calls the agent's end step however the agent's run ends.
class AgentRunning {
public:
    explicit AgentRunning(const IncomingRouteSteps& steps) : steps_(steps)
    {
        if (steps_.agentStarts)
            steps_.agentStarts();
    }
    ~AgentRunning()
    {
        if (steps_.agentEnds)
            steps_.agentEnds();
    }
    AgentRunning(const AgentRunning&) = delete;
    AgentRunning& operator=(const AgentRunning&) = delete;

private:
    const IncomingRouteSteps& steps_;
};

// Runs the store step on the units list got from index `from` on; a refusal is the route's
// outcome.
bool Stored(const IncomingRouteSteps& steps, TMailUnitList& list, size_t from, RouteOutcome& outcome)
{
    if (!steps.store)
        return true;
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(from);
    TMailUnitList accepted(std::make_move_iterator(first), std::make_move_iterator(list.end()));
    list.erase(first, list.end());
    QString error;
    const bool stored = steps.store(accepted, error);
    std::move(accepted.begin(), accepted.end(), std::back_inserter(list));
    if (!stored)
        outcome.result = MailResult{
            MailErrorKind::Store, error.isEmpty() ? QStringLiteral("The received messages could not be stored.") : error, {}};
    return stored;
}

// Deletes the stored items (list from index `from` on) from the agent's Inbox; the agent's error
// that broke it off, if any.
MailResult DeleteAtAgent(const QString& agentId, const TMailUnitList& list, size_t from, const MailAgentPlatform& agents)
{
    if (list.size() <= from)
        return {};
    try {
        if (MailRouteForId(agentId) == MailRoute::MsOutlook) {
            for (size_t i = from; i < list.size(); ++i)
                (void)DeleteOutlookMail(list[i]->MessageId, agents);
            return {};
        }
        QStringList ids;
        for (size_t i = from; i < list.size(); ++i)
            ids.append(list[i]->MessageId);
        (void)DeleteExpressMail(ids, agents);
        return {};
    } catch (const AgentError& error) {
        return error.result();
    }
}

IncomingOutcome ReceiveFromAgent(const RPOP3Host& source, const QString& marker, bool deleteFlag, TMailUnitList& list,
                                 const IncomingRouteSteps& steps, const MailAgentPlatform& agents)
{
    const AgentRunning running(steps);
    IncomingOutcome outcome;
    // Read without deleting; the accepted items leave the agent's Inbox once they are stored.
    const size_t from = list.size();
    static_cast<RouteOutcome&>(outcome) = ReceiveAgentMail(source.Id, list, marker, false, agents);
    if (outcome.ok() && Stored(steps, list, from, outcome) && deleteFlag)
        outcome.deleting = DeleteAtAgent(source.Id, list, from, agents);
    return outcome;
}

IncomingOutcome ReceiveFromServer(const RPOP3Host& source, const QString& marker, bool deleteFlag,
                                  TMailUnitList& list, const IncomingRouteSteps& steps, Pop3ReceiveOptions options)
{
    // An OAuth2 entry signs in with a fresh access token; without one nothing is contacted.
    const ServerSignIn signIn = ServerSignInFor(source);
    if (!signIn.error.isEmpty()) {
        IncomingOutcome refused;
        refused.result = MailResult{MailErrorKind::Authentication, signIn.error, {}};
        return refused;
    }
    options.oauth = signIn.credential;
    bool stored = false;
    options.security = TransportSecurityFromText(source.Security);
    options.storeBeforeDelete = [&](const TMailUnitList& accepted, QString& error) {
        stored = true;
        return !steps.store || steps.store(accepted, error);
    };
    const size_t from = list.size();
    IncomingOutcome outcome;
    static_cast<RouteOutcome&>(outcome) = ReceivePop3Mail(list, marker, source.Port, source.Host, source.Login,
                                                          UnprotectPassword(source.Password), deleteFlag, options);
    // Without deletion (or when the session reached no deletion) the units are kept now.
    if (outcome.ok() && !stored)
        (void)Stored(steps, list, from, outcome);
    return outcome;
}

} // namespace

IncomingOutcome ReceiveThroughRoute(const RPOP3Host& source, const QString& marker, bool deleteFlag,
                                    TMailUnitList& list, const IncomingRouteSteps& steps,
                                    const MailAgentPlatform& agents, Pop3ReceiveOptions pop3)
{
    if (MailRouteForId(source.Id) == MailRoute::Server)
        return ReceiveFromServer(source, marker, deleteFlag, list, steps, std::move(pop3));
    return ReceiveFromAgent(source, marker, deleteFlag, list, steps, agents);
}

} // namespace velmora
