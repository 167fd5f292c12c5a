#pragma once
// The sign-in of a stored server entry (RPOP3Host, RSMTPHost): its authentication method and, for
// "oauth2", the grant read from the entry (the sealed client secret and refresh token opened in
// memory only) and the access token that a mail session signs in with.

#include "foundation/RecordKinds.h"
#include "mail/auth/OAuthProviders.h"
#include "mail/auth/OAuthTokens.h"
#include "mail/auth/SaslOAuth.h"

namespace velmora {

// Stored texts of the AuthMethod field.
inline constexpr QLatin1String kAuthPassword{"password"};
inline constexpr QLatin1String kAuthOAuth2{"oauth2"};

// True when the entry signs in with OAuth2 (anything else, also an old entry, is a password).
[[nodiscard]] bool UsesOAuth(const RPOP3Host& row);
[[nodiscard]] bool UsesOAuth(const RSMTPHost& row);

// The addresses and scope an entry signs in with: the preset's for Microsoft and Google, the
// entry's own for a custom provider.
struct OAuthEndpoints {
    QString authorizeUrl;
    QString tokenUrl;
    QString scope;
};
[[nodiscard]] OAuthEndpoints OAuthEndpointsOf(const RPOP3Host& row);
[[nodiscard]] OAuthEndpoints OAuthEndpointsOf(const RSMTPHost& row);

// The grant of an entry, with the sealed fields opened.
[[nodiscard]] OAuthGrant OAuthGrantOf(const RPOP3Host& row);
[[nodiscard]] OAuthGrant OAuthGrantOf(const RSMTPHost& row);

// What a mail session signs in with: nothing for a password entry; for an OAuth2 entry the login
// and a valid access token (AccessTokenFor), or the text of why there is none.
struct ServerSignIn {
    bool usesOAuth = false;
    OAuthSaslCredential credential;
    QString error; // set when an OAuth2 entry has no token now
};
[[nodiscard]] ServerSignIn ServerSignInFor(const RPOP3Host& row);
[[nodiscard]] ServerSignIn ServerSignInFor(const RSMTPHost& row);

// After a mail run: when the provider handed out a new refresh token for the entry (providers
// that rotate them withdraw the old one sooner or later), the entry's line in the profile's
// pop3.vdb or smtp.vdb takes it, protected like a password, and the row follows the file. False
// when there was nothing to keep, or the file could not be read or written (the new token then
// serves this run of the program only).
bool KeepRenewedSignIn(const QString& profileId, RPOP3Host& row);
bool KeepRenewedSignIn(const QString& profileId, RSMTPHost& row);

} // namespace velmora
