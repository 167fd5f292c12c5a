#include "mail/auth/OAuthServerSignIn.h"

#include "foundation/PasswordVault.h"

namespace velmora {

namespace {

template <class R>
bool UsesOAuthOf(const R& row)
{
    return row.AuthMethod.trimmed().toLower() == kAuthOAuth2;
}

template <class R>
OAuthEndpoints EndpointsOf(const R& row, bool pop3)
{
    const OAuthProvider provider = OAuthProviderFromText(row.OAuthProvider);
    if (provider == OAuthProvider::Custom)
        return {row.OAuthAuthorizeUrl.trimmed(), row.OAuthTokenUrl.trimmed(), row.OAuthScope.trimmed()};
    const OAuthProviderPreset& preset = OAuthPresetFor(provider);
    return {preset.authorizeUrl, preset.tokenUrl, pop3 ? preset.pop3Scope : preset.smtpScope};
}

template <class R>
OAuthGrant GrantOf(const R& row, bool pop3)
{
    OAuthGrant grant;
    grant.tokenUrl = EndpointsOf(row, pop3).tokenUrl;
    grant.clientId = row.OAuthClientId.trimmed();
    grant.clientSecret = UnprotectPassword(row.OAuthClientSecret);
    grant.refreshToken = UnprotectPassword(row.OAuthRefreshToken);
    return grant;
}

template <class R>
ServerSignIn SignInOf(const R& row, bool pop3)
{
    ServerSignIn signIn;
    if (!UsesOAuthOf(row))
        return signIn;
    signIn.usesOAuth = true;
    const AccessTokenResult token = AccessTokenFor(GrantOf(row, pop3));
    if (!token.ok()) {
        signIn.error = token.error;
        return signIn;
    }
    signIn.credential.user = row.Login.trimmed();
    signIn.credential.accessToken = token.accessToken;
    return signIn;
}

} // namespace

bool UsesOAuth(const RPOP3Host& row) { return UsesOAuthOf(row); }
bool UsesOAuth(const RSMTPHost& row) { return UsesOAuthOf(row); }
OAuthEndpoints OAuthEndpointsOf(const RPOP3Host& row) { return EndpointsOf(row, true); }
OAuthEndpoints OAuthEndpointsOf(const RSMTPHost& row) { return EndpointsOf(row, false); }
OAuthGrant OAuthGrantOf(const RPOP3Host& row) { return GrantOf(row, true); }
OAuthGrant OAuthGrantOf(const RSMTPHost& row) { return GrantOf(row, false); }
ServerSignIn ServerSignInFor(const RPOP3Host& row) { return SignInOf(row, true); }
ServerSignIn ServerSignInFor(const RSMTPHost& row) { return SignInOf(row, false); }

} // namespace velmora
