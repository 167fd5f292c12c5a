// The SMTP session over a real loopback connection to a slow scripted server: an upload that
// takes longer than the reply wait while bytes still flow, and a server that takes its time to
// accept the whole message. Neither may end in a time-out; a server that says nothing at all still does.
#include "ListOutbox.h"
#include "mail/transport/MailRun.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/transport/TcpLineSocket.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/ScriptedServer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ListOutbox;
using test::ScriptedServer;

// The exchange up to the 354 reply that opens the message upload, as the scripted server plays it:
// "S:" lines are sent by the server and "C:" lines are what it expects from the client. Each case
// appends its own steps after this.
const QStringList kBefore{"S: 220 mail.test ESMTP", "C: EHLO client.test", "S: 250 mail.test",
                          "C: MAIL FROM:<a@x.test>", "S: 250 ok", "C: RCPT TO:<b@y.test>", "S: 250 ok", "C: DATA",
                          "S: 354 go ahead"};
// The closing exchange, appended only to the cases that end in a sent message.
const QStringList kQuit{"C: QUIT", "S: 221 bye"};

// Builds a message of at least bodyBytes bytes: a 16-byte header block, then 78-byte lines (76 'y'
// plus CRLF) until the size is reached. For 2000 bytes that is 26 lines, 16 + 26 * 78 = 2044, so
// the result can overshoot by up to 77 bytes.
ComposedMail mailOf(qsizetype bodyBytes)
{
    QByteArray wire = "Subject: big\r\n\r\n";
    const QByteArray line = QByteArray(76, 'y') + "\r\n";
    while (wire.size() < bodyBytes)
        wire += line;
    return ComposedMail{QStringLiteral("a@x.test"), {QStringLiteral("b@y.test")}, wire};
}

// One scripted server with the result it must produce; text is the expected result text and
// replyMs the reply wait handed to MailRun.
struct SlowCase {
    const char* name;
    QStringList script;
    qsizetype bodyBytes;
    MailErrorKind kind;
    const char* text = "";
    int replyMs = 300;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

class SmtpSlowServer : public ::testing::TestWithParam<SlowCase> {};

// Runs one whole session against the script. The server's problems list must stay empty, so the
// client must send exactly the scripted "C:" lines in order.
TEST_P(SmtpSlowServer, WaitsWhileTheServerIsStillWorking)
{
    const SlowCase& c = GetParam();
    ScriptedServer server(c.script);
    ASSERT_TRUE(server.isListening());
    TcpLineSocket socket;
    ListOutbox outbox({mailOf(c.bodyBytes)});
    SmtpSessionSettings settings;
    settings.connection = ConnectionSettings{QStringLiteral("127.0.0.1"), server.port(), TransportSecurity::None, {}};
    settings.localHostName = QStringLiteral("client.test");
    SmtpSession session(socket, settings, outbox);
    MailTimeouts timeouts;
    // Only the reply wait is set per case; with the default 300 ms the time-out text reads "0.3
    // s".
    timeouts.reply = std::chrono::milliseconds(c.replyMs);

    const MailResult result = MailRun(timeouts).run(session);

    EXPECT_EQ(result.kind, c.kind) << qPrintable(result.text);
    EXPECT_EQ(result.text, QString::fromUtf8(c.text));
    EXPECT_TRUE(server.problems().isEmpty()) << qPrintable(server.problems().join(QLatin1Char('\n')));
    // The outbox counts the message as sent only when the session ended without error.
    EXPECT_EQ(outbox.sent(), c.kind == MailErrorKind::None ? 1 : 0);
}

// The 24 MiB upload runs with a 1000 ms reply wait, and the 900 ms pause exceeds the default 300
// ms. kBefore.mid(0, 4) stops after "MAIL FROM", so the server never answers it and the session
// must time out.
INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpSlowServer,
    ::testing::Values(
        SlowCase{"upload_slower_than_the_reply_wait", kBefore + QStringList{"[slowread]", "[data]", "S: 250 queued"} + kQuit,
                 24 * 1024 * 1024, MailErrorKind::None, "", 1000},
        SlowCase{"final_reply_after_the_normal_wait", kBefore + QStringList{"[data]", "[pause 900]", "S: 250 queued"} + kQuit,
                 2000, MailErrorKind::None},
        SlowCase{"silent_before_data_still_times_out", kBefore.mid(0, 4) + QStringList{"wait"}, 2000,
                 MailErrorKind::Timeout, "The SMTP server 127.0.0.1 stopped answering (no reply within 0.3 s)."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
