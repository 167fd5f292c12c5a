#pragma once
// Sending through a profile's outgoing route, whatever it is: an SMTP server row goes through the
// SMTP run (each message built when its turn comes, each accepted one reported at once); a local
// mail agent ("msoutlook", "msexpress") takes the whole list at once, and every message is reported
// accepted once it has.

#include "mail/message/TMailUnit.h"
#include "mail/smtp/SmtpRoute.h"
#include "mail/smtp/SmtpRun.h"
#include "mail/transport/RouteOutcome.h"

#include <functional>
#include <memory>

namespace velmora {

class MailAgentPlatform;
class ProgressSink;

// Builds unit index (from 0).
using MailUnitSource = std::function<std::unique_ptr<TMailUnit>(size_t index)>;

struct OutgoingOutcome : RouteOutcome {
    size_t accepted = 0;    // how many messages went out
    bool cancelled = false; // stopped by the user between two messages (ok all the same)
    bool stopped = false;   // stopped because onAccepted gave false (ok all the same)
    bool byAgent = false;   // a local mail agent took the whole list before anything was reported
};

// Sends count units through route. Not started when the route did not run: no message, a server
// row without usable settings, another mail run active, an agent that is missing or refused the
// list. Through an agent, a false from onAccepted stops nothing (every message has gone out
// already); an error of the agent after it started ends the route with that error (kind Agent)
// and nothing reported accepted.
[[nodiscard]] OutgoingOutcome SendThroughRoute(const RSMTPHost& route, size_t count, const MailUnitSource& unitAt,
                                               ProgressSink& progress, const MailAgentPlatform& agents,
                                               const SmtpRouteOptions& options, const SmtpAcceptedCallback& onAccepted);

} // namespace velmora
