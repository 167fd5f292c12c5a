#pragma once
// Receiving from a profile's incoming source, whatever it is: a POP3 server row goes through the
// POP3 session, a local mail agent ("msoutlook", "msexpress") is read whole. Either way the
// caller's store step keeps what the run accepted before anything is deleted at the source:
//  - POP3 server: with deletion, the step runs once every message has been fetched and before any
//    DELE; a refused step sends RSET and QUIT. Without deletion, it runs after the session ended.
//  - local agent: read without deleting, the step runs, then (with deletion) exactly the accepted
//    items are deleted from the agent's Inbox.

#include "mail/message/TMailUnit.h"
#include "mail/pop3/Pop3Receive.h"
#include "mail/transport/RouteOutcome.h"
#include "foundation/RecordKinds.h"

#include <functional>

namespace velmora {

class MailAgentPlatform;

struct IncomingRouteSteps {
    // Keeps the units the run accepted; false, with the error text, when they could not be kept:
    // nothing is deleted at the source then and the route ends with kind Store and that text.
    // Called once, when the source has been read to its end. Must not throw.
    std::function<bool(const TMailUnitList& accepted, QString& error)> store;
    // A local agent shows no progress of its own: called before it is read and once it is done
    // (also when it failed), around the store step and the deletion.
    std::function<void()> agentStarts;
    std::function<void()> agentEnds;
};

struct IncomingOutcome : RouteOutcome {
    // An error of a local agent while deleting the stored items; the route is ok all the same
    // (everything accepted is stored) and what could not be deleted stays in the Inbox.
    MailResult deleting;
};

// Appends to list what the source's run accepted (marker in the body, a new Message-Id) and, with
// deleteFlag, deletes exactly that at the source once steps.store has kept it. pop3 gives the POP3
// run's progress window, certificates and time-outs; its security comes from the source row and
// its storeBeforeDelete is replaced by steps.store. Outcomes as for ReceivePop3Mail; for an agent,
// not started (kind Agent, no text) when it cannot be had, and kind Agent with the agent's text
// when it failed while being read.
[[nodiscard]] IncomingOutcome ReceiveThroughRoute(const RPOP3Host& source, const QString& marker, bool deleteFlag,
                                                  TMailUnitList& list, const IncomingRouteSteps& steps,
                                                  const MailAgentPlatform& agents, Pop3ReceiveOptions pop3 = {});

} // namespace velmora
