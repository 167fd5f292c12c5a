#pragma once
// How a mail route ended: receiving from an incoming source, deleting there, sending through an
// outgoing route. A route answers with this value whatever happened on the way (a refused login, a
// lost connection, an error of a local mail agent): never with a bare bool beside an out-pointer,
// never by throwing.

#include "mail/transport/MailError.h"

namespace velmora {

struct RouteOutcome {
    MailResult result;    // kind None: the route ran to its end
    bool started = false; // false: refused before anything was contacted or shown; result says why
    [[nodiscard]] bool ok() const { return result.ok(); }
};

} // namespace velmora
