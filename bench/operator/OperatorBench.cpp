// Whole operator commands on large profiles, run headless through the command registry:
//  - "Move to database" of 10 forms onto a million archived records, and the duplicate rule of a
//    receive of 5,000 messages against those records;
//  - opening operator mode with 100,000 submissions and 20,000 replies (replied marks included);
//  - "Select all" + "Move to database" of 100,000 forms with 20,000 replies;
//  - "Receive submissions" of 5,000 messages from a local Dovecot with storing, and the POP3 route
//    alone on the same mailbox, so the cost of storing can be read off.
#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "mail/pop3/Pop3Receive.h"
#include "common/DesktopSession.h"
#include "common/ShellStack.h"
#include "mailsupport/DovecotServer.h"
#include "operator/OperatorDoubles.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/ShellTestDoubles.h"
#include "shell/core/StartupController.h"
#include "submissions/operator/OperatorController.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionIntake.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/views/TSubmissionListPage.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velmora;
using namespace velmora::test;

// Profile id used for the profile list, every profile file and the tbID tag in each message body.
const QString kProfile = QStringLiteral("9001234bnc");
// kSubmissions / kReplies = 5 is passed to Replies as its step, so every fifth submission has a
// reply.
constexpr int kSubmissions = 100000;
constexpr int kReplies = 20000;
constexpr int kMessages = 5000;

// Ends every field with the 0x03 separator, the last one included: {"a", "b"} gives "a\x03b\x03",
// and an empty field adds only its separator.
QString Rec(const QStringList& fields)
{
    QString line;
    for (const QString& f : fields)
        line += f + QChar(0x03);
    return line;
}

// Each submission has a unique Id and email, and its body holds the tags the operator side reads:
// the profile id, the email and the name.
LineList Submissions(int count)
{
    LineList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        RMailUnitIn s;
        s.Id = QStringLiteral("<m%1@forms.example>").arg(i);
        s.Email = QStringLiteral("visitor%1@example.org").arg(i);
        s.Name = QStringLiteral("Visitor %1").arg(i);
        s.Subject = QStringLiteral("Order");
        // Minutes cycle through i % 60 and seconds through i % 59: i = 61 gives 09:01:02, so dates
        // vary but repeat.
        s.Date = QDateTime(QDate(2026, 12, 14), QTime(9, i % 60, i % 59));
        s.Replied = QStringLiteral("no");
        s.Body = QStringLiteral("<!tbID>%1</!tbID><!email>%2</!email><!name>Visitor %3</!name><!message>Please call me "
                                "back about order %3.</!message>")
                     .arg(kProfile, s.Email)
                     .arg(i);
        lines.append(EncodeRecord(s));
    }
    return lines;
}

// Reply i points at submission i × every and its email, e.g. with every = 5 at <m0>, <m5>, …
// <m99995> for 20,000 replies, all within the 100,000 submissions.
LineList Replies(int count, int every)
{
    LineList lines;
    for (int i = 0; i < count; ++i) {
        RMailUnitOut r;
        r.Id = QStringLiteral("r%1").arg(i);
        r.SubmissionId = QStringLiteral("<m%1@forms.example>").arg(i * every);
        r.ProfileId = kProfile;
        r.RecipientEmail = QStringLiteral("visitor%1@example.org").arg(i * every);
        r.Subject = QStringLiteral("Thank you");
        r.Text = QStringLiteral("Dear visitor, thank you for your order.");
        r.Format = QStringLiteral("text");
        lines.append(EncodeRecord(r));
    }
    return lines;
}

// Operator mode over the real shell controller with recording views, in a data folder of its own.
struct Rig : test::ShellStack<> {
    Rig()
    {
        // One profile at index 0, with only its id and name filled in. state, commands, shell,
        // view and messages come from the ShellStack base.
        state.ProfileList = {Rec({kProfile, QStringLiteral("Bench"), {}, {}, {}, {}})};
        state.CurrentProfileIndex = 0;
        (void)EnsureProfileFolder(kProfile);
        (void)SaveFormStruct(kProfile, {Rec({QStringLiteral("email"), QStringLiteral("E-mail"), {}, {}})});
        (void)SaveSmtpList(kProfile, {Rec({QStringLiteral("s1"), QStringLiteral("Out"), QStringLiteral("127.0.0.1"),
                                            QStringLiteral("25"), {}, {}, {}, QStringLiteral("yes"), {}, QStringLiteral("none")})});
        // Port 110 is only a default route; the receive benchmark replaces it with the Dovecot
        // port through UsePop3.
        UsePop3(110);
    }
    void UsePop3(int port)
    {
        (void)SavePop3List(kProfile, {Rec({QStringLiteral("p1"), QStringLiteral("In"), QStringLiteral("127.0.0.1"),
                                            QString::number(port), DovecotServer::login(), DovecotServer::password(),
                                            QStringLiteral("yes"), QStringLiteral("none")})});
    }

    EmulatedMailAgentPlatform agents;
    RecordingSubmissionList list;
    RecordingFormView form;
    RecordingLoadingWindow loading;
    OperatorState op;
    // Members are initialised in declaration order, so agents, list, form and op exist before the
    // controller, receiver and disposal that take them by reference.
    OperatorController controller{state, op, commands, {shell, view, messages, list, form, agents}};
    SubmissionReceiver receiver{op, commands, {messages, loading, nullptr, agents}};
    SubmissionDisposal disposal{state, op, commands, {messages, list}};
};

// The files are written once; each round reopens operator mode from them and must list every one
// of the 100,000 submissions.
void BM_OpenOperatorMode(benchmark::State& state)
{
    Rig rig;
    (void)SaveSubmissions(kProfile, Submissions(kSubmissions));
    (void)SaveReplies(kProfile, Replies(kReplies, kSubmissions / kReplies));
    for (auto _ : state) {
        rig.commands.Run(QStringLiteral("actMainWork01"));
        if (rig.list.rows.size() != kSubmissions) {
            state.SkipWithError("operator mode did not open");
            break;
        }
    }
}
BENCHMARK(BM_OpenOperatorMode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SelectAllAndMoveToDatabase(benchmark::State& state)
{
    Rig rig;
    const LineList submissions = Submissions(kSubmissions);
    const LineList replies = Replies(kReplies, kSubmissions / kReplies);
    for (auto _ : state) {
        // Restoring the files and reopening operator mode are untimed, so only "Select all" and
        // "Move to database" are measured.
        state.PauseTiming();
        (void)SaveSubmissions(kProfile, submissions);
        (void)SaveReplies(kProfile, replies);
        (void)SaveDatabase(kProfile, {});
        rig.commands.Run(QStringLiteral("actMainWork01"));
        state.ResumeTiming();
        rig.commands.Run(QStringLiteral("actSubmList_Select"));
        rig.commands.Run(QStringLiteral("actSubmList06"));
        // Moving must leave both the submission list and the reply list empty; otherwise the round
        // is reported as an error.
        if (!rig.op.SubmissionList.isEmpty() || !rig.op.ReplyList.isEmpty()) {
            state.SkipWithError("not every form was moved");
            break;
        }
    }
}
BENCHMARK(BM_SelectAllAndMoveToDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The list page itself (model/view) filled with 100,000 rows, then every check box set.
void BM_ListPageFillAndCheckAll(benchmark::State& state)
{
    // Every fifth row (i % 5 == 0) is marked replied, so the page also draws replied marks.
    LineList rows;
    rows.reserve(kSubmissions);
    for (int i = 0; i < kSubmissions; ++i) {
        RMailUnitIn form;
        form.Id = QStringLiteral("<%1@example.org>").arg(i);
        form.Email = QStringLiteral("visitor%1@example.org").arg(i);
        form.Name = QStringLiteral("Visitor %1").arg(i);
        form.Replied = i % 5 == 0 ? QStringLiteral("yes") : QStringLiteral("no");
        rows.append(EncodeRecord(form));
    }
    // The page is used directly with no controller; show() needs the offscreen platform main
    // selects when no display is set.
    TSubmissionListPage page{QIcon(), QIcon(), QIcon()};
    OperatorState op;
    op.SubmissionList = rows;
    page.resize(600, 400);
    page.show();
    for (auto _ : state) {
        // Each round fills the page with every box clear, selects the last row, then sets every
        // box and tells the page, so both a full refill and a full check refresh are timed.
        op.Checked.assign(kSubmissions, 0);
        page.ShowSubmissionRows(op);
        page.SelectSubmissionRow(kSubmissions - 1);
        op.Checked.assign(kSubmissions, 1);
        page.ChecksChanged();
        // Runs queued events inside the timed region so deferred view updates count too.
        QApplication::processEvents();
        if (op.CheckedRows().size() != kSubmissions) {
            state.SkipWithError("not every row was checked");
            break;
        }
    }
}
BENCHMARK(BM_ListPageFillAndCheckAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// dbmain.vdb with a million archived records, written as bytes.
constexpr int kArchived = 1000000;

// Writes the archive as raw record bytes without going through the record codec; if the file
// cannot be opened it writes nothing and returns quietly.
void WriteArchive(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray chunk;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        chunk += "<a" + n + "@forms.example>\x03\x03visitor" + n + "@example.org\x03Visitor " + n + "\x03" "12/14/2026 9:30:00 AM\x03\r\n";
        // The buffer goes to disk once it passes 1 << 20 = 1,048,576 bytes, so memory stays near
        // one megabyte for a million records.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

// "Move to database" of 10 forms onto a million archived records: the records are appended, the
// archive is neither read nor rewritten.
void BM_MoveTenFormsOntoAMillionRecords(benchmark::State& state)
{
    Rig rig;
    // The archive is written once, so each round adds ten records to it: the third round starts on
    // 1,000,020.
    WriteArchive(ProfileFilePath(kProfile, StoreFileName::DbMain), kArchived);
    const LineList submissions = Submissions(10);
    for (auto _ : state) {
        state.PauseTiming();
        (void)SaveSubmissions(kProfile, submissions);
        (void)SaveReplies(kProfile, {});
        rig.commands.Run(QStringLiteral("actMainWork01"));
        state.ResumeTiming();
        rig.commands.Run(QStringLiteral("actSubmList_Select"));
        rig.commands.Run(QStringLiteral("actSubmList06"));
        if (!rig.op.SubmissionList.isEmpty()) {
            state.SkipWithError("not every form was moved");
            break;
        }
    }
}
BENCHMARK(BM_MoveTenFormsOntoAMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The duplicate rule of a receive of 5,000 messages against a million archived records: the
// archive is scanned once, from its bytes, for the Ids those messages may carry.
void BM_IntakeAgainstAMillionRecords(benchmark::State& state)
{
    QTemporaryDir dir;
    OperatorState op;
    op.DbMainPath = dir.filePath(QStringLiteral("dbmain.vdb"));
    WriteArchive(op.DbMainPath, kArchived);
    TMailUnitList units;
    for (int i = 0; i < kMessages; ++i) {
        auto unit = std::make_unique<TMailUnit>();
        unit->MessageId = QStringLiteral("<a%1@forms.example>").arg(i * 2); // every second one archived
        unit->Body = QStringLiteral("<!tbID>%1</!tbID><!email>visitor%2@example.org</!email>").arg(kProfile).arg(i);
        unit->Date = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
        units.push_back(std::move(unit));
    }
    for (auto _ : state) {
        // The intake is built inside the loop, so its constructor's scan of the archive is timed;
        // DoNotOptimize keeps its result from being discarded.
        const SubmissionIntake intake(op, units);
        benchmark::DoNotOptimize(intake.NewLines().size());
    }
}
BENCHMARK(BM_IntakeAgainstAMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QByteArray Message(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "From: Web form <forms@site.example>\r\nTo: owner@site.example\r\n"
           "Date: Mon, 14 Dec 2026 09:30:00 +0100\r\nMessage-Id: <bench"
        + n + "@forms.example>\r\nSubject: Order " + n
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n\r\n<!tbID>"
        + kProfile.toLatin1() + "</!tbID>\r\n<!email>visitor" + n + "@example.org</!email>\r\n<!name>Visitor " + n
        + "</!name>\r\n<!message>Gr=C3=BC=C3=9Fe, please call me back about order " + n + ".</!message>\r\n";
}

// Starts the Dovecot server on first use and shares it between both receive benchmarks. A failed
// start is kept and not retried, and each later caller skips with the same text.
DovecotServer* Server(benchmark::State& state)
{
    static std::unique_ptr<DovecotServer> instance;
    static QString failure;
    if (!instance && failure.isEmpty()) {
        instance = std::make_unique<DovecotServer>();
        // An empty result counts as success; any text is the failure shown by SkipWithError.
        failure = instance->startSeeded(kMessages, Message);
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return nullptr;
    }
    return instance.get();
}

// The POP3 route alone: what "Receive submissions" adds to it is the cost of storing.
void BM_Pop3RouteAlone(benchmark::State& state)
{
    DovecotServer* dovecot = Server(state);
    if (!dovecot)
        return;
    // POP3 only: each round fetches all 5,000 seeded messages into a fresh list and stores
    // nothing.
    for (auto _ : state) {
        TMailUnitList list;
        if (!ReceivePop3Mail(list, kProfile, dovecot->plainPort(), QStringLiteral("127.0.0.1"), DovecotServer::login(),
                             DovecotServer::password(), false).ok()
            || list.size() != size_t(kMessages)) {
            state.SkipWithError("receiving failed");
            break;
        }
    }
}
BENCHMARK(BM_Pop3RouteAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReceiveSubmissionsWithStoring(benchmark::State& state)
{
    DovecotServer* dovecot = Server(state);
    if (!dovecot)
        return;
    Rig rig;
    // Points the profile's POP3 route at the running Dovecot, replacing the default port 110.
    rig.UsePop3(dovecot->plainPort());
    for (auto _ : state) {
        state.PauseTiming();
        (void)SaveSubmissions(kProfile, {});
        rig.commands.Run(QStringLiteral("actMainWork01"));
        rig.messages.calls.clear();
        state.ResumeTiming();
        rig.commands.Run(QStringLiteral("actSubmMain02"));
        if (rig.op.SubmissionList.size() != kMessages) {
            state.SkipWithError(qPrintable(QStringLiteral("receiving failed: ") + rig.messages.calls.value(0).text));
            break;
        }
    }
}
BENCHMARK(BM_ReceiveSubmissionsWithStoring)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::test::LeaveDesktopSession(); // the servers' passwords stay out of the user's keyring
    // An explicitly set platform is kept; otherwise offscreen lets the widget benchmark run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
