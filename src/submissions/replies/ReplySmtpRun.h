#pragma once
// Sending replies (and database messages) through an SMTP route with a report of what the server
// accepted: like SendSmtpMail, but each message the server accepts is reported at once (so the
// caller can record it before the next one goes out, and stop the run when it cannot), and a
// Cancel in the progress window stops the run between two messages, ending the conversation
// properly.

#include "mail/transport/MailError.h"
#include "mail/smtp/SmtpRoute.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

struct SmtpRunOutcome {
    MailResult result;      // how the run ended (ok also after a cancel or a stop)
    bool cancelled = false; // stopped by the user between two messages
    bool stopped = false;   // stopped because onAccepted said so
};

// Called when the server has accepted list[i]; false stops the run before the next message.
using AcceptedCallback = std::function<bool(size_t)>;

// Nothing (and nothing contacted) for an empty list, a host that trims to empty, a port above
// 65535 or while another mail run is active.
[[nodiscard]] std::optional<SmtpRunOutcome> SendRepliesBySmtp(const TMailUnitList& list, const RSMTPHost& route,
                                                                ProgressSink& progress, const SmtpRouteOptions& options,
                                                                const AcceptedCallback& onAccepted);

// Builds message i (0-based).
using MailUnitSource = std::function<std::unique_ptr<TMailUnit>(size_t)>;

// The same for count messages, each built only when its turn comes (memory does not grow with
// the number of messages); nothing for count 0.
[[nodiscard]] std::optional<SmtpRunOutcome> SendEachBySmtp(size_t count, const MailUnitSource& source,
                                                           const RSMTPHost& route, ProgressSink& progress,
                                                           const SmtpRouteOptions& options,
                                                           const AcceptedCallback& onAccepted);

} // namespace velmora
