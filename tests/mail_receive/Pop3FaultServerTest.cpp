// The POP3 route over a real loopback connection (TcpLineSocket) to a scripted server, for faults a
// real server will not produce: a connection broken inside RETR, a server that stops answering,
// a refused connection, a peer that does not speak TLS, and lines ending in a bare LF.
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"
#include "mailsupport/ScriptedServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ScriptedServer;

// A shared script prefix that runs through login, a refused CAPA, a one-message listing of 40
// bytes and RETR 1 up to its +OK; each case appends what happens inside or after the retrieval.
const QStringList kLogin{"S: +OK ready", "C: USER form", "S: +OK", "C: PASS pw", "S: +OK",
                         "C: CAPA", "S: -ERR", "C: STAT", "S: +OK 1 40", "C: LIST", "S: +OK", "S: 1 40", "S: .",
                         "C: LIST 1", "S: +OK 1 40", "C: RETR 1", "S: +OK"};

// shortTimeout drops the reply timeout to 300 ms so the cases that end in "wait" finish quickly.
struct FaultCase {
    const char* name;
    QStringList script;
    TransportSecurity security;
    bool shortTimeout;
    MailErrorKind kind;
    QStringList acceptedIds;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Pop3FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Pop3FaultTable, EndsWithTheRightErrorAndNoQuit)
{
    const FaultCase& c = GetParam();
    ScriptedServer server(c.script);
    ASSERT_TRUE(server.isListening()) << qPrintable(server.problems().join(QLatin1Char('\n')));
    test::RecordingProgress progress;
    Pop3ReceiveOptions options;
    options.security = c.security;
    options.progress = &progress;
    if (c.shortTimeout)
        options.timeouts.reply = std::chrono::milliseconds(300);
    TMailUnitList list;

    const RouteOutcome outcome = ReceivePop3Mail(list, QStringLiteral("PROF1"), server.port(),
                                                 QStringLiteral("127.0.0.1"), QStringLiteral("form"),
                                                 QStringLiteral("pw"), true, options);
    const MailResult& result = outcome.result;

    EXPECT_EQ(outcome.ok(), c.kind == MailErrorKind::None);
    // started is true even when the run fails, because a connection was attempted.
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(result.kind, c.kind) << qPrintable(result.text);
    // Every failure must come with an explanatory text.
    EXPECT_FALSE(result.text.isEmpty() && c.kind != MailErrorKind::None);
    EXPECT_TRUE(server.problems().isEmpty()) << qPrintable(server.problems().join(QLatin1Char('\n')));
    const bool quitSent = server.received().contains(QStringLiteral("QUIT"));
    // QUIT is sent only on success; POP3 commits DELE commands only after QUIT, so leaving it out
    // on error keeps the mailbox unchanged.
    EXPECT_EQ(quitSent, c.kind == MailErrorKind::None);
    QStringList ids;
    for (const auto& u : list)
        ids << u->MessageId;
    EXPECT_EQ(ids, c.acceptedIds);
    // Progress is closed on every path, including errors.
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
}

// The flood and oversized-line cases must end with a Protocol error rather than reading forever.
// The bare-LF case must be parsed as separate lines, accepted, deleted and closed with QUIT.
INSTANTIATE_TEST_SUITE_P(
    Faults, Pop3FaultTable,
    ::testing::Values(
        FaultCase{"connection_broken_inside_retr", kLogin + QStringList{"S: Message-Id: <m1@x>", "S: From: a@b.example", "[drop]"},
                  TransportSecurity::None, false, MailErrorKind::Network, {}},
        FaultCase{"server_stops_answering_inside_retr", kLogin + QStringList{"S: Message-Id: <m1@x>", "wait"},
                  TransportSecurity::None, true, MailErrorKind::Timeout, {}},
        FaultCase{"server_stops_answering_after_greeting", {"S: +OK ready", "C: USER form", "wait"},
                  TransportSecurity::None, true, MailErrorKind::Timeout, {}},
        FaultCase{"peer_without_tls", {"S: +OK plain text only", "ignore"}, TransportSecurity::Tls, false, MailErrorKind::Tls, {}},
        FaultCase{"endless_reply_line_ends_the_run", {"S: +OK ready", "C: USER form", "[flood 200000]", "wait"},
                  TransportSecurity::None, true, MailErrorKind::Protocol, {}},
        FaultCase{"endless_line_inside_a_message", kLogin + QStringList{"[flood 300000]", "wait"},
                  TransportSecurity::None, true, MailErrorKind::Protocol, {}},
        FaultCase{"message_far_longer_than_listed", kLogin + QStringList{"S: Message-Id: <big@x>", "[lines 400000]", "wait"},
                  TransportSecurity::None, true, MailErrorKind::Protocol, {}},
        FaultCase{"bare_line_feeds_are_lines",
                  kLogin + QStringList{"S: Message-Id: <lf@x>\nFrom: a@b.example\n\nPROF1 bare", "S: .",
                                       "C: DELE 1", "S: +OK", "C: QUIT", "S: +OK"},
                  TransportSecurity::None, false, MailErrorKind::None, {"<lf@x>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pop3Receive, RefusedConnectionIsANetworkError)
{
    // The port is bound and released when the scope ends, so connecting to it is expected to be
    // refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    TMailUnitList list;
    const RouteOutcome outcome = ReceivePop3Mail(list, QStringLiteral("PROF1"), closedPort, QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("form"), QStringLiteral("pw"), true);
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.result.kind, MailErrorKind::Network) << qPrintable(outcome.result.text);
}

} // namespace
} // namespace velmora
