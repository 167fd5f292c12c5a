/*
 * Turns a stored POP3 or SMTP server entry into OAuth2 sign-in data, and keeps a rotated refresh
 * token in the profile's server file. The templates work on either row type through their shared
 * field names. The pop3 flag picks the scope and which list file is read and written. The sealed
 * client secret and refresh token are opened into a grant, and AccessTokenFor uses that grant to
 * get the token a session signs in with. After a run, KeepRenewed writes a renewed refresh token
 * to the file, and only then hands the grant to AdoptRenewedRefreshToken.
 */
#include "mail/auth/OAuthServerSignIn.h"

#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"

#include <exception>

namespace velmora {

namespace {

template <class R>
bool UsesOAuthOf(const R& row)
{
    // The method is compared after trimming and lowercasing, so " OAuth2 " counts; any other text
    // means password.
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
    // Both sealed fields are opened here, in memory only; the row keeps the sealed form.
    grant.clientSecret = UnprotectPassword(row.OAuthClientSecret);
    grant.refreshToken = UnprotectPassword(row.OAuthRefreshToken);
    return grant;
}

template <class R>
ServerSignIn SignInOf(const R& row, bool pop3)
{
    ServerSignIn signIn;
    // A password entry returns with usesOAuth false, an empty credential and no error.
    if (!UsesOAuthOf(row))
        return signIn;
    signIn.usesOAuth = true;
    const AccessTokenResult token = AccessTokenFor(GrantOf(row, pop3));
    // On failure the credential stays empty and only the error text is carried.
    if (!token.ok()) {
        signIn.error = token.error;
        return signIn;
    }
    signIn.credential.user = row.Login.trimmed();
    signIn.credential.accessToken = token.accessToken;
    return signIn;
}

// The entry's line in the profile's server file takes the renewed refresh token (the store
// protects it like a password, and lets go of the item the old one was kept in); then the row in
// memory takes the stored form.
template <class R>
bool KeepRenewed(const QString& profileId, R& row, bool pop3)
{
    if (!UsesOAuthOf(row) || !IsUsableProfileId(profileId))
        return false;
    const OAuthGrant grant = GrantOf(row, pop3);
    const QString renewed = RenewedRefreshToken(grant);
    // An empty text from RenewedRefreshToken means no new token came, so the file is left alone.
    if (renewed.isEmpty())
        return false;
    try {
        LineList lines = pop3 ? LoadPop3List(profileId) : LoadSmtpList(profileId);
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size() && at < 0; ++i) {
            R stored = DecodeRecord<R>(lines[i]);
            // A line is rewritten only when both its id and its sealed refresh token equal the
            // row's; the loop ends at the first such line.
            if (stored.Id != row.Id || stored.OAuthRefreshToken != row.OAuthRefreshToken)
                continue; // another entry, or one signed in anew meanwhile
            stored.OAuthRefreshToken = renewed;
            lines[i] = EncodeRecord(stored);
            at = i;
        }
        if (at < 0 || !(pop3 ? SavePop3List(profileId, lines) : SaveSmtpList(profileId, lines)))
            return false;
        // Reading the file back gives the token in its sealed stored form, so the row matches the
        // file again. A second renewal in the same run then finds the line by that value.
        const LineList saved = pop3 ? LoadPop3List(profileId) : LoadSmtpList(profileId);
        row.OAuthRefreshToken = DecodeRecord<R>(saved.value(at)).OAuthRefreshToken;
    } catch (const std::exception&) {
        return false; // the renewed token stays in memory for this run of the program
    }
    // Called only after the file took the token; every false return above skips it.
    AdoptRenewedRefreshToken(grant);
    return true;
}

} // namespace

// In each pair below, the pop3 flag is true for RPOP3Host and false for RSMTPHost.
bool UsesOAuth(const RPOP3Host& row) { return UsesOAuthOf(row); }
bool UsesOAuth(const RSMTPHost& row) { return UsesOAuthOf(row); }
OAuthEndpoints OAuthEndpointsOf(const RPOP3Host& row) { return EndpointsOf(row, true); }
OAuthEndpoints OAuthEndpointsOf(const RSMTPHost& row) { return EndpointsOf(row, false); }
OAuthGrant OAuthGrantOf(const RPOP3Host& row) { return GrantOf(row, true); }
OAuthGrant OAuthGrantOf(const RSMTPHost& row) { return GrantOf(row, false); }
ServerSignIn ServerSignInFor(const RPOP3Host& row) { return SignInOf(row, true); }
ServerSignIn ServerSignInFor(const RSMTPHost& row) { return SignInOf(row, false); }
bool KeepRenewedSignIn(const QString& profileId, RPOP3Host& row) { return KeepRenewed(profileId, row, true); }
bool KeepRenewedSignIn(const QString& profileId, RSMTPHost& row) { return KeepRenewed(profileId, row, false); }

} // namespace velmora
