#pragma once
// Access tokens for the mail servers, got from the provider's token address with the stored
// refresh token (RFC 6749 section 6) and kept in memory only, for this process, until shortly
// before they expire. Nothing here is ever written to disk or to a log.

#include <QString>

#include <chrono>

namespace velmora {

// What a token request needs; the client secret and refresh token are plain, in memory only.
struct OAuthGrant {
    QString tokenUrl;
    QString clientId;
    QString clientSecret; // empty for a public client
    QString refreshToken;
    [[nodiscard]] bool isComplete() const { return !tokenUrl.isEmpty() && !clientId.isEmpty() && !refreshToken.isEmpty(); }
};

struct AccessTokenResult {
    QString accessToken; // empty on failure
    QString error;       // for the user; empty on success
    bool signInAgain = false; // the provider refused the grant (expired, revoked): only a new sign-in helps
    [[nodiscard]] bool ok() const { return !accessToken.isEmpty(); }
};

// The text shown when the provider refuses the stored grant.
[[nodiscard]] QString OAuthGrantRefusedText();

// A valid access token for the grant: the one in memory while it has more than its margin left
// (a minute, or half its lifetime when that is shorter), else a new one from the token address,
// waited for in a local event loop (at most `timeout`). A refresh token the provider hands back in
// exchange is used from then on; the server entry keeps it (KeepRenewedSignIn).
[[nodiscard]] AccessTokenResult AccessTokenFor(const OAuthGrant& grant,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Keeps a token just got by a sign-in, so the first mail run needs no refresh.
void RememberAccessToken(const OAuthGrant& grant, const QString& accessToken, std::chrono::seconds lifetime);

// The refresh token the provider handed out in exchange for the grant's own (providers that
// rotate them may withdraw the old one), or empty when it handed out none.
[[nodiscard]] QString RenewedRefreshToken(const OAuthGrant& grant);

// The renewed refresh token is now stored: the access token in memory is kept under the grant
// that carries it, so the next run needs no refresh.
void AdoptRenewedRefreshToken(const OAuthGrant& grant);

// Forgets every token in memory (a new sign-in, and the tests).
void ForgetAccessTokens();

} // namespace velmora
