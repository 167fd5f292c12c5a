#pragma once
// Sending a list of messages through the SMTP server of an outgoing route.

#include "mail/transport/MailTimeouts.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/progress/ProgressSink.h"
#include "mail/message/TMailUnit.h"
#include "shell/foundation/RecordKinds.h"
#include <QList>
#include <QSslCertificate>

namespace velmora {

struct SmtpRouteOptions {
    QList<QSslCertificate> extraCaCertificates; // trusted beside the system's store
    MailTimeouts timeouts;
    QString localHostName; // EHLO argument; the machine's host name when empty
};

// Sends every unit of the list, in order, through the route's server. Gives false at once (nothing
// shown, nothing contacted) for an empty list, a host that trims to empty or while another mail run
// is active; true when the whole list went out. Any failure after the start closes the progress
// window and throws MailError carrying the server's reply; messages sent before it stay sent. A port
// above 65535 throws MailError (RefusedInput) before anything is shown.
// Progress: 0 at the start, then i / n * 100 after message i (from 0), halves rounded to even.
[[nodiscard]] bool SendSmtpMail(const TMailUnitList& list, const RSMTPHost& route, ProgressSink& progress,
                                const SmtpRouteOptions& options = {});

// The session settings for a route: host trimmed, port 25 for 0 or less, security from the stored
// text, the stored password unprotected.
[[nodiscard]] SmtpSessionSettings SmtpSessionSettingsFor(const RSMTPHost& route, const SmtpRouteOptions& options);

} // namespace velmora
