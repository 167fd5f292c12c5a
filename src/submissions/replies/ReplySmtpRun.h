#pragma once
// Sending replies (and database messages) through an SMTP route with a report of what the server
// accepted: like SendSmtpMail, but each message the server accepts is reported at once (so the
// caller can record it before the next one goes out), and a Cancel in the progress window stops
// the run between two messages, ending the conversation properly.

#include "mail/transport/MailError.h"
#include "mail/smtp/SmtpRoute.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

struct SmtpRunOutcome {
    MailResult result;      // how the run ended (ok also after a cancel)
    bool cancelled = false; // stopped by the user between two messages
};

// Nothing (and nothing contacted) for an empty list, a host that trims to empty, a port above
// 65535 or while another mail run is active. onAccepted(i) runs when the server accepts list[i].
[[nodiscard]] std::optional<SmtpRunOutcome> SendRepliesBySmtp(const TMailUnitList& list, const RSMTPHost& route,
                                                                ProgressSink& progress, const SmtpRouteOptions& options,
                                                                const std::function<void(size_t)>& onAccepted);

// Builds message i (0-based).
using MailUnitSource = std::function<std::unique_ptr<TMailUnit>(size_t)>;

// The same for count messages, each built only when its turn comes (memory does not grow with
// the number of messages); nothing for count 0.
[[nodiscard]] std::optional<SmtpRunOutcome> SendEachBySmtp(size_t count, const MailUnitSource& source,
                                                           const RSMTPHost& route, ProgressSink& progress,
                                                           const SmtpRouteOptions& options,
                                                           const std::function<void(size_t)>& onAccepted);

} // namespace velmora
