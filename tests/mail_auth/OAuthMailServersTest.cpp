// The whole OAuth2 way against real servers on loopback: a sign-in in the "browser" (the test
// fetches the authorization address from the test's authorization server, which approves and
// redirects to the program's loopback listener), then receiving from Dovecot (its oauth2 password
// database) and sending through aiosmtpd (XOAUTH2 and OAUTHBEARER), both asking the same
// introspection address: with the fresh token, with a token refreshed after it expired, and after
// the grant was revoked, when the user is asked to sign in again.
#include "common/TemporaryHomes.h"
#include "foundation/PasswordVault.h"
#include "mail/auth/OAuthServerSignIn.h"
#include "mail/auth/OAuthSignIn.h"
#include "mail/message/MimeWriter.h"
#include "mail/pop3/Pop3Receive.h"
#include "mail/progress/QuietProgress.h"
#include "mail/smtp/SmtpRoute.h"
#include "mail/smtp/SmtpRun.h"
#include "mail/transport/MailRunGuard.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/OAuthServer.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DovecotServer;
using test::OAuthServer;
using test::SmtpServer;
using test::TestCertificates;

const QString kMarker = QStringLiteral("PROF-OA2");

struct Servers {
    test::TemporaryHomes homes; // the password key lives in the config folder
    OAuthServer oauth{{QStringLiteral("velmora-test-client"), QStringLiteral("s3cr+t&x"), DovecotServer::login()}};
    DovecotServer dovecot;
    SmtpServer smtp{DovecotServer::login(), QStringLiteral("smtp-Pa55")};
    QString error;

    bool start()
    {
        if (!oauth.start())
            return fail(oauth.error());
        dovecot.enableOAuth2(oauth.introspectionUrl());
        if (!dovecot.start())
            return fail(dovecot.error());
        smtp.enableOAuth2(oauth.introspectionUrl());
        return smtp.start() || fail(smtp.error());
    }
    bool fail(const QString& text)
    {
        error = text;
        return false;
    }
};

class OAuthMailServers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!DovecotServer::unavailableReason().isEmpty())
            return;
        servers_ = new Servers;
        started_ = servers_->start();
    }
    static void TearDownTestSuite()
    {
        delete servers_;
        servers_ = nullptr;
    }
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(started_) << servers_->error.toStdString();
        ASSERT_TRUE(oauth().setLifetime(3600));
        ForgetAccessTokens();
        servers_->smtp.clear();
    }

    static OAuthServer& oauth() { return servers_->oauth; }
    static DovecotServer& dovecot() { return servers_->dovecot; }
    static SmtpServer& smtp() { return servers_->smtp; }

    int stat(const char* name) { return oauth().stats().value(QLatin1String(name)).toInt(); }

    // The sign-in of the server settings, the browser played by the test.
    OAuthSignInResult signIn()
    {
        const OAuthSignInRequest request{oauth().authorizeUrl(), oauth().tokenUrl(), oauth().options().clientId,
                                         oauth().options().clientSecret, QStringLiteral("mail offline_access")};
        return RunOAuthSignIn(request, [](const QUrl& url) { oauth().browse(url); }, std::chrono::seconds(30));
    }

    // The stored entries after a sign-in: refresh token and secret sealed, as the settings store them.
    template <class R>
    R Entry(const OAuthSignInResult& signedIn, quint16 port, const char* security)
    {
        R row;
        row.Id = QStringLiteral("e1");
        row.Host = QStringLiteral("localhost");
        row.Port = port;
        row.Login = DovecotServer::login();
        row.Security = QString::fromLatin1(security);
        row.AuthMethod = QStringLiteral("oauth2");
        row.OAuthProvider = QStringLiteral("custom");
        row.OAuthClientId = oauth().options().clientId;
        row.OAuthClientSecret = ProtectPassword(oauth().options().clientSecret);
        row.OAuthRefreshToken = ProtectPassword(signedIn.refreshToken);
        row.OAuthAuthorizeUrl = oauth().authorizeUrl();
        row.OAuthTokenUrl = oauth().tokenUrl();
        row.OAuthScope = QStringLiteral("mail offline_access");
        return row;
    }

    // Receives through the route as operator mode does: the entry's sign-in, then the session.
    bool Receive(const RPOP3Host& row, TMailUnitList& list, MailResult& result, QString& tokenUsed)
    {
        const ServerSignIn signIn = ServerSignInFor(row);
        if (!signIn.error.isEmpty()) {
            result = {MailErrorKind::Authentication, signIn.error, {}};
            return false;
        }
        tokenUsed = signIn.credential.accessToken;
        Pop3ReceiveOptions options;
        options.security = TransportSecurityFromText(row.Security);
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        options.oauth = signIn.credential;
        const RouteOutcome outcome =
            ReceivePop3Mail(list, kMarker, row.Port, row.Host, row.Login, UnprotectPassword(row.Password), false, options);
        result = outcome.result;
        return outcome.ok();
    }

    MailResult Send(const RSMTPHost& route, const QString& subject)
    {
        SmtpRouteOptions options;
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        options.localHostName = QStringLiteral("client.test");
        const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, options);
        if (!settings)
            return {MailErrorKind::RefusedInput, QStringLiteral("no settings"), {}};
        TMailUnit unit;
        unit.FromAddress = QStringLiteral("owner@form.test");
        unit.RecipientAddress = QStringLiteral("visitor@example.org");
        unit.Subject = subject;
        unit.Body = QStringLiteral("Thank you.");
        unit.ContentType = QStringLiteral("text/plain");
        QuietProgress progress;
        const auto outcome = RunSmtp(*settings, 1, [&](size_t, ComposedMail& mail) {
            return MimeWriter::Compose(unit, QStringLiteral("Velmora"), QDateTime::currentDateTime(), mail);
        }, progress);
        return outcome ? outcome->result : MailResult{MailErrorKind::RefusedInput, QStringLiteral("no run"), {}};
    }

    static QByteArray Form(const char* id)
    {
        return QByteArray("From: Visitor <visitor@example.org>\r\nTo: form@site.example\r\nMessage-Id: <") + id
            + ">\r\nSubject: Form\r\nDate: Mon, 14 Dec 2026 09:30:00 +0100\r\n\r\nname=Ann " + kMarker.toLatin1() + "\r\n";
    }

    static Servers* servers_;
    static bool started_;
};

Servers* OAuthMailServers::servers_ = nullptr;
bool OAuthMailServers::started_ = false;

TEST_F(OAuthMailServers, SignInInTheBrowserWithPkceThenReceiveAndSendWithTheFreshToken)
{
    const int grantsBefore = stat("code_grants");
    const OAuthSignInResult signedIn = signIn();
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.toStdString();
    // The browser was sent to the authorization address with an S256 challenge and a loopback
    // redirect on a port of its own.
    ASSERT_EQ(oauth().browsed(), 1);
    const QUrlQuery query(oauth().lastBrowsed());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), "S256");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.scheme(), "http");
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_GT(redirect.port(), 0);
    EXPECT_EQ(stat("code_grants"), grantsBefore + 1);
    EXPECT_EQ(stat("pkce_failures"), 0);

    const RPOP3Host incoming = Entry<RPOP3Host>(signedIn, dovecot().tlsPort(), "tls");
    RememberAccessToken(OAuthGrantOf(incoming), signedIn.accessToken, signedIn.lifetime);
    const int refreshesBefore = stat("refresh_grants");
    ASSERT_TRUE(dovecot().addMessage(Form("f1@x")));
    TMailUnitList list;
    MailResult result;
    QString used;
    ASSERT_TRUE(Receive(incoming, list, result, used)) << result.text.toStdString();
    EXPECT_EQ(used, signedIn.accessToken);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->MessageId, "<f1@x>");
    EXPECT_TRUE(dovecot().logText().contains(QStringLiteral("method=OAUTHBEARER"))) << dovecot().logText().toStdString();

    // OAUTHBEARER where the server offers it; XOAUTH2 on the listener that offers only that.
    RSMTPHost outgoing = Entry<RSMTPHost>(signedIn, smtp().startTlsPort(), "starttls");
    ASSERT_TRUE(Send(outgoing, QStringLiteral("bearer")).ok());
    outgoing.Port = smtp().plainAuthPort();
    ASSERT_TRUE(Send(outgoing, QStringLiteral("xoauth2")).ok());
    const QList<test::ReceivedSmtpMessage> sent = smtp().messages();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].mechanism, "OAUTHBEARER");
    EXPECT_EQ(sent[0].login, DovecotServer::login());
    EXPECT_TRUE(sent[0].tls);
    EXPECT_EQ(sent[1].mechanism, "XOAUTH2");
    EXPECT_EQ(stat("refresh_grants"), refreshesBefore) << "the token of the sign-in was used";
}

TEST_F(OAuthMailServers, AnExpiredTokenIsRefreshedBeforeUse)
{
    const OAuthSignInResult signedIn = signIn();
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.toStdString();
    const RPOP3Host incoming = Entry<RPOP3Host>(signedIn, dovecot().plainPort(), "starttls");
    const RSMTPHost outgoing = Entry<RSMTPHost>(signedIn, smtp().tlsPort(), "tls");
    // Tokens now live two seconds; the first one got with the stored refresh token is one of those.
    ASSERT_TRUE(oauth().setLifetime(2));
    const int refreshesBefore = stat("refresh_grants");
    const AccessTokenResult first = AccessTokenFor(OAuthGrantOf(incoming));
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(stat("refresh_grants"), refreshesBefore + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !oauth().isActive(first.accessToken); }, 15000));

    ASSERT_TRUE(dovecot().addMessage(Form("f2@x")));
    TMailUnitList list;
    MailResult result;
    QString used;
    ASSERT_TRUE(Receive(incoming, list, result, used)) << result.text.toStdString();
    EXPECT_NE(used, first.accessToken);
    EXPECT_EQ(stat("refresh_grants"), refreshesBefore + 2);
    EXPECT_TRUE(list.size() >= 1);
    // The SMTP route shares the grant: a token that has not run out yet is used once more.
    ASSERT_TRUE(oauth().setLifetime(3600));
    ForgetAccessTokens();
    ASSERT_TRUE(Send(outgoing, QStringLiteral("after refresh")).ok());
    EXPECT_EQ(stat("refresh_grants"), refreshesBefore + 3);
    ASSERT_TRUE(Send(outgoing, QStringLiteral("same token")).ok());
    EXPECT_EQ(stat("refresh_grants"), refreshesBefore + 3);
    EXPECT_EQ(smtp().messages().size(), 2);
}

// While the program waits for the provider's answer (a local event loop), the window counts a
// mail run as active, so no other command starts meanwhile; afterwards the slot is free again.
TEST_F(OAuthMailServers, WaitingForATokenHoldsTheWindowLikeAMailRun)
{
    const OAuthSignInResult signedIn = signIn();
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.toStdString();
    ForgetAccessTokens();
    bool activeWhileWaiting = false;
    QTimer::singleShot(0, [&] { activeWhileWaiting = MailRunGuard::isActive(); });
    ASSERT_FALSE(MailRunGuard::isActive());
    const AccessTokenResult token = AccessTokenFor(OAuthGrantOf(Entry<RPOP3Host>(signedIn, dovecot().plainPort(), "starttls")));
    ASSERT_TRUE(token.ok()) << token.error.toStdString();
    EXPECT_TRUE(activeWhileWaiting);
    EXPECT_FALSE(MailRunGuard::isActive());
}

TEST_F(OAuthMailServers, ARevokedGrantAsksToSignInAgain)
{
    const OAuthSignInResult signedIn = signIn();
    ASSERT_TRUE(signedIn.ok()) << signedIn.error.toStdString();
    const RPOP3Host incoming = Entry<RPOP3Host>(signedIn, dovecot().tlsPort(), "tls");
    const RSMTPHost outgoing = Entry<RSMTPHost>(signedIn, smtp().startTlsPort(), "starttls");
    RememberAccessToken(OAuthGrantOf(incoming), signedIn.accessToken, signedIn.lifetime);
    ASSERT_TRUE(oauth().revoke(signedIn.refreshToken));

    // The token in memory has not run out, but the servers no longer take it.
    TMailUnitList list;
    MailResult result;
    QString used;
    EXPECT_FALSE(Receive(incoming, list, result, used));
    EXPECT_EQ(used, signedIn.accessToken);
    EXPECT_EQ(result.kind, MailErrorKind::Authentication);
    EXPECT_TRUE(result.text.startsWith(OAuthRefusedText())) << result.text.toStdString();
    const MailResult sent = Send(outgoing, QStringLiteral("refused"));
    EXPECT_EQ(sent.kind, MailErrorKind::Authentication);
    EXPECT_TRUE(sent.text.startsWith(OAuthRefusedText())) << sent.text.toStdString();
    EXPECT_TRUE(sent.text.contains(QStringLiteral("535"))) << "the error challenge was answered as OAUTHBEARER asks";
    for (const QString& text : {result.text, result.serverReply, sent.text, sent.serverReply}) {
        EXPECT_FALSE(text.contains(signedIn.accessToken));
        EXPECT_FALSE(text.contains(signedIn.refreshToken));
    }

    // Once it is gone from memory, the provider refuses the refresh: sign in again, nothing sent.
    ForgetAccessTokens();
    const int refusedBefore = stat("refused");
    EXPECT_FALSE(Receive(incoming, list, result, used));
    EXPECT_EQ(result.text, OAuthGrantRefusedText());
    EXPECT_EQ(stat("refused"), refusedBefore + 1);
    const MailResult again = Send(outgoing, QStringLiteral("not sent"));
    EXPECT_EQ(again.kind, MailErrorKind::Authentication);
    EXPECT_EQ(again.text, OAuthGrantRefusedText());
    EXPECT_TRUE(smtp().messages().isEmpty());
}

TEST_F(OAuthMailServers, PasswordsStillWorkBesideTokens)
{
    ASSERT_TRUE(dovecot().addMessage(Form("f3@x")));
    TMailUnitList list;
    const RouteOutcome received = ReceivePop3Mail(list, kMarker, dovecot().plainPort(), QStringLiteral("localhost"),
                                                  DovecotServer::login(), DovecotServer::password(), false, {});
    EXPECT_TRUE(received.ok()) << received.result.text.toStdString();
    RSMTPHost route;
    route.Host = QStringLiteral("localhost");
    route.Port = smtp().startTlsPort();
    route.Login = DovecotServer::login();
    route.Password = ProtectPassword(QStringLiteral("smtp-Pa55"));
    route.Security = QStringLiteral("starttls");
    ASSERT_TRUE(Send(route, QStringLiteral("password")).ok());
    ASSERT_EQ(smtp().messages().size(), 1);
    EXPECT_EQ(smtp().messages()[0].mechanism, "");
    EXPECT_EQ(smtp().messages()[0].login, DovecotServer::login());
}

TEST_F(OAuthMailServers, ARefusedTokenRequestEndsTheSignInWithTheProvidersError)
{
    // A client the server does not know: the token request is refused after the redirect.
    const OAuthSignInRequest request{oauth().authorizeUrl(), oauth().tokenUrl(), oauth().options().clientId,
                                     QStringLiteral("wrong secret"), QStringLiteral("mail")};
    const OAuthSignInResult result = RunOAuthSignIn(request, [](const QUrl& url) { oauth().browse(url); },
                                                    std::chrono::seconds(30));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("invalid_client"))) << result.error.toStdString();
    EXPECT_TRUE(result.refreshToken.isEmpty());
}

} // namespace
} // namespace velmora
