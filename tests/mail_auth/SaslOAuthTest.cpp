// The pieces of the OAuth2 sign-in that need no server: the SASL responses against the examples
// their descriptions publish, the mechanism choice, the error challenge, PKCE against RFC 7636's
// example, the addresses a token may go to, and the provider presets.
#include "mail/auth/OAuthProviders.h"
#include "mail/auth/OAuthSignIn.h"
#include "mail/auth/SaslOAuth.h"
#include "mailsupport/QtPrinting.h"

#include <QSet>
#include <cctype>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// The expected values are the published base64 examples, so any change to field order, separators
// or encoding shows up as a mismatch. The XOAUTH2 call passes a host named ignored and port 1, and
// the expected answer is the published one, so that mechanism must leave host and port out of its
// response.
TEST(SaslOAuth, ResponsesMatchThePublishedExamples)
{
    // RFC 7628 section 4.1.
    EXPECT_EQ(OAuthInitialResponse(OAuthMechanism::OAuthBearer,
                                   {QStringLiteral("user@example.com"), QStringLiteral("vF9dft4qmTc2Nvb3RlckBhbHRhdmlzdGEuY29tCg==")},
                                   QStringLiteral("server.example.com"), 143),
              QByteArray("bixhPXVzZXJAZXhhbXBsZS5jb20sAWhvc3Q9c2VydmVyLmV4YW1wbGUuY29tAXBvcnQ9MTQzAWF1dGg9QmVhcmVyI"
                         "HZGOWRmdDRxbVRjMk52YjNSbGNrQmhiSFJoZG1semRHRXVZMjl0Q2c9PQEB"));
    // Google's XOAUTH2 description.
    EXPECT_EQ(OAuthInitialResponse(OAuthMechanism::XOAuth2,
                                   {QStringLiteral("someuser@example.com"), QStringLiteral("ya29.vF9dft4qmTc2Nvb3RlckBhdHRhdmlzdGEuY29tCg")},
                                   QStringLiteral("ignored.example.com"), 1),
              QByteArray("dXNlcj1zb21ldXNlckBleGFtcGxlLmNvbQFhdXRoPUJlYXJlciB5YTI5LnZGOWRmdDRxbVRjMk52YjNSbGNrQmhkSFJo"
                         "ZG1semRHRXVZMjl0Q2cBAQ=="));
}

// The user name goes into the authorization identity field, where a comma would end the field
// early and an equals sign would look like the start of an escape.
TEST(SaslOAuth, BearerEscapesCommaAndEqualsInTheUserName)
{
    // The response is base64 text, so it is decoded first and the check runs on the raw bytes.
    const QByteArray raw = QByteArray::fromBase64(
        OAuthInitialResponse(OAuthMechanism::OAuthBearer, {QStringLiteral("a,b=c"), QStringLiteral("t")}, QStringLiteral("h"), 1));
    // A comma becomes =2C and an equals sign becomes =3D, so a,b=c is written as a=2Cb=3Dc. The
    // header starts with n and a comma, and a \x01 separator follows the a= field.
    EXPECT_TRUE(raw.startsWith("n,a=a=2Cb=3Dc,\x01")) << raw.toStdString();
}

// The order of announced names does not matter: OAUTHBEARER wins whenever it is present, even next
// to XOAUTH2. XOAUTH2 is taken only without it, and None comes back when neither is offered,
// including for an empty set.
TEST(SaslOAuth, ChoosesOAuthBearerThenXOAuth2)
{
    // Each row holds the server's announced mechanism names and the choice expected for them.
    const struct {
        QSet<QString> announced;
        OAuthMechanism chosen;
    } cases[] = {
        {{"PLAIN", "XOAUTH2", "OAUTHBEARER"}, OAuthMechanism::OAuthBearer},
        {{"XOAUTH2", "LOGIN"}, OAuthMechanism::XOAuth2},
        {{"OAUTHBEARER"}, OAuthMechanism::OAuthBearer},
        {{"PLAIN", "LOGIN"}, OAuthMechanism::None},
        {{}, OAuthMechanism::None},
    };
    // The failure message lists the announced set, so a failing row can be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseOAuthMechanism(c.announced), c.chosen) << QStringList(c.announced.values()).join(' ').toStdString();
}

TEST(SaslOAuth, ErrorChallengeAnswersAndStatus)
{
    EXPECT_EQ(OAuthErrorChallengeAnswer(OAuthMechanism::OAuthBearer), QByteArray("AQ=="));
    EXPECT_EQ(QByteArray::fromBase64("AQ=="), QByteArray("\x01"));
    EXPECT_EQ(OAuthErrorChallengeAnswer(OAuthMechanism::XOAuth2), QByteArray());
    // The challenge is base64-encoded JSON, and only its status member is returned; other members
    // such as scope are ignored.
    EXPECT_EQ(OAuthChallengeStatus(QByteArray(R"({"status":"invalid_token","scope":"x"})").toBase64()), "invalid_token");
    // A numeric status is returned as its text, so 401 becomes "401" and is not lost.
    EXPECT_EQ(OAuthChallengeStatus(QByteArray(R"({"status":401})").toBase64()), "401");
    // Input that is not base64 JSON gives an empty string, not an error or a crash.
    EXPECT_EQ(OAuthChallengeStatus("not base64 !"), QString());
}

// Both the bare token and the whole encoded response must be masked, because either one could be
// echoed in a server reply or a log line.
TEST(SaslOAuth, SecretsAreCutFromTexts)
{
    const OAuthSaslCredential credential{QStringLiteral("u"), QStringLiteral("tok123")};
    // Host and port are left empty here, since the XOAUTH2 response does not use them.
    const QByteArray response = OAuthInitialResponse(OAuthMechanism::XOAuth2, credential, {}, 0);
    // The text holds the token on its own and then the full response. The response is base64, so
    // it does not contain tok123 as plain text, and each must be found separately.
    const QString text = WithoutOAuthSecrets(QStringLiteral("bad tok123 and ") + QString::fromLatin1(response), credential, response);
    EXPECT_FALSE(text.contains(QStringLiteral("tok123")));
    EXPECT_FALSE(text.contains(QString::fromLatin1(response)));
    // Each secret is replaced by four asterisks and the text around it stays as it was.
    EXPECT_EQ(text, QStringLiteral("bad **** and ****"));
}

// The verifier and expected challenge form the RFC's worked pair, so any change to the hashing or
// the base64url encoding, padding included, breaks this test.
TEST(Pkce, ChallengeOfRfc7636Example)
{
    EXPECT_EQ(PkceChallengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// Two fresh pairs must differ, and the verifier must stay within the 43 to 128 character range of
// unreserved characters that PKCE allows.
TEST(Pkce, VerifiersAreLongRandomAndUnreserved)
{
    const PkcePair a = MakePkcePair();
    const PkcePair b = MakePkcePair();
    // Equal verifiers from two calls would mean the source is not random at all; this only catches
    // the gross case.
    EXPECT_NE(a.verifier, b.verifier);
    EXPECT_GE(a.verifier.size(), 43);
    EXPECT_LE(a.verifier.size(), 128);
    // Letters, digits and the four marks - _ . ~ are the only characters allowed. The cast to
    // unsigned char keeps std::isalnum defined for bytes above 127.
    for (const char c : a.verifier)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~') << c;
    // The challenge stored in the pair must be the one derived from its own verifier, not made
    // separately.
    EXPECT_EQ(a.challenge, PkceChallengeOf(a.verifier));
}

// Plain http is accepted only when the host is this machine by name or loopback address. Every
// https address with a host is accepted. Any other scheme, a missing host, or an empty string is
// refused.
TEST(OAuthAddresses, TokensGoOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://login.microsoftonline.com/common/oauth2/v2.0/token", true},
        {"http://127.0.0.1:8080/token", true},
        {"http://[::1]:8080/token", true},
        {"http://localhost/token", true},
        {"http://id.example.org/token", false},
        {"http://127.0.0.1.example.org/token", false},
        {"ftp://id.example.org/token", false},
        {"https://", false},
        {"", false},
    };
    // The URL is printed on failure so the failing row is named.
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeOAuthUrl(QString::fromLatin1(c.url)), c.safe) << c.url;
}

// Each preset is checked for its fixed server host, port and transport security, and for the
// scopes the token request asks for.
TEST(OAuthPresets, ProvidersKnowTheirServersAndScopes)
{
    const OAuthProviderPreset& ms = OAuthPresetFor(OAuthProvider::Microsoft);
    EXPECT_EQ(ms.pop3.host, "outlook.office365.com");
    EXPECT_EQ(ms.pop3.port, 995);
    EXPECT_EQ(ms.smtp.host, "smtp.office365.com");
    EXPECT_EQ(ms.smtp.port, 587);
    EXPECT_EQ(ms.smtp.security, TransportSecurity::StartTls);
    EXPECT_TRUE(ms.pop3Scope.contains("https://outlook.office.com/POP.AccessAsUser.All"));
    EXPECT_TRUE(ms.smtpScope.contains("https://outlook.office.com/SMTP.Send"));
    // offline_access appears in both scopes, which the provider needs before it issues a refresh
    // token.
    EXPECT_TRUE(ms.pop3Scope.contains("offline_access") && ms.smtpScope.contains("offline_access"));
    const OAuthProviderPreset& google = OAuthPresetFor(OAuthProvider::Google);
    EXPECT_EQ(google.pop3.host, "pop.gmail.com");
    EXPECT_EQ(google.smtp.host, "smtp.gmail.com");
    // Port 465 pairs with TransportSecurity::Tls, meaning TLS from the first byte, while port 587
    // above pairs with StartTls.
    EXPECT_EQ(google.smtp.port, 465);
    EXPECT_EQ(google.smtp.security, TransportSecurity::Tls);
    EXPECT_EQ(google.pop3Scope, "https://mail.google.com/");
    // Every preset must round-trip through its text form and carry a registration hint for the
    // user.
    for (const OAuthProviderPreset& p : OAuthProviderPresets()) {
        EXPECT_EQ(OAuthProviderFromText(OAuthProviderText(p.provider)), p.provider);
        EXPECT_FALSE(p.registrationHint.isEmpty());
        // The Custom preset is left out of the URL check, since only the other presets have their
        // addresses filled in by the code.
        if (p.provider != OAuthProvider::Custom) {
            EXPECT_TRUE(IsSafeOAuthUrl(p.authorizeUrl) && IsSafeOAuthUrl(p.tokenUrl)) << p.key.toStdString();
        }
    }
    // Any text not matching a known provider falls back to Custom, not to an error value.
    EXPECT_EQ(OAuthProviderFromText(QStringLiteral("unknown")), OAuthProvider::Custom);
}

// OAuthSignInRefusal returns an empty string for a usable request and a reason text otherwise.
TEST(OAuthSignInRequestCheck, RefusesMissingOrUnsafeAddresses)
{
    OAuthSignInRequest request{QStringLiteral("https://id.example.org/auth"), QStringLiteral("https://id.example.org/token"),
                               QStringLiteral("client"), {}, QStringLiteral("mail")};
    EXPECT_TRUE(OAuthSignInRefusal(request).isEmpty());
    OAuthSignInRequest noClient = request;
    // A client id holding only spaces counts as missing, so the value must be trimmed before it is
    // checked.
    noClient.clientId = QStringLiteral("  ");
    EXPECT_FALSE(OAuthSignInRefusal(noClient).isEmpty());
    OAuthSignInRequest plainHttp = request;
    // Only the token URL is changed, which shows that each address is checked on its own.
    plainHttp.tokenUrl = QStringLiteral("http://id.example.org/token");
    EXPECT_FALSE(OAuthSignInRefusal(plainHttp).isEmpty());
    // Refused before any port is opened or the browser is asked.
    bool browserAsked = false;
    // The lambda stands in for opening the browser and records whether it was called.
    const OAuthSignInResult result = RunOAuthSignIn(plainHttp, [&](const QUrl&) { browserAsked = true; });
    EXPECT_FALSE(result.ok());
    // The sign-in reports the same text the refusal check gives, so the user sees one reason
    // whichever path refused.
    EXPECT_EQ(result.error, OAuthSignInRefusal(plainHttp));
    EXPECT_FALSE(browserAsked);
}

} // namespace
} // namespace velmora
