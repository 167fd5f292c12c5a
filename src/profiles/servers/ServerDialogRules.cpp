/*
 * Holds the dialog checks and proposals for server entries as free functions, parameterised by
 * ServerKind so that POP3 and SMTP share them. Accept builds on FirstMissingField. TakeSignIn
 * rebuilds the request that SignInRequestFor gives in order to file the new access token. The two
 * port proposals share PlainPort and the well-known port table, so a port is recognised only when
 * it is written in plain digits.
 */
#include "profiles/servers/ServerDialogRules.h"

#include "profiles/servers/ServerSettingsTexts.h"
#include "foundation/ConversionError.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "mail/auth/OAuthTokens.h"

#include <algorithm>

namespace velmora::ServerDialogRules {

namespace T = ServerSettingsText;

QString FirstMissingField(ServerKind kind, const ServerDialogValues& values)
{
    const std::pair<const QString*, QLatin1String> checks[] = {
        {&values.name, T::For(kind).noName}, {&values.host, T::NoHost},         {&values.port, T::NoPort},
        {&values.login, T::NoLogin},         {&values.password, T::NoPassword},
    };
    for (const auto& [field, message] : checks) {
        // The password is the last entry in the table, so with OAuth2 the loop still requires
        // name, host, port and login and skips only the password.
        if (values.useOAuth && field == &values.password)
            break;
        if (field->trimmed().isEmpty())
            return message;
    }
    if (!values.useOAuth)
        return {};
    if (values.clientId.trimmed().isEmpty())
        return T::NoClientId;
    // Only the custom provider needs both addresses typed, because the presets carry their own.
    if (values.provider == OAuthProvider::Custom
        && (values.authorizeUrl.trimmed().isEmpty() || values.tokenUrl.trimmed().isEmpty()))
        return T::NoOAuthAddresses;
    // The refresh token is tested untrimmed because it is set by a sign-in, not typed; an empty
    // one means no sign-in has completed yet.
    if (values.refreshToken.isEmpty())
        return T::NotSignedIn;
    return {};
}

void ApplyProviderPreset(ServerKind kind, ServerDialogValues& values, OAuthProvider provider)
{
    values.provider = provider;
    // The custom provider changes only the provider, leaving host, port and security as they are.
    if (provider == OAuthProvider::Custom)
        return;
    const OAuthProviderPreset& preset = OAuthPresetFor(provider);
    const OAuthServerPreset& server = kind == ServerKind::Pop3 ? preset.pop3 : preset.smtp;
    values.host = server.host;
    values.port = QString::number(server.port);
    values.security = server.security;
}

OAuthSignInRequest SignInRequestFor(ServerKind kind, const ServerDialogValues& values)
{
    OAuthSignInRequest request;
    request.clientId = values.clientId.trimmed();
    request.clientSecret = values.clientSecret.trimmed();
    if (values.provider == OAuthProvider::Custom) {
        request.authorizeUrl = values.authorizeUrl.trimmed();
        request.tokenUrl = values.tokenUrl.trimmed();
        request.scope = values.scope.trimmed();
        return request;
    }
    const OAuthProviderPreset& preset = OAuthPresetFor(values.provider);
    request.authorizeUrl = preset.authorizeUrl;
    request.tokenUrl = preset.tokenUrl;
    // The same preset gives a different scope for receiving and for sending, chosen by kind.
    request.scope = kind == ServerKind::Pop3 ? preset.pop3Scope : preset.smtpScope;
    return request;
}

bool TakeSignIn(ServerKind kind, ServerDialogValues& values, const OAuthSignInResult& result)
{
    if (!result.ok())
        return false;
    values.refreshToken = result.refreshToken;
    // The request is rebuilt from the values, so the access token is filed under the same token
    // address, client ID and secret that SignInRequestFor gives for these values.
    const OAuthSignInRequest request = SignInRequestFor(kind, values);
    RememberAccessToken({request.tokenUrl, request.clientId, request.clientSecret, result.refreshToken},
                        result.accessToken, result.lifetime);
    return true;
}

bool Accept(ServerKind kind, const ServerDialogValues& values, MessageBoxPort& messages)
{
    const QString missing = FirstMissingField(kind, values);
    if (missing.isEmpty())
        return true;
    (void)messages.GetAnswer(T::For(kind).dialogCheckKind, T::Restricted, missing);
    return false;
}

namespace {

// The port of a text in plain digits (blanks around it allowed), or -1.
int PlainPort(const QString& portText)
{
    const QString text = portText.trimmed();
    // The five-character limit keeps toInt in range. For example, " 995 " gives 995, while "+995",
    // "9 95" and "123456" give -1. This is only a digit check, so 99999 still passes.
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    return text.toInt();
}

} // namespace

TransportSecurity ProposedSecurity(ServerKind kind, const QString& portText, TransportSecurity current)
{
    // For example, with SMTP, port text "465" and current StartTls, the result is Tls when 465 is
    // the kind's tlsPort; any other port keeps the current choice.
    if (PlainPort(portText) == T::For(kind).tlsPort)
        return TransportSecurity::Tls;
    return current;
}

namespace {

// The well-known ports of a choice, its own port first.
QList<int> WellKnownPorts(ServerKind kind, TransportSecurity security)
{
    const bool pop3 = kind == ServerKind::Pop3;
    switch (security) {
    case TransportSecurity::Tls: return {pop3 ? 995 : 465};
    // SMTP STARTTLS lists 587 first, so 587 is the port proposed, while 25 still counts as a
    // STARTTLS port and is left alone.
    case TransportSecurity::StartTls: return pop3 ? QList<int>{110} : QList<int>{587, 25};
    case TransportSecurity::None: break;
    }
    // No security falls through to the plain ports, 110 for POP3 and 25 for SMTP.
    return {pop3 ? 110 : 25};
}

} // namespace

QString PortAfterSecurityChoice(ServerKind kind, const QString& portText, TransportSecurity previous,
                                TransportSecurity chosen)
{
    const int port = PlainPort(portText);
    // Trace for SMTP: "465" going from Tls to StartTls is not in {587, 25} but is in {465}, so it
    // becomes "587". "25" going to StartTls is already in the chosen list and stays. "2525" is in
    // neither list and stays as typed.
    if (port < 0 || WellKnownPorts(kind, chosen).contains(port) || !WellKnownPorts(kind, previous).contains(port))
        return portText;
    return QString::number(WellKnownPorts(kind, chosen).constFirst());
}

int PortFromText(const QString& portText)
{
    const QString text = portText.trimmed();
    const int port = RecordTextToInteger(text);
    // Any result outside 0 to 65535 throws a ConversionError that quotes the trimmed text.
    if (port < 0 || port > 65535)
        throw ConversionError(QStringLiteral("'%1' is not a valid port number").arg(text).toStdString());
    return port;
}

} // namespace velmora::ServerDialogRules
