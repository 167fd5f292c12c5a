// The POP3 route against a scripted in-memory server: the exact command sequences, refusals,
// cancel, STARTTLS and a silent server. Each row is one conversation.
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"
#include "mailsupport/ScriptedLineSocket.h"
#include "Pop3Scripts.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::RecordingProgress;
using test::ScriptedLineSocket;
using namespace pop3script;

// One conversation row: the script, the requested transport security, the delete flag, when
// progress cancels, the expected result and list, the progress positions, the bodies and the store
// callback's part.
struct Pop3Scenario {
    const char* name;
    QStringList script{};
    TransportSecurity security = TransportSecurity::None;
    bool deleteFlag = true;
    int cancelAfter = -1;
    bool returns = true;
    MailErrorKind kind = MailErrorKind::None;
    QStringList acceptedIds{};
    QList<int> positions{}; // after the first 0
    QStringList bodies{}; // of the accepted units, when checked
    // When set, the reply timeout is cut to 200 ms so the silent-server row ends quickly.
    bool shortReplyTimeout = false;
    int storeAnswer = -1;      // -1: no store callback; 0 / 1: what it answers
    QStringList storeSeen{};   // ids the callback was given, "(not called)" when it must not run
};

void PrintTo(const Pop3Scenario& s, std::ostream* os) { *os << s.name; }

QList<Pop3Scenario> scenarios()
{
    using K = MailErrorKind;
    using T = TransportSecurity;
    QList<Pop3Scenario> rows;
    // Positions follow bytes: sizes 100 and 300 give 100 / 400 = 25 after message 1 and 100 after
    // message 2; only message 1 carries PROF1, so only DELE 1 is sent.
    rows << Pop3Scenario{.name = "accepts_marked_and_deletes_only_them",
                         .script = login() + listing({100, 300}) + fetch(1, 100, "<m1@x>", {"id=PROF1"})
                             + fetch(2, 300, "<m2@x>", {"unrelated"}) + dele(1) + kQuit,
                         .acceptedIds = {"<m1@x>"}, .positions = {25, 100}};
    // With the delete flag off the marked message is still accepted, but QUIT follows with no
    // DELE.
    rows << Pop3Scenario{.name = "keeps_messages_without_delete_flag",
                         .script = login() + listing({50}) + fetch(1, 50, "<m1@x>", {"PROF1"}) + kQuit,
                         .deleteFlag = false, .acceptedIds = {"<m1@x>"}, .positions = {100}};
    // Dot-stuffing is undone line by line: "..PROF1" becomes ".PROF1" and "..." becomes "..", and
    // the body keeps CRLF after each line.
    rows << Pop3Scenario{.name = "undoes_dot_stuffing",
                         .script = login() + listing({10}) + fetch(1, 10, "<d@x>", {"..PROF1", "...", "a"}) + dele(1) + kQuit,
                         .acceptedIds = {"<d@x>"}, .positions = {100}, .bodies = {".PROF1\r\n..\r\na\r\n"}};
    // Messages 1 and 2 share both the id and the body, so the second is neither accepted nor
    // deleted and only DELE 1 and DELE 3 go out; positions are 10/40, 20/40 and 40/40.
    rows << Pop3Scenario{.name = "same_message_twice_taken_and_deleted_once",
                         .script = login() + listing({10, 10, 20}) + fetch(1, 10, "<same@x>", {"PROF1 a"})
                             + fetch(2, 10, "<same@x>", {"PROF1 a"}) + fetch(3, 20, "<other@x>", {"PROF1"}) + dele(1)
                             + dele(3) + kQuit,
                         .acceptedIds = {"<same@x>", "<other@x>"}, .positions = {25, 50, 100},
                         .bodies = {"PROF1 a\r\n", "PROF1\r\n"}};
    // Another form under a Message-Id already taken is a message of its own: taken and deleted.
    rows << Pop3Scenario{.name = "two_forms_under_one_id_both_taken",
                         .script = login() + listing({10, 10, 20}) + fetch(1, 10, "<same@x>", {"PROF1 a"})
                             + fetch(2, 10, "<same@x>", {"PROF1 b"}) + fetch(3, 20, "<other@x>", {"PROF1"}) + dele(1)
                             + dele(2) + dele(3) + kQuit,
                         .acceptedIds = {"<same@x>", "<same@x>", "<other@x>"}, .positions = {25, 50, 100},
                         .bodies = {"PROF1 a\r\n", "PROF1 b\r\n", "PROF1\r\n"}};
    // The NUL inside the line is dropped from the body, so "before", NUL, "after PROF1" gives
    // "beforeafter PROF1", and the marker after it is still found.
    rows << Pop3Scenario{.name = "nul_before_the_marker_keeps_the_submission",
                         .script = login() + listing({30})
                             + fetch(1, 30, "<nul@x>", {QStringLiteral("before") + QChar(0) + QStringLiteral("after PROF1")})
                             + dele(1) + kQuit,
                         .acceptedIds = {"<nul@x>"}, .positions = {100}, .bodies = {"beforeafter PROF1\r\n"}};
    // A message with no Message-Id is read and counted for progress but is neither accepted nor
    // deleted.
    rows << Pop3Scenario{.name = "message_without_id_neither_taken_nor_deleted",
                         .script = login() + listing({10}) + fetch(1, 10, "", {"PROF1"}) + kQuit, .positions = {100}};
    // An empty mailbox leaves only the leading 0 in the positions.
    rows << Pop3Scenario{.name = "empty_mailbox", .script = login() + listing({}) + kQuit};
    // Progress cancels after message 1 (10 of 30 bytes, 33); RSET takes the place of any DELE, the
    // store callback never runs, and <m1@x> stays in the list though the run fails as Cancelled.
    rows << Pop3Scenario{.name = "cancel_deletes_nothing_and_stores_nothing",
                         .script = login() + listing({10, 10, 10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + QStringList{"C: RSET", "S: +OK"} + kQuit,
                         .cancelAfter = 1, .returns = false, .kind = K::Cancelled, .acceptedIds = {"<m1@x>"},
                         .positions = {33}, .storeAnswer = 1, .storeSeen = {"(not called)"}};
    // Messages 1 and 3 carry PROF1 and reach the callback, which answers false; RSET is sent
    // instead of DELE, and the callback's error text becomes the result text.
    rows << Pop3Scenario{.name = "refused_store_resets_and_deletes_nothing",
                         .script = login() + listing({10, 20, 10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + fetch(2, 20, "<m2@x>", {"other"}) + fetch(3, 10, "<m3@x>", {"PROF1"})
                             + QStringList{"C: RSET", "S: +OK"} + kQuit,
                         .returns = false, .kind = K::Store, .acceptedIds = {"<m1@x>", "<m3@x>"},
                         .positions = {25, 75, 100}, .storeAnswer = 0, .storeSeen = {"<m1@x>", "<m3@x>"}};
    // Both messages are fetched before DELE 1, so the store callback sees both units before
    // anything is deleted.
    rows << Pop3Scenario{.name = "stored_units_deleted_after_the_whole_fetch",
                         .script = login() + listing({10, 10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + fetch(2, 10, "<m2@x>", {"PROF1"}) + dele(1) + dele(2) + kQuit,
                         .acceptedIds = {"<m1@x>", "<m2@x>"}, .positions = {50, 100}, .storeAnswer = 1,
                         .storeSeen = {"<m1@x>", "<m2@x>"}};
    // Without the delete flag nothing is deleted, so the callback is not asked, even though it
    // would refuse.
    rows << Pop3Scenario{.name = "store_not_asked_without_delete_flag",
                         .script = login() + listing({10}) + fetch(1, 10, "<m1@x>", {"PROF1"}) + kQuit,
                         .deleteFlag = false, .acceptedIds = {"<m1@x>"}, .positions = {100}, .storeAnswer = 0,
                         .storeSeen = {"(not called)"}};
    // A -ERR to the RSET sent on cancel drops the connection with no QUIT and turns the result
    // into a Protocol failure; 50 is message 1 of two equal sizes.
    rows << Pop3Scenario{.name = "refused_rset_drops_without_quit",
                         .script = login() + listing({10, 10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + QStringList{"C: RSET", "S: -ERR no", "[close]"},
                         .cancelAfter = 1, .returns = false, .kind = K::Protocol, .acceptedIds = {"<m1@x>"},
                         .positions = {50}};
    // A -ERR greeting is a Protocol failure, while a refusal of USER or PASS is an Authentication
    // failure.
    rows << Pop3Scenario{.name = "err_to_greeting", .script = {"S: -ERR go away", "[close]"}, .returns = false,
                         .kind = K::Protocol};
    rows << Pop3Scenario{.name = "err_to_user", .script = {"S: +OK", "C: USER form", "S: -ERR unknown", "[close]"},
                         .returns = false, .kind = K::Authentication};
    // The server echoes the password in its refusal; the checks at the end of the test show that
    // neither the result nor any progress call passes it on.
    rows << Pop3Scenario{.name = "err_to_pass_echoing_the_password",
                         .script = {"S: +OK", "C: USER form", "S: +OK", "C: PASS " + kPassword,
                                    "S: -ERR [AUTH] Authentication failed for " + kPassword, "[close]"},
                         .returns = false, .kind = K::Authentication};
    // A -ERR to RETR drops the connection with no QUIT and leaves nothing accepted.
    rows << Pop3Scenario{.name = "err_to_retr_drops_without_quit",
                         .script = login() + listing({10})
                             + QStringList{"C: LIST 1", "S: +OK 1 10", "C: RETR 1", "S: -ERR gone", "[close]"},
                         .returns = false, .kind = K::Protocol};
    rows << Pop3Scenario{.name = "err_to_dele_drops_without_quit",
                         .script = login() + listing({10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + QStringList{"C: DELE 1", "S: -ERR no", "[close]"},
                         .returns = false, .kind = K::Protocol, .acceptedIds = {"<m1@x>"}, .positions = {100}};
    // A STAT reply without a readable count is a Protocol failure.
    rows << Pop3Scenario{.name = "unreadable_stat", .script = login() + QStringList{"C: STAT", "S: +OK lots", "[close]"},
                         .returns = false, .kind = K::Protocol};
    // Even with an empty mailbox, a -ERR to QUIT fails the whole run.
    rows << Pop3Scenario{.name = "err_to_quit_is_a_failure",
                         .script = login() + listing({}) + QStringList{"C: QUIT", "S: -ERR cannot", "[close]"},
                         .returns = false, .kind = K::Protocol};
    // The connection drops partway through the RETR reply, which is a Network failure rather than
    // a Protocol one.
    rows << Pop3Scenario{.name = "connection_lost_inside_retr",
                         .script = login() + listing({10})
                             + QStringList{"C: LIST 1", "S: +OK 1 10", "C: RETR 1", "S: +OK", "S: Message-Id: <m1@x>", "[drop]"},
                         .returns = false, .kind = K::Network};
    // STLS goes before the login, which runs after the [STARTTLS] step; login() is joined without
    // its first line because the greeting was already read before STLS.
    rows << Pop3Scenario{.name = "starttls_before_login",
                         .script = QStringList{"S: +OK", "C: STLS", "S: +OK Begin TLS negotiation now.", "[STARTTLS]"}
                             + login().mid(1) + listing({}) + kQuit,
                         .security = T::StartTls};
    // A refused STLS is a Tls failure, and USER is never sent.
    rows << Pop3Scenario{.name = "refused_stls_never_sends_the_login",
                         .script = {"S: +OK", "C: STLS", "S: -ERR not here", "[close]"}, .security = T::StartTls,
                         .returns = false, .kind = K::Tls};
    // Implicit TLS sends no STLS; the row checks only that the socket was given that security.
    rows << Pop3Scenario{.name = "implicit_tls_logs_in_at_once", .script = login() + listing({}) + kQuit,
                         .security = T::Tls};
    // The server says nothing after STAT; with the 200 ms reply timeout the run ends as a Timeout
    // whose text gives the wait as 0.2 s.
    rows << Pop3Scenario{.name = "silent_server_times_out", .script = login() + QStringList{"C: STAT", "wait", "[close]"},
                         .returns = false, .kind = K::Timeout, .shortReplyTimeout = true};
    return rows;
}

class Pop3ScriptTable : public ::testing::TestWithParam<Pop3Scenario> {};

TEST_P(Pop3ScriptTable, FollowsTheConversation)
{
    const Pop3Scenario& s = GetParam();
    ScriptedLineSocket socket(s.script);
    RecordingProgress progress(s.cancelAfter);
    Pop3ReceiveOptions options;
    options.security = s.security;
    options.progress = &progress;
    options.socket = &socket;
    if (s.shortReplyTimeout)
        options.timeouts.reply = std::chrono::milliseconds(200);
    // Stays "(not called)" unless the callback runs, which is how the rows carrying that entry
    // show it was never asked.
    QStringList storeSeen{"(not called)"};
    if (s.storeAnswer >= 0) {
        // The callback records the ids of the units it is handed and always fills in the error
        // text; only the row that refuses expects that text as the result.
        options.storeBeforeDelete = [&](const TMailUnitList& accepted, QString& error) {
            storeSeen.clear();
            for (const auto& u : accepted)
                storeSeen << u->MessageId;
            error = QStringLiteral("The disk is full.");
            return s.storeAnswer == 1;
        };
    }
    TMailUnitList list;

    const RouteOutcome outcome = ReceivePop3Mail(list, kMarker, 110, QStringLiteral("pop.example.org"),
                                                 QStringLiteral("form"), kPassword, s.deleteFlag, options);
    const MailResult& result = outcome.result;

    EXPECT_EQ(outcome.ok(), s.returns);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(result.kind, s.kind) << qPrintable(result.text);
    EXPECT_TRUE(socket.problems().isEmpty()) << qPrintable(socket.problems().join(QLatin1Char('\n')));
    EXPECT_TRUE(socket.scriptDone()) << qPrintable(socket.log().join(QLatin1Char('\n')));
    // The requested security must reach the socket's settings unchanged.
    EXPECT_EQ(socket.settings().security, s.security);
    QStringList ids;
    // Every accepted unit records the host it was fetched from as its Source.
    for (const auto& u : list) {
        ids << u->MessageId;
        EXPECT_EQ(u->Source, QStringLiteral("pop.example.org"));
    }
    EXPECT_EQ(ids, s.acceptedIds);
    if (s.storeAnswer >= 0) {
        EXPECT_EQ(storeSeen, s.storeSeen);
    }
    if (s.kind == MailErrorKind::Timeout) {
        EXPECT_EQ(result.text, QStringLiteral("The POP3 server pop.example.org stopped answering (no reply within 0.2 s)."));
    }
    if (s.kind == MailErrorKind::Store) {
        EXPECT_EQ(result.text, QStringLiteral("The disk is full."));
    }
    // Bodies are compared only up to the shorter of the two lists; a missing unit already fails
    // the id check above.
    for (qsizetype i = 0; i < s.bodies.size() && i < qsizetype(list.size()); ++i)
        EXPECT_EQ(list[size_t(i)]->Body, s.bodies[i]);
    // Every run that starts reports 0 first, then the row's positions in order.
    EXPECT_EQ(progress.positions, QList<int>{0} + s.positions);
    EXPECT_EQ(progress.calls.mid(0, 2), (QStringList{"MAIL RECEIVING|Mail receiving|0", "show"}));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
    // The password, echoed by one server row, must appear in no result text, server reply or
    // progress call.
    EXPECT_FALSE(result.text.contains(kPassword));
    EXPECT_FALSE(result.serverReply.contains(kPassword));
    for (const QString& call : progress.calls)
        EXPECT_FALSE(call.contains(kPassword));
}

INSTANTIATE_TEST_SUITE_P(Conversations, Pop3ScriptTable, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// One input refused before any contact; each row breaks exactly one of marker, port, host, login
// or password.
struct RefusedCase {
    const char* name;
    QString marker;
    int port;
    QString host, login, password;
};

class Pop3RefusedTable : public ::testing::TestWithParam<RefusedCase> {};

// A refused input gives RefusedInput with started false, no socket traffic, no progress calls and
// an empty list.
TEST_P(Pop3RefusedTable, GivesFalseWithoutContactOrProgress)
{
    const RefusedCase& c = GetParam();
    ScriptedLineSocket socket({});
    RecordingProgress progress;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.socket = &socket;
    TMailUnitList list;
    const RouteOutcome outcome = ReceivePop3Mail(list, c.marker, c.port, c.host, c.login, c.password, true, options);
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.result.kind, MailErrorKind::RefusedInput);
    EXPECT_TRUE(socket.log().isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(list.empty());
}

// Ports 0, -1 and 70000 are refused, as are an empty host, login, password or marker and a line
// break in the login or password.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Pop3RefusedTable,
    ::testing::Values(RefusedCase{"port_zero", "P", 0, "h", "u", "p"}, RefusedCase{"port_negative", "P", -1, "h", "u", "p"},
                      RefusedCase{"port_too_big", "P", 70000, "h", "u", "p"}, RefusedCase{"no_host", "P", 110, "", "u", "p"},
                      RefusedCase{"no_login", "P", 110, "h", "", "p"}, RefusedCase{"no_password", "P", 110, "h", "u", ""},
                      RefusedCase{"no_marker", "", 110, "h", "u", "p"},
                      RefusedCase{"line_break_in_login", "P", 110, "h", "u\r\nDELE 1", "p"},
                      RefusedCase{"line_break_in_password", "P", 110, "h", "u", "p\nQUIT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A progress window that tries to start a second run while the first one is running.
class ReentrantProgress : public test::RecordingProgress {
public:
    // Records the call as the base class does, then, once the window has been shown, starts a
    // second ReceivePop3Mail with its own empty socket and keeps that run's outcome; each later
    // call overwrites it.
    void SetProgress(int position, const QString& text, const QString& title) override
    {
        RecordingProgress::SetProgress(position, text, title);
        if (!shown)
            return;
        ScriptedLineSocket unused({});
        Pop3ReceiveOptions options;
        options.socket = &unused;
        TMailUnitList other;
        const RouteOutcome second = ReceivePop3Mail(other, kMarker, 110, QStringLiteral("h"), QStringLiteral("u"),
                                                    QStringLiteral("p"), false, options);
        secondResult = second.result;
        // The second run counts as having gone ahead if it either succeeded or started.
        secondReturned = second.ok() || second.started;
        secondContacted = !unused.log().isEmpty();
    }
    MailResult secondResult;
    // Both start true, so a second run that never happens fails the test instead of passing it.
    bool secondReturned = true;
    bool secondContacted = true;
};

// The outer run, with one marked message and no delete, finishes normally while each nested
// attempt is refused with RefusedInput and touches no socket.
TEST(Pop3Receive, SecondRunIsRefusedWhileOneRuns)
{
    ScriptedLineSocket socket(login() + listing({10}) + fetch(1, 10, "<m1@x>", {"PROF1"}) + kQuit);
    ReentrantProgress progress;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.socket = &socket;
    TMailUnitList list;
    EXPECT_TRUE(ReceivePop3Mail(list, kMarker, 110, QStringLiteral("h"), QStringLiteral("form"), kPassword, false, options).ok());
    EXPECT_FALSE(progress.secondReturned);
    EXPECT_FALSE(progress.secondContacted);
    EXPECT_EQ(progress.secondResult.kind, MailErrorKind::RefusedInput);
    EXPECT_TRUE(socket.problems().isEmpty());
    EXPECT_TRUE(socket.scriptDone());
}

} // namespace
} // namespace velmora
