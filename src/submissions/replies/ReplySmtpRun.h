#pragma once
// Sending replies through an SMTP route with a report of what the server accepted: like
// SendSmtpMail, but each message the server accepts is reported at once (so the caller can record
// it before the next one goes out), and a Cancel in the progress window stops the run between two
// messages, ending the conversation properly.

#include "mail/transport/MailError.h"
#include "mail/smtp/SmtpRoute.h"

#include <functional>
#include <optional>

namespace velmora {

struct ReplySmtpOutcome {
    MailResult result;      // how the run ended (ok also after a cancel)
    bool cancelled = false; // stopped by the user between two messages
};

// Nothing (and nothing contacted) for an empty list, a host that trims to empty, a port above
// 65535 or while another mail run is active. onAccepted(i) runs when the server accepts list[i].
[[nodiscard]] std::optional<ReplySmtpOutcome> SendRepliesBySmtp(const TMailUnitList& list, const RSMTPHost& route,
                                                                ProgressSink& progress, const SmtpRouteOptions& options,
                                                                const std::function<void(size_t)>& onAccepted);

} // namespace velmora
