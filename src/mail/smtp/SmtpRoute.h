#pragma once
// The SMTP connection of a stored outgoing route.

#include "mail/transport/MailTimeouts.h"
#include "mail/smtp/SmtpSession.h"
#include "foundation/RecordKinds.h"
#include <QList>
#include <QSslCertificate>
#include <optional>

namespace velmora {

struct SmtpRouteOptions {
    QList<QSslCertificate> extraCaCertificates; // trusted beside the system's store
    MailTimeouts timeouts;
    QString localHostName; // EHLO argument; the machine's host name when empty
};

// The session settings for a route: host trimmed, port 25 for 0 or less, security from the stored
// text, the stored password unprotected, or for an OAuth2 route a valid access token (got from the
// provider when the one in memory is about to expire; when there is none, signInError says why). Nothing for a host that trims to empty or a port above
// 65535 (it must not reach another port cut to 16 bits).
[[nodiscard]] std::optional<SmtpSessionSettings> SmtpSessionSettingsFor(const RSMTPHost& route,
                                                                        const SmtpRouteOptions& options);

} // namespace velmora
