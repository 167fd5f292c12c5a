// The OAuth2 sign-in of the POP3 and SMTP sessions against scripted peers: the mechanism chosen
// from what the server announces, the exact bytes on the wire, the initial response that does not
// fit an SMTP command line, the error challenge answered as each mechanism asks, and no token in
// any text the user sees.
#include "ListOutbox.h"
#include "mail/auth/SaslOAuth.h"
#include "mail/pop3/Pop3Session.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/transport/MailRun.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/ScriptedLineSocket.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ListOutbox;
using test::ScriptedLineSocket;

// Short enough that SMTP sends its response on the AUTH line itself; kLongToken is the case that
// is too long for that.
const QString kToken = QStringLiteral("tok-5Lr8Qe");
// A 600-character token, as Microsoft's are (over a thousand characters in practice).
const QString kLongToken = QString(600, QLatin1Char('T'));

// Base64 of the raw bytes as Latin-1 text, the form every SASL line in the scripts takes.
QString B64(const QByteArray& raw)
{
    return QString::fromLatin1(raw.toBase64());
}

// The responses written out by hand from RFC 7628 section 3.1 and Google's XOAUTH2 description.
QString Bearer(const QString& host, int port, const QString& token)
{
    // A header "n,a=<user>," followed by host, port and auth fields, each ended by a 0x01 byte,
    // then a closing 0x01. Host and port must match the session's own (mail.test with 110 or 25),
    // so the POP3 and SMTP lines differ.
    return B64("n,a=form@site.test,\x01host=" + host.toUtf8() + "\x01port=" + QByteArray::number(port)
               + "\x01" "auth=Bearer " + token.toUtf8() + "\x01\x01");
}

QString XOAuth2(const QString& token)
{
    // Unlike Bearer, this carries no host or port: only user and auth, each followed by 0x01, then
    // one more 0x01.
    return B64("user=form@site.test\x01" "auth=Bearer " + token.toUtf8() + "\x01\x01");
}

// The JSON challenge a server sends when it refuses a token, already base64 as it appears after "+
// " or "334 ".
const QString kErrorChallenge = B64(R"({"status":"invalid_token","schemes":"bearer","scope":"mail"})");

// One scripted exchange: "S: " lines come from the peer, "C: " lines are the client's expected
// bytes, and "[close]" ends the connection. kind is the expected result kind, and token is the
// token the session is given.
struct ScriptCase {
    const char* name;
    QStringList script;
    MailErrorKind kind = MailErrorKind::None;
    QString token = kToken;
    bool refusedText = false; // the result is the "sign in again" message
};

// Lets gtest print a case by its name instead of its bytes in failure messages.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// Checks that neither the text nor the server reply holds the token or any encoded response. In
// plain_refusal_of_the_token the server echoes the token in its -ERR line, so the session must
// drop it from serverReply.
void ExpectNoSecret(const MailResult& result, const QString& token)
{
    for (const QString& secret : {token, Bearer(QStringLiteral("mail.test"), 110, token),
                                  Bearer(QStringLiteral("mail.test"), 25, token), XOAuth2(token)}) {
        EXPECT_FALSE(result.text.contains(secret)) << result.text.toStdString();
        EXPECT_FALSE(result.serverReply.contains(secret)) << result.serverReply.toStdString();
    }
}

// ---- POP3 -------------------------------------------------------------------------------------

QStringList Pop3Capa(const QString& sasl)
{
    // Greeting, then CAPA answered with TOP and the given SASL line, ended by ".".
    return {"S: +OK ready", "C: CAPA", "S: +OK", "S: TOP", "S: " + sasl, "S: ."};
}

// What follows a successful sign-in: CAPA again, STAT 0 0, an empty LIST, QUIT and the close.
const QStringList kPop3EmptyMailbox{"C: CAPA", "S: +OK", "S: .", "C: STAT", "S: +OK 0 0", "C: LIST", "S: +OK", "S: .",
                                    "C: QUIT", "S: +OK bye", "[close]"};

QList<ScriptCase> Pop3Cases()
{
    using K = MailErrorKind;
    const QString bearer = Bearer(QStringLiteral("mail.test"), 110, kToken);
    // In every POP3 case AUTH goes bare and the response follows the "+" (both "+" and "+ " are
    // accepted). The error challenge is answered with "AQ==" for OAUTHBEARER and an empty line for
    // XOAUTH2. A server without an OAuth mechanism gets no AUTH at all, and a refused CAPA still
    // tries XOAUTH2.
    return {
        {"prefers_oauthbearer",
         Pop3Capa("SASL PLAIN XOAUTH2 OAUTHBEARER") + QStringList{"C: AUTH OAUTHBEARER", "S: + ", "C: " + bearer,
                                                                   "S: +OK Logged in."} + kPop3EmptyMailbox},
        {"takes_xoauth2_when_alone",
         Pop3Capa("SASL PLAIN XOAUTH2") + QStringList{"C: AUTH XOAUTH2", "S: +", "C: " + XOAuth2(kToken), "S: +OK"}
             + kPop3EmptyMailbox},
        {"long_token_goes_after_the_plus",
         Pop3Capa("SASL XOAUTH2") + QStringList{"C: AUTH XOAUTH2", "S: + ", "C: " + XOAuth2(kLongToken), "S: +OK"}
             + kPop3EmptyMailbox,
         K::None, kLongToken},
        {"bearer_error_challenge_answered_with_0x01",
         Pop3Capa("SASL OAUTHBEARER") + QStringList{"C: AUTH OAUTHBEARER", "S: + ", "C: " + bearer, "S: + " + kErrorChallenge,
                                                     "C: AQ==", "S: -ERR [AUTH] Authentication failed.", "[close]"},
         K::Authentication, kToken, true},
        {"xoauth2_error_challenge_answered_with_empty_line",
         Pop3Capa("SASL XOAUTH2") + QStringList{"C: AUTH XOAUTH2", "S: + ", "C: " + XOAuth2(kToken), "S: + " + kErrorChallenge,
                                                 "C: ", "S: -ERR [AUTH] Authentication failed.", "[close]"},
         K::Authentication, kToken, true},
        {"plain_refusal_of_the_token",
         Pop3Capa("SASL XOAUTH2") + QStringList{"C: AUTH XOAUTH2", "S: + ", "C: " + XOAuth2(kToken),
                                                 "S: -ERR [AUTH] Invalid credentials " + kToken, "[close]"},
         K::Authentication, kToken, true},
        {"no_oauth_mechanism_sends_no_token",
         Pop3Capa("SASL PLAIN LOGIN") + QStringList{"[close]"}, K::Authentication},
        {"no_capa_tries_xoauth2",
         QStringList{"S: +OK ready", "C: CAPA", "S: -ERR unknown", "C: AUTH XOAUTH2", "S: + ", "C: " + XOAuth2(kToken),
                     "S: +OK"} + kPop3EmptyMailbox},
    };
}

class Pop3OAuthScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Pop3OAuthScript, SignsInAsTheServerAllows)
{
    const ScriptCase& c = GetParam();
    ScriptedLineSocket socket(c.script);
    // mail.test:110 without transport security and with an empty password; the credential set next
    // supplies the login and token.
    Pop3Session session(socket, ConnectionSettings{QStringLiteral("mail.test"), 110, TransportSecurity::None, {}},
                        QStringLiteral("form@site.test"), QString());
    session.setOAuthCredential({QStringLiteral("form@site.test"), c.token});
    // Drives the session over the scripted socket until it ends and returns its final result.
    const MailResult result = MailRun().run(session);
    EXPECT_EQ(result.kind, c.kind) << result.text.toStdString();
    // The socket must report no problems and must have used its whole script, so the session
    // neither strayed from the script nor stopped early; the log is printed on failure.
    EXPECT_TRUE(socket.problems().isEmpty()) << socket.problems().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(socket.scriptDone()) << socket.log().join(QLatin1Char(10)).toStdString();
    // Only cases where a token was actually tried and refused expect the "sign in again" text; the
    // no-mechanism cases give Authentication with some other text.
    if (c.refusedText) {
        EXPECT_TRUE(result.text.startsWith(OAuthRefusedText())) << result.text.toStdString();
    }
    ExpectNoSecret(result, c.token);
}

// Names each instance after its case, for example
// Scripts/Pop3OAuthScript.SignsInAsTheServerAllows/prefers_oauthbearer.
INSTANTIATE_TEST_SUITE_P(Scripts, Pop3OAuthScript, ::testing::ValuesIn(Pop3Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- SMTP -------------------------------------------------------------------------------------

QStringList SmtpHello(const QString& auth)
{
    // Greeting, EHLO with client.test (the localHostName set in the test), and a multiline 250
    // reply whose last line is the given AUTH line.
    return {"S: 220 mail.test ESMTP", "C: EHLO client.test", "S: 250-mail.test", "S: 250-8BITMIME", "S: 250 " + auth};
}

// The transaction for the one mail in the test's ListOutbox: the DATA lines are its bytes split at
// CRLF, ended by ".".
const QStringList kSmtpOneMessage{"C: MAIL FROM:<a@x.test>", "S: 250 OK", "C: RCPT TO:<b@y.test>",
                                  "S: 250 OK", "C: DATA", "S: 354 go", "C: Subject: y", "C: ", "C: hi", "C: .",
                                  "S: 250 queued", "C: QUIT", "S: 221 bye", "[close]"};

QList<ScriptCase> SmtpCases()
{
    using K = MailErrorKind;
    const QString bearer = Bearer(QStringLiteral("mail.test"), 25, kToken);
    // Short tokens go as the initial response on the AUTH line. The 600-character token makes that
    // line too long, so AUTH goes bare and the response follows the empty "334 " challenge. Error
    // challenges are answered as in POP3, after which the server sends 535.
    return {
        {"prefers_oauthbearer_with_initial_response",
         SmtpHello("AUTH LOGIN PLAIN XOAUTH2 OAUTHBEARER") + QStringList{"C: AUTH OAUTHBEARER " + bearer, "S: 235 2.7.0 ok"}
             + kSmtpOneMessage},
        {"takes_xoauth2_when_alone",
         SmtpHello("AUTH PLAIN XOAUTH2") + QStringList{"C: AUTH XOAUTH2 " + XOAuth2(kToken), "S: 235 ok"} + kSmtpOneMessage},
        {"long_token_waits_for_the_empty_challenge",
         SmtpHello("AUTH XOAUTH2") + QStringList{"C: AUTH XOAUTH2", "S: 334 ", "C: " + XOAuth2(kLongToken), "S: 235 ok"}
             + kSmtpOneMessage,
         K::None, kLongToken},
        {"bearer_error_challenge_answered_with_0x01",
         SmtpHello("AUTH OAUTHBEARER") + QStringList{"C: AUTH OAUTHBEARER " + bearer, "S: 334 " + kErrorChallenge, "C: AQ==",
                                                      "S: 535 5.7.8 Authentication credentials invalid", "[close]"},
         K::Authentication, kToken, true},
        {"xoauth2_error_challenge_answered_with_empty_line",
         SmtpHello("AUTH XOAUTH2") + QStringList{"C: AUTH XOAUTH2 " + XOAuth2(kToken), "S: 334 " + kErrorChallenge, "C: ",
                                                  "S: 535 5.7.8 Username and Password not accepted", "[close]"},
         K::Authentication, kToken, true},
        {"no_oauth_mechanism_sends_nothing",
         SmtpHello("AUTH LOGIN PLAIN") + QStringList{"[close]"}, K::Authentication},
    };
}

class SmtpOAuthScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SmtpOAuthScript, SignsInAsTheServerAllows)
{
    const ScriptCase& c = GetParam();
    ScriptedLineSocket socket(c.script);
    ListOutbox outbox({ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("b@y.test")}, QByteArray("Subject: y\r\n\r\nhi\r\n")}});
    SmtpSessionSettings settings;
    settings.connection = ConnectionSettings{QStringLiteral("mail.test"), 25, TransportSecurity::None, {}};
    settings.user = QStringLiteral("form@site.test");
    // The same login as settings.user, with the case's token; the session takes no password.
    settings.oauth = {QStringLiteral("form@site.test"), c.token};
    settings.localHostName = QStringLiteral("client.test");
    SmtpSession session(socket, settings, outbox);
    const MailResult result = MailRun().run(session);
    EXPECT_EQ(result.kind, c.kind) << result.text.toStdString();
    EXPECT_TRUE(socket.problems().isEmpty()) << socket.problems().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(socket.scriptDone()) << socket.log().join(QLatin1Char(10)).toStdString();
    // The outbox counts a mail as sent only when the run succeeds: one on success, zero otherwise.
    EXPECT_EQ(outbox.sent(), c.kind == MailErrorKind::None ? 1 : 0);
    if (c.refusedText) {
        EXPECT_TRUE(result.text.startsWith(OAuthRefusedText())) << result.text.toStdString();
    }
    ExpectNoSecret(result, c.token);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SmtpOAuthScript, ::testing::ValuesIn(SmtpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmtpOAuthSession, ATokenThatCouldNotBeHadEndsTheSessionBeforeConnecting)
{
    ScriptedLineSocket socket({});
    ListOutbox outbox({ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("b@y.test")}, QByteArray("x\r\n")}});
    SmtpSessionSettings settings;
    settings.connection = ConnectionSettings{QStringLiteral("mail.test"), 25, TransportSecurity::None, {}};
    // No token, only the error from getting one: the run must end with that text as an
    // Authentication failure.
    settings.signInError = QStringLiteral("The provider no longer accepts the sign-in.");
    SmtpSession session(socket, settings, outbox);
    const MailResult result = MailRun().run(session);
    EXPECT_EQ(result.kind, MailErrorKind::Authentication);
    EXPECT_EQ(result.text, settings.signInError);
    // The script is empty, and the absence of "[connect]" in the log shows the socket was never
    // opened.
    EXPECT_FALSE(socket.log().contains(QStringLiteral("[connect]"))) << socket.log().join(QLatin1Char(10)).toStdString();
}

} // namespace
} // namespace velmora
