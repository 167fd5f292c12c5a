// The SMTP conversation against scripted peers: command order byte for byte, fall-backs and
// every way a server can refuse or fail.
#include "ListOutbox.h"
#include "mail/transport/MailRun.h"
#include "mail/smtp/SmtpSession.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/ScriptedLineSocket.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ListOutbox;
using velmora::test::ScriptedLineSocket;

namespace {

// Password given to every session; it, its encoded form and the PLAIN token below must never
// appear in a result.
const QString kPassword = QStringLiteral("s3cret");
// The password line the LOGIN exchange expects from the client.
const QString kPasswordBase64 = QStringLiteral("czNjcmV0");

ComposedMail TwoRecipientMail()
{
    // The first line starts with "." to show that it, too, is stuffed.
    return ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("b@y.test"), QStringLiteral("c@z.test")},
                        QByteArray(".first\r\nSubject: x\r\n\r\nbody\r\n..dots\r\n.\r\n")};
}

ComposedMail OneRecipientMail()
{
    // Its transaction is scripted row by row in OneRecipientTransaction.
    return ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("d@y.test")}, QByteArray("Subject: y\r\n\r\nhi\r\n")};
}

// Script rows: "S:" lines are what the peer sends, "C:" lines what the client must send, byte for
// byte.
QStringList Greeting() { return {QStringLiteral("S: 220 mail.test ESMTP"), QStringLiteral("C: EHLO client.test")}; }

// A multi-line EHLO reply: "250-" rows continue it and the "250 " row ends it, so a case picks
// what the server offers through that last row.
QStringList Extensions(const QString& last)
{
    return {QStringLiteral("S: 250-mail.test greets you"), QStringLiteral("S: 250-8BITMIME"), QStringLiteral("S: 250 ") + last};
}

// The server prompts twice with 334, the client answers with the encoded user and password, and
// 235 accepts.
QStringList LoginRows()
{
    return {QStringLiteral("C: AUTH LOGIN"), QStringLiteral("S: 334 VXNlcm5hbWU6"), QStringLiteral("C: dXNlcg=="),
            QStringLiteral("S: 334 UGFzc3dvcmQ6"), QStringLiteral("C: ") + kPasswordBase64, QStringLiteral("S: 235 2.7.0 ok")};
}

// One transaction for OneRecipientMail; mid(0, 8) keeps the rows up to the blank line after the
// header so a case can script its own body, and mid(0, 5) ends right after DATA.
QStringList OneRecipientTransaction()
{
    return {QStringLiteral("C: MAIL FROM:<a@x.test>"),
            QStringLiteral("S: 250 ok"), QStringLiteral("C: RCPT TO:<d@y.test>"), QStringLiteral("S: 250 ok"),
            QStringLiteral("C: DATA"), QStringLiteral("S: 354 go ahead"), QStringLiteral("C: Subject: y"),
            QStringLiteral("C: "), QStringLiteral("C: hi"), QStringLiteral("C: ."), QStringLiteral("S: 250 queued")};
}

// After 221 the peer closes the connection.
QStringList Quit() { return {QStringLiteral("C: QUIT"), QStringLiteral("S: 221 bye"), QStringLiteral("[close]")}; }

// One scripted conversation and how it must end; sent is how many mails the outbox reports as
// handed over.
struct SessionCase {
    const char* name;
    TransportSecurity security;
    QString user;
    QList<ComposedMail> mails;
    QStringList script;
    MailErrorKind expected;
    int sent;
    // An empty string is contained in any text, so the default checks nothing.
    const char* replyPart = ""; // what the result's server reply must hold
    // Only the case that waits shortens it.
    int replyTimeoutMs = 60000;
};

// The successes show 251 taken as an accepted recipient, HELO after a refused EHLO, PLAIN when
// LOGIN is not offered, no AUTH when no mechanism is offered or no user is set, and EHLO again
// after STARTTLS. The failures end at [close] with no QUIT, and no AUTH follows a refused or
// missing STARTTLS.
std::vector<SessionCase> Cases()
{
    const QString user = QStringLiteral("user");
    return {
        {"LoginThenDotStuffedDataToTwoRecipients", TransportSecurity::None, user, {TwoRecipientMail()},
         Greeting() + Extensions(QStringLiteral("AUTH PLAIN LOGIN")) + LoginRows()
             + QStringList{"C: MAIL FROM:<a@x.test>", "S: 250 ok", "C: RCPT TO:<b@y.test>",
                           "S: 250 ok", "C: RCPT TO:<c@z.test>", "S: 251 will forward", "C: DATA", "S: 354 go ahead",
                           "C: ..first", "C: Subject: x", "C: ", "C: body", "C: ...dots", "C: ..", "C: .", "S: 250 queued"}
             + Quit(),
         MailErrorKind::None, 1},
        {"LoneLineEndsBecomeCrLfBeforeStuffing", TransportSecurity::None, QString(),
         {ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("d@y.test")},
                       QByteArray("Subject: y\r\n\r\nhi\r.\rMAIL FROM:<evil@x.test>\n.\nend")}},
         Greeting() + Extensions(QStringLiteral("HELP")) + OneRecipientTransaction().mid(0, 8)
             + QStringList{"C: hi", "C: ..", "C: MAIL FROM:<evil@x.test>", "C: ..", "C: end", "C: .", "S: 250 queued"}
             + Quit(),
         MailErrorKind::None, 1},
        {"HeloWhenEhloRefusedAndTransactionsBackToBack", TransportSecurity::None, user, {OneRecipientMail(), OneRecipientMail()},
         Greeting() + QStringList{"S: 502 5.5.1 EHLO not implemented", "C: HELO client.test", "S: 250 hello"}
             + OneRecipientTransaction() + OneRecipientTransaction() + Quit(),
         MailErrorKind::None, 2},
        {"PlainWhenLoginNotOffered", TransportSecurity::None, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("AUTH CRAM-MD5 PLAIN"))
             + QStringList{"C: AUTH PLAIN AHMuAHHXjfGbmgY1", "S: 235 ok"} + OneRecipientTransaction() + Quit(),
         MailErrorKind::None, 1},
        {"NoLoginWhenNoMechanismOffered", TransportSecurity::None, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("SIZE 1000000")) + OneRecipientTransaction() + Quit(), MailErrorKind::None, 1},
        {"StartTlsThenGreetAgainThenLogin", TransportSecurity::StartTls, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("STARTTLS"))
             + QStringList{"C: STARTTLS", "S: 220 ready", "[STARTTLS]", "C: EHLO client.test"}
             + Extensions(QStringLiteral("AUTH LOGIN")) + LoginRows() + OneRecipientTransaction() + Quit(),
         MailErrorKind::None, 1},
        {"RefusedLogin", TransportSecurity::None, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("AUTH LOGIN")) + LoginRows().mid(0, 5)
             + QStringList{"S: 535 5.7.8 bad credentials " + kPasswordBase64, "[close]"},
         MailErrorKind::Authentication, 0, "535 5.7.8 bad credentials"},
        {"RefusedRecipient", TransportSecurity::None, QString(), {TwoRecipientMail()},
         Greeting() + Extensions(QStringLiteral("HELP"))
             + QStringList{"C: MAIL FROM:<a@x.test>", "S: 250 ok", "C: RCPT TO:<b@y.test>",
                           "S: 550 5.1.1 no such user", "[close]"},
         MailErrorKind::Protocol, 0, "550 5.1.1 no such user"},
        {"StartTlsRefusedSendsNoPassword", TransportSecurity::StartTls, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("STARTTLS"))
             + QStringList{"C: STARTTLS", "S: 454 4.7.0 TLS not available", "[close]"},
         MailErrorKind::Tls, 0, "454 4.7.0 TLS not available"},
        {"StartTlsNotOfferedSendsNoPassword", TransportSecurity::StartTls, user, {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("AUTH LOGIN")) + QStringList{"[close]"}, MailErrorKind::Tls, 0},
        {"RefusedGreeting", TransportSecurity::None, user, {OneRecipientMail()},
         QStringList{"S: 554 no service", "[close]"}, MailErrorKind::Protocol, 0, "554 no service"},
        {"UnrecognisedReply", TransportSecurity::None, user, {OneRecipientMail()},
         QStringList{"S: hello there", "[close]"}, MailErrorKind::Protocol, 0},
        {"ConnectionDroppedDuringData", TransportSecurity::None, QString(), {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("HELP")) + OneRecipientTransaction().mid(0, 5) + QStringList{"[drop]"},
         MailErrorKind::Network, 0},
        {"ServerStopsAnswering", TransportSecurity::None, QString(), {OneRecipientMail()},
         Greeting() + Extensions(QStringLiteral("HELP")) + QStringList{"C: MAIL FROM:<a@x.test>", "wait", "[close]"},
         MailErrorKind::Timeout, 0, "", 300},
    };
}

class SmtpSessionScript : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SmtpSessionScript, FollowsTheConversation)
{
    const SessionCase& c = GetParam();
    // The socket plays the script and notes each deviation as a problem.
    ScriptedLineSocket socket(c.script);
    // The outbox hands out the case's mails and counts those sent.
    ListOutbox outbox(c.mails);
    SmtpSessionSettings settings;
    // Host and port are fixed; only the security mode comes from the case.
    settings.connection = ConnectionSettings{QStringLiteral("mail.test"), 25, c.security, {}};
    settings.user = c.user;
    settings.password = kPassword;
    settings.localHostName = QStringLiteral("client.test");
    SmtpSession session(socket, settings, outbox);
    MailTimeouts timeouts;
    timeouts.reply = std::chrono::milliseconds(c.replyTimeoutMs);

    // Runs the session to its end under the case's reply timeout; the result names the kind of
    // ending.
    const MailResult result = MailRun(timeouts).run(session);

    EXPECT_EQ(result.kind, c.expected) << result.text.toStdString();
    EXPECT_TRUE(socket.problems().isEmpty()) << socket.problems().join(QLatin1Char('\n')).toStdString();
    // The whole script must be consumed, so a conversation that stops early fails too; the log
    // shows how far it got.
    EXPECT_TRUE(socket.scriptDone()) << socket.log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outbox.sent(), c.sent);
    // The RefusedLogin server echoes the encoded password in its 535 reply; it must be taken out
    // of text and reply while the rest of the reply stays.
    for (const QString& secret : {kPassword, kPasswordBase64, QStringLiteral("AHMuAHHXjfGbmgY1")}) {
        EXPECT_FALSE(result.text.contains(secret)) << result.text.toStdString();
        EXPECT_FALSE(result.serverReply.contains(secret)) << result.serverReply.toStdString();
    }
    EXPECT_TRUE(result.serverReply.contains(QLatin1String(c.replyPart))) << result.serverReply.toStdString();
    EXPECT_TRUE(result.text.contains(QLatin1String(c.replyPart))) << result.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, SmtpSessionScript, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct StuffCase {
    const char* wire;
    const char* sent;
};

class DotStuffing : public ::testing::TestWithParam<StuffCase> {};

TEST_P(DotStuffing, StuffsEveryLineStartingWithDot)
{
    // DotStuffed turns a composed message into DATA bytes: line ends become CRLF, each line
    // starting with a dot gets one more, a missing final CRLF is added and the terminating ".\r\n"
    // appended.
    EXPECT_EQ(SmtpSession::DotStuffed(GetParam().wire), QByteArray(GetParam().sent));
}

// In "a\r\r\nb\n\r" the lone CR, the CRLF, the lone LF and the trailing lone CR each become one
// CRLF; a dot inside a line, as in "x.y", stays single.
INSTANTIATE_TEST_SUITE_P(Lines, DotStuffing,
                         ::testing::Values(StuffCase{".a\r\nb\r\n", "..a\r\nb\r\n.\r\n"},
                                           StuffCase{"a\r\n.\r\n", "a\r\n..\r\n.\r\n"},
                                           StuffCase{"a\r\n..b\r\n", "a\r\n...b\r\n.\r\n"},
                                           StuffCase{"x.y\r\n", "x.y\r\n.\r\n"},
                                           StuffCase{"no end", "no end\r\n.\r\n"},
                                           StuffCase{"a\r.\rb", "a\r\n..\r\nb\r\n.\r\n"},
                                           StuffCase{"a\n.\nb\n", "a\r\n..\r\nb\r\n.\r\n"},
                                           StuffCase{"a\r\r\nb\n\r", "a\r\n\r\nb\r\n\r\n.\r\n"},
                                           StuffCase{".\r", "..\r\n.\r\n"}));

} // namespace
