#pragma once
// Sending the copies of a bulk message through an SMTP route. Each message is built only when its
// turn comes (memory does not grow with the number of records), each one the server accepts is
// reported at once, and a Cancel in the progress window stops the run between two messages.

#include "mail/transport/MailError.h"
#include "mail/smtp/SmtpRoute.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

struct BulkSmtpOutcome {
    MailResult result;      // how the run ended (ok also after a cancel)
    bool cancelled = false; // stopped by the user between two messages
};

// Builds message i (0-based).
using BulkUnitSource = std::function<std::unique_ptr<TMailUnit>(size_t)>;

// Nothing (and nothing contacted) for no messages, a host that trims to empty, a port above 65535
// or while another mail run is active. onAccepted(i) runs when the server accepts message i.
[[nodiscard]] std::optional<BulkSmtpOutcome> SendBulkBySmtp(size_t count, const BulkUnitSource& source,
                                                            const RSMTPHost& route, ProgressSink& progress,
                                                            const SmtpRouteOptions& options,
                                                            const std::function<void(size_t)>& onAccepted);

} // namespace velmora
