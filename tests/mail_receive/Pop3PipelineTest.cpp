// POP3 with PIPELINING (commands sent ahead, replies read in order, a bounded window) and the
// route that deletes answered messages by Message-Id, against a scripted in-memory server.
#include "mail/message/MailAcceptance.h"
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

// Capabilities handed to loginWith in the rows that expect the pipelined conversation; the
// lock-step rows pass sets without PIPELINING.
const QStringList kPipelining{"USER", "PIPELINING", "UIDL"};

// Turns bare commands into client lines of the script, so {"LIST 1"} becomes {"C: LIST 1"}; a run
// of such lines with no S: line between them stands for commands sent before any reply is read.
QStringList commands(const QStringList& lines)
{
    QStringList rows;
    for (const QString& line : lines)
        rows << "C: " + line;
    return rows;
}

// Everything one receive run left behind: the RouteOutcome's result and ok(), the Message-Ids of
// the accepted units in list order, the progress positions and calls, and what the socket reported
// about the conversation.
struct Outcome {
    bool returned = false;
    MailResult result;
    QStringList ids;
    QList<int> positions;
    QStringList problems;
    bool scriptDone = false;
    QStringList progressCalls;
};

// Runs ReceivePop3Mail once against the script with the delete flag set, port 110 and login
// "form"; cancelAfter goes to RecordingProgress unchanged, and the rows that do not cancel use -1.
Outcome receive(const QStringList& script, int cancelAfter = -1)
{
    ScriptedLineSocket socket(script);
    RecordingProgress progress(cancelAfter);
    Outcome run;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.socket = &socket;
    TMailUnitList list;
    const RouteOutcome outcome = ReceivePop3Mail(list, kMarker, 110, QStringLiteral("pop.example.org"),
                                                 QStringLiteral("form"), kPassword, true, options);
    run.result = outcome.result;
    run.returned = outcome.ok();
    for (const auto& u : list)
        run.ids << u->MessageId;
    run.positions = progress.positions;
    run.problems = socket.problems();
    run.scriptDone = socket.scriptDone();
    run.progressCalls = progress.calls;
    return run;
}

// One pipelined conversation: the script, the cancelAfter for RecordingProgress, the expected
// error kind (None for success) and the Message-Ids expected in the list, in order.
struct PipelineCase {
    const char* name;
    QStringList script;
    int cancelAfter = -1;
    MailErrorKind kind = MailErrorKind::None;
    QStringList acceptedIds{};
};

void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

QList<PipelineCase> pipelineCases()
{
    // The six commands for three messages fit well inside the window, so all of them go out before
    // the first reply is read.
    const QStringList ahead3 = commands({"LIST 1", "RETR 1", "LIST 2", "RETR 2", "LIST 3", "RETR 3"});
    QList<PipelineCase> rows;
    // Messages 1 and 3 carry PROF1 and are accepted; the two DELE commands also go out together
    // before either +OK is read.
    rows << PipelineCase{"commands_go_out_ahead_in_the_same_order",
                         loginWith(kPipelining) + listing({10, 20, 30}) + ahead3 + listReply(1, 10)
                             + messageReply("<m1@x>", {"PROF1"}) + listReply(2, 20) + messageReply("<m2@x>", {"no"})
                             + listReply(3, 30) + messageReply("<m3@x>", {"PROF1"})
                             + commands({"DELE 1", "DELE 3"}) + QStringList{"S: +OK", "S: +OK"} + kQuit,
                         -1, MailErrorKind::None, {"<m1@x>", "<m3@x>"}};
    // Progress cancels after the first message and RSET is sent at once, yet the replies to LIST
    // 2, RETR 2, LIST 3 and RETR 3 already asked for are still read and thrown away; so only
    // <m1@x> is in the list even though the others carry PROF1, and the RSET reply comes after
    // them.
    rows << PipelineCase{"cancel_reads_what_is_in_flight_then_resets",
                         loginWith(kPipelining) + listing({10, 10, 10}) + ahead3 + listReply(1, 10)
                             + messageReply("<m1@x>", {"PROF1"}) + commands({"RSET"}) + listReply(2, 10)
                             + messageReply("<m2@x>", {"PROF1"}) + listReply(3, 10)
                             + messageReply("<m3@x>", {"PROF1"}) + QStringList{"S: +OK"} + kQuit,
                         1, MailErrorKind::Cancelled, {"<m1@x>"}};
    // A -ERR to LIST 2 while RETR 2 is still pending ends the run as a Protocol failure with no
    // QUIT, yet <m1@x>, accepted before it, stays in the list.
    rows << PipelineCase{"error_inside_the_window_drops_without_quit",
                         loginWith(kPipelining) + listing({10, 10}) + commands({"LIST 1", "RETR 1", "LIST 2", "RETR 2"})
                             + listReply(1, 10) + messageReply("<m1@x>", {"PROF1"})
                             + QStringList{"S: -ERR no such message", "[close]"},
                         -1, MailErrorKind::Protocol, {"<m1@x>"}};
    // Without PIPELINING in the capabilities each command waits for its reply, as the fetch and
    // dele helpers script it.
    rows << PipelineCase{"capabilities_without_pipelining_stay_lock_step",
                         loginWith({"TOP", "UIDL"}) + listing({10, 10}) + fetch(1, 10, "<m1@x>", {"PROF1"})
                             + fetch(2, 10, "<m2@x>", {"PROF1"}) + dele(1) + dele(2) + kQuit,
                         -1, MailErrorKind::None, {"<m1@x>", "<m2@x>"}};
    return rows;
}

class Pop3PipelineTable : public ::testing::TestWithParam<PipelineCase> {};

// Success is expected exactly when the kind is None; the socket must report no problems and the
// script must be done, so the client's commands have to match the script as given.
TEST_P(Pop3PipelineTable, FollowsTheConversation)
{
    const PipelineCase& c = GetParam();
    const Outcome run = receive(c.script, c.cancelAfter);
    EXPECT_EQ(run.returned, c.kind == MailErrorKind::None);
    EXPECT_EQ(run.result.kind, c.kind) << qPrintable(run.result.text);
    EXPECT_TRUE(run.problems.isEmpty()) << qPrintable(run.problems.join(QLatin1Char('\n')));
    EXPECT_TRUE(run.scriptDone);
    EXPECT_EQ(run.ids, c.acceptedIds);
}

INSTANTIATE_TEST_SUITE_P(Conversations, Pop3PipelineTable, ::testing::ValuesIn(pipelineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// 40 messages: the first 64 commands go out at once, then one more for each reply, so never more
// than 64 are waiting; deletions go out in the same window.
TEST(Pop3Pipeline, KeepsAtMostSixtyFourCommandsInFlight)
{
    // Window arithmetic: at most 64 commands in flight, two per message, so 32 messages go out at
    // once; each reply then frees one slot, and the remaining 40 - 32 = 8 messages are sent as
    // slots free up.
    const int count = 40;
    const int ahead = 32; // messages whose LIST and RETR fit in the window
    QList<int> sizes;
    for (int i = 1; i <= count; ++i)
        sizes << 10;
    QStringList script = loginWith(kPipelining) + listing(sizes);
    // The opening burst: LIST and RETR for messages 1 to 32, 64 commands, before any reply.
    for (int i = 1; i <= ahead; ++i)
        script << commands({QStringLiteral("LIST %1").arg(i), QStringLiteral("RETR %1").arg(i)});
    QStringList expectedIds;
    QStringList deletions;
    for (int i = 1; i <= count; ++i) {
        const QString id = QStringLiteral("<m%1@x>").arg(i);
        expectedIds << id;
        deletions << QStringLiteral("DELE %1").arg(i);
        // Each reply read frees one slot: the LIST reply for message i lets LIST i+32 out and its
        // RETR reply lets RETR i+32 out, for i from 1 to 8; from i = 9 on, i + 32 passes 40 and
        // nothing more is sent.
        script << listReply(i, 10);
        if (i + ahead <= count)
            script << commands({QStringLiteral("LIST %1").arg(i + ahead)});
        script << messageReply(id, {"PROF1"});
        if (i + ahead <= count)
            script << commands({QStringLiteral("RETR %1").arg(i + ahead)});
    }
    // All 40 DELE commands go out together, which fits since 40 is below 64, and only then are the
    // 40 +OK replies read.
    script << commands(deletions);
    for (int i = 1; i <= count; ++i)
        script << "S: +OK";
    script << kQuit;

    const Outcome run = receive(script);
    EXPECT_TRUE(run.returned) << qPrintable(run.result.text);
    // Only the first three problems are printed, which keeps a failure's output short.
    EXPECT_TRUE(run.problems.isEmpty()) << qPrintable(run.problems.mid(0, 3).join(QLatin1Char('\n')));
    EXPECT_TRUE(run.scriptDone);
    EXPECT_EQ(run.ids, expectedIds);
    // One position per message after the leading 0, 41 in all; with 40 equal sizes the last one is
    // 100.
    EXPECT_EQ(run.positions.size(), count + 1);
    EXPECT_EQ(run.positions.last(), 100);
}

// One deletion run: the script, the ids given to DeletePop3Mail and the expected error kind.
struct DeleteCase {
    const char* name;
    QStringList script;
    QStringList ids; // to delete
    MailErrorKind kind = MailErrorKind::None;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

// Scripted reply to TOP n 0: +OK, the headers, the empty line that ends them and the terminating
// dot, with no body lines.
QStringList headers(const QString& id)
{
    return {"S: +OK", "S: Message-Id: " + id, "S: From: Ann <ann@example.org>", "S: ", "S: ."};
}

QList<DeleteCase> deleteCases()
{
    QList<DeleteCase> rows;
    // TOP 1 0 is refused, so message 1 is fetched with RETR instead and message 2 goes straight to
    // the whole fetch; only message 2 matches, and <gone@x>, which is on no message, is not an
    // error.
    rows << DeleteCase{"lock_step_top_refused_falls_back_to_retr",
                       login() + listing({10, 10})
                           + QStringList{"C: LIST 1", "S: +OK 1 10", "C: TOP 1 0", "S: -ERR Unknown command", "C: RETR 1"}
                           + messageReply("<a@x>", {"body"}) + fetch(2, 10, "<b@x>", {"body"}) + dele(2) + kQuit,
                       {"<b@x>", "<gone@x>"}};
    // <A@x> differs from <a@x> only in case and message 2 is kept, so ids must match exactly; the
    // two DELE commands go out together.
    rows << DeleteCase{"pipelined_headers_only_and_exact_ids",
                       loginWith({"PIPELINING", "TOP"}) + listing({10, 10, 10})
                           + commands({"LIST 1", "TOP 1 0", "LIST 2", "TOP 2 0", "LIST 3", "TOP 3 0"}) + listReply(1, 10)
                           + headers("<a@x>") + listReply(2, 10) + headers("<A@x>") + listReply(3, 10)
                           + headers("<c@x>") + commands({"DELE 1", "DELE 3"}) + QStringList{"S: +OK", "S: +OK"} + kQuit,
                       {"<a@x>", "<c@x>"}};
    // With PIPELINING but no TOP, the whole message is fetched with RETR to read its Message-Id.
    rows << DeleteCase{"capabilities_without_top_fetch_whole_messages",
                       loginWith({"PIPELINING"}) + listing({10}) + commands({"LIST 1", "RETR 1"}) + listReply(1, 10)
                           + messageReply("<a@x>", {"body"}) + dele(1) + kQuit,
                       {"<a@x>"}};
    // Neither <z@x> nor the empty id matches <a@x>, so QUIT follows the headers with no DELE.
    rows << DeleteCase{"no_match_deletes_nothing",
                       login() + listing({10}) + QStringList{"C: LIST 1", "S: +OK 1 10", "C: TOP 1 0"} + headers("<a@x>")
                           + kQuit,
                       {"<z@x>", ""}};
    // A form stored under an Id of its own: the messages under its Message-Id are fetched whole
    // once every header was read, and only the one whose body has the digest goes.
    const auto topOf = [](int i, const QString& id) {
        // Lock-step LIST and TOP for message i, with a header-only reply under the given id.
        return QStringList{QStringLiteral("C: LIST %1").arg(i), QStringLiteral("S: +OK %1 10").arg(i),
                           QStringLiteral("C: TOP %1 0").arg(i)}
               + headers(id);
    };
    // Messages 1 and 2 share <a@x> and message 3 has <b@x>; the id names <a@x> with the body "form
    // two\r\n", so once all three headers are read messages 1 and 2 are fetched whole, message 3
    // is not, and only message 2 is deleted.
    rows << DeleteCase{"digested_id_fetches_its_messages_whole_and_deletes_the_matching_body",
                       login() + listing({10, 10, 10}) + topOf(1, "<a@x>") + topOf(2, "<a@x>") + topOf(3, "<b@x>")
                           + QStringList{"C: RETR 1"} + messageReply("<a@x>", {"form one"}) + QStringList{"C: RETR 2"}
                           + messageReply("<a@x>", {"form two"}) + dele(2) + kQuit,
                       {DigestedFormId(QStringLiteral("<a@x>"), QStringLiteral("form two\r\n"))}};
    // The digested id needs message 1's body, so RETR 1 follows the headers; the script then has
    // DELE 2 for the plain <b@x> ahead of DELE 1 for the body match.
    rows << DeleteCase{"pipelined_digested_and_plain_ids",
                       loginWith({"PIPELINING", "TOP"}) + listing({10, 10})
                           + commands({"LIST 1", "TOP 1 0", "LIST 2", "TOP 2 0"}) + listReply(1, 10) + headers("<a@x>")
                           + listReply(2, 10) + headers("<b@x>") + commands({"RETR 1"})
                           + messageReply("<a@x>", {"form one"}) + commands({"DELE 2", "DELE 1"})
                           + QStringList{"S: +OK", "S: +OK"} + kQuit,
                       {DigestedFormId(QStringLiteral("<a@x>"), QStringLiteral("form one\r\n")), "<b@x>"}};
    // A -ERR to DELE closes the connection with no QUIT and a Protocol failure.
    rows << DeleteCase{"refused_dele_drops_without_quit",
                       login() + listing({10}) + QStringList{"C: LIST 1", "S: +OK 1 10", "C: TOP 1 0"} + headers("<a@x>")
                           + QStringList{"C: DELE 1", "S: -ERR no", "[close]"},
                       {"<a@x>"}, MailErrorKind::Protocol};
    return rows;
}

class Pop3DeleteTable : public ::testing::TestWithParam<DeleteCase> {};

// Every listed case starts a session and opens and closes the deletion progress window, whatever
// the outcome.
TEST_P(Pop3DeleteTable, DeletesExactlyTheListedMessages)
{
    const DeleteCase& c = GetParam();
    ScriptedLineSocket socket(c.script);
    RecordingProgress progress;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.socket = &socket;
    const RouteOutcome outcome = DeletePop3Mail(c.ids, 110, QStringLiteral("pop.example.org"), QStringLiteral("form"),
                                                kPassword, options);
    EXPECT_EQ(outcome.ok(), c.kind == MailErrorKind::None);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.result.kind, c.kind) << qPrintable(outcome.result.text);
    EXPECT_TRUE(socket.problems().isEmpty()) << qPrintable(socket.problems().join(QLatin1Char('\n')));
    EXPECT_TRUE(socket.scriptDone()) << qPrintable(socket.log().join(QLatin1Char('\n')));
    EXPECT_EQ(progress.calls.mid(0, 2), (QStringList{"MAIL RECEIVING|Deleting answered messages|0", "show"}));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
}

// Ids that are all empty leave nothing to delete, so the run succeeds without starting: no socket
// traffic and no progress window.
TEST(Pop3Delete, NothingListedContactsNoServer)
{
    ScriptedLineSocket socket({});
    RecordingProgress progress;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.socket = &socket;
    const RouteOutcome outcome = DeletePop3Mail({QString(), QString()}, 110, QStringLiteral("pop.example.org"),
                                                QStringLiteral("form"), kPassword, options);
    EXPECT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(socket.log().isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, Pop3DeleteTable, ::testing::ValuesIn(deleteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
