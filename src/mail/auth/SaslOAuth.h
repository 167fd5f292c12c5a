#pragma once
// The SASL strings of an OAuth2 sign-in at a mail server: XOAUTH2 (the mechanism of the big
// providers) and OAUTHBEARER (RFC 7628), both carrying a bearer access token. POP3 (RFC 5034)
// and SMTP (RFC 4954) send them base64-encoded; a refused token comes back as a base64 JSON
// challenge that the client answers with an empty line (XOAUTH2) or "AQ==" (OAUTHBEARER, a
// single 0x01) before the server's final refusal.

#include <QByteArray>
#include <QSet>
#include <QString>

namespace velmora {

enum class OAuthMechanism { None, XOAuth2, OAuthBearer };

// What a session needs to sign in with a token.
struct OAuthSaslCredential {
    QString user;        // the mailbox's user name (usually the e-mail address)
    QString accessToken; // never logged, never stored
    [[nodiscard]] bool isSet() const { return !accessToken.isEmpty(); }
};

// The mechanism to use among those a server announces (upper case names): OAUTHBEARER when
// offered, else XOAUTH2, else None.
[[nodiscard]] OAuthMechanism ChooseOAuthMechanism(const QSet<QString>& announced);

// "XOAUTH2" / "OAUTHBEARER".
[[nodiscard]] QByteArray OAuthMechanismName(OAuthMechanism mechanism);

// The client's first message, base64-encoded. host and port go into OAUTHBEARER only.
[[nodiscard]] QByteArray OAuthInitialResponse(OAuthMechanism mechanism, const OAuthSaslCredential& credential,
                                              const QString& host, quint16 port);

// The line that answers the server's error challenge: "" for XOAUTH2, "AQ==" for OAUTHBEARER.
[[nodiscard]] QByteArray OAuthErrorChallengeAnswer(OAuthMechanism mechanism);

// The "status" of a base64 JSON error challenge ("invalid_token", "401", ...), or empty.
[[nodiscard]] QString OAuthChallengeStatus(const QByteArray& base64Challenge);

// The one message shown when a mail server refuses the token.
[[nodiscard]] QString OAuthRefusedText();

// text with the token and the initial response that carried it replaced by "****".
[[nodiscard]] QString WithoutOAuthSecrets(QString text, const OAuthSaslCredential& credential,
                                          const QByteArray& initialResponse);

} // namespace velmora
