/*
 * Turns a stored outgoing route into SMTP session settings, taking either an OAuth2 sign-in or the
 * unprotected stored password.
 */
#include "mail/smtp/SmtpRoute.h"

#include "foundation/PasswordVault.h"
#include "mail/auth/OAuthServerSignIn.h"
#include <QHostInfo>

namespace velmora {

std::optional<SmtpSessionSettings> SmtpSessionSettingsFor(const RSMTPHost& route, const SmtpRouteOptions& options)
{
    // Checked before the cast to quint16, where 65561 would become port 25.
    if (route.Host.trimmed().isEmpty() || route.Port > 65535)
        return std::nullopt;
    SmtpSessionSettings s;
    s.connection.host = route.Host.trimmed();
    // A port of 0 or below falls back to 25; 587 stays 587.
    s.connection.port = static_cast<quint16>(route.Port <= 0 ? 25 : route.Port);
    s.connection.security = TransportSecurityFromText(route.Security);
    s.connection.extraCaCertificates = options.extraCaCertificates;
    s.user = route.Login;
    if (const ServerSignIn signIn = ServerSignInFor(route); signIn.usesOAuth) {
        s.oauth = signIn.credential;
        s.signInError = signIn.error;
    } else {
        s.password = UnprotectPassword(route.Password);
    }
    s.localHostName = options.localHostName.isEmpty() ? QHostInfo::localHostName() : options.localHostName;
    return s;
}

} // namespace velmora
