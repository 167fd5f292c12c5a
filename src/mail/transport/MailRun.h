#pragma once
// Runs one mail session to its end for a caller that wants a blocking call. The wait happens in a
// local event loop, so windows repaint and a Cancel button can be pressed meanwhile. An idle
// timer watches the session's socket in every phase: the connect time-out until the connection
// is up, then the reply time-out, restarted by every line the server sends (also inside RETR or
// DATA); when it runs out the session is aborted with MailErrorKind::Timeout.

#include "mail/transport/MailError.h"
#include "mail/transport/MailTimeouts.h"

namespace velmora {

class MailSession;

class MailRun {
public:
    explicit MailRun(MailTimeouts timeouts = {}) : timeouts_(timeouts) {}

    // Starts the session and returns once it has finished, with its result.
    [[nodiscard]] MailResult run(MailSession& session) const;

private:
    MailTimeouts timeouts_;
};

} // namespace velmora
