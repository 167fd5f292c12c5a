// Operator commands beside a large archive (dbmain.vdb of VELMORA_BENCH_RECORDS records, default
// 1,000,000, and submperm.vdb), each run headless through the command registry with its commit
// and fsync, at N and 2N records:
//  - "Receive submissions" of 50 new forms from a local Dovecot, beside the same with an empty
//    archive (alternating runs);
//  - "Move to database" of 1 form (of 100 waiting) and of 10,000 forms (all of them);
//  - the archive look-up of receiving alone: the Ids of 50 new forms through a current Id index
//    (dbmain.idx), and by the scan that writes the index anew when it is stale or missing;
//  - opening operator mode with 100,000 waiting forms and 20,000 replies (and its first screen of
//    rows), and its peak memory in a process of its own;
//  - the peak memory of receiving 5,000 forms and of moving 10,000, each in a process of its own;
//  - "Receive submissions" of 5,000 forms (messages kept at the server) beside mpop fetching the
//    same mailbox into an mbox on tmpfs, alternating runs.
// Needs dovecot (and mpop for the last one: scripts/run-benchmarks installs it). The table at the
// end puts every figure beside its peer and its target.
#include "bench/archive/ScaleReport.h"
#include "bench/archive/ScaleRig.h"

#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "mailsupport/DovecotServer.h"
#include "operator/OperatorDoubles.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/operator/OperatorController.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionListView.h"
#include "submissions/operator/SubmissionReceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace velmora;
using namespace velmora::bench;
using velmora::test::DovecotServer;

constexpr int NewForms = 50;
constexpr int ManyForms = 5000;

struct OperatorRig : ShellRig {
    explicit OperatorRig(const ScaleProfile& profile) { Choose(profile); }
    // Opens operator mode afresh; false when it did not open.
    bool Open()
    {
        messages.calls.clear();
        return commands.Run(QStringLiteral("actMainWork01")) && op.IsOpen;
    }
    // Runs a command and gives its time in ms.
    double Timed(const QString& command)
    {
        QElapsedTimer clock;
        clock.start();
        commands.Run(command);
        return double(clock.nsecsElapsed()) / 1e6;
    }
    QString FirstMessage() const { return messages.calls.isEmpty() ? QString() : messages.calls.first().text; }

    EmulatedMailAgentPlatform agents;
    test::RecordingSubmissionList list;
    test::RecordingFormView form;
    test::RecordingLoadingWindow loading;
    OperatorState op;
    OperatorController controller{state, op, commands, {shell, view, messages, list, form, agents}};
    SubmissionReceiver receiver{op, commands, {messages, loading, nullptr, agents}};
    SubmissionDisposal disposal{state, op, commands, {messages, list}};
};

// The profile of an archive of this many records, prepared once per run.
const ScaleProfile& Profile(qint64 records)
{
    static std::map<qint64, ScaleProfile> profiles;
    auto found = profiles.find(records);
    if (found == profiles.end()) {
        ArchiveSize size = ArchiveSizeFromEnvironment();
        const ArchiveSize base = size;
        size.records = records;
        size.keptBytes = base.records > 0 ? base.keptBytes * records / base.records : 0;
        found = profiles.emplace(records, PrepareProfile(size)).first;
    }
    return found->second;
}

qint64 BaseRecords()
{
    return ArchiveSizeFromEnvironment().records;
}

// A Dovecot holding count new submissions of the profile, one per profile and count.
DovecotServer* Mailbox(benchmark::State& state, const ScaleProfile& profile, int count)
{
    static std::map<QString, std::unique_ptr<DovecotServer>> servers;
    static std::map<QString, QString> failures;
    const QString key = profile.id + u'/' + QString::number(count);
    if (!servers.count(key) && !failures.count(key)) {
        auto server = std::make_unique<DovecotServer>();
        const QString failure = server->startSeeded(count, [&](int i) { return SubmissionMessage(profile.id, i); });
        if (failure.isEmpty())
            servers[key] = std::move(server);
        else
            failures[key] = failure;
    }
    if (failures.count(key)) {
        state.SkipWithError(qPrintable(failures[key]));
        return nullptr;
    }
    return servers[key].get();
}

QString Records(qint64 n)
{
    return QStringLiteral("%1 records").arg(n);
}

// One receive of the profile's mailbox into an empty list of waiting forms; its time in ms, or a
// negative value with the reason in error.
double ReceiveOnce(OperatorRig& rig, const ScaleProfile& profile, int expected, QString& error)
{
    profile.SaveWaiting({}, {});
    if (!rig.Open()) {
        error = QStringLiteral("operator mode did not open: ") + rig.FirstMessage();
        return -1;
    }
    rig.messages.calls.clear();
    const double ms = rig.Timed(QStringLiteral("actSubmMain02"));
    if (rig.op.SubmissionList.size() != expected) {
        error = QStringLiteral("receiving stored %1 of %2 forms: %3")
                    .arg(rig.op.SubmissionList.size())
                    .arg(expected)
                    .arg(rig.FirstMessage());
        return -1;
    }
    return ms;
}

void BM_Receive50NewBesideEmptyArchive(benchmark::State& state)
{
    const ScaleProfile& archive = Profile(state.range(0));
    const ScaleProfile& empty = Profile(0);
    DovecotServer* archiveBox = Mailbox(state, archive, NewForms);
    DovecotServer* emptyBox = archiveBox ? Mailbox(state, empty, NewForms) : nullptr;
    if (!emptyBox)
        return;
    archive.UsePop3(archiveBox->plainPort());
    empty.UsePop3(emptyBox->plainPort());
    OperatorRig withArchive(archive);
    OperatorRig without(empty);
    std::vector<double> archiveMs, emptyMs;
    QString error;
    // One untimed round: Dovecot builds its index, the code pages come in.
    if (ReceiveOnce(withArchive, archive, NewForms, error) < 0 || ReceiveOnce(without, empty, NewForms, error) < 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        const bool archiveFirst = archiveMs.size() % 2 == 0;
        double a = 0, e = 0;
        if (archiveFirst)
            a = ReceiveOnce(withArchive, archive, NewForms, error);
        e = ReceiveOnce(without, empty, NewForms, error);
        if (!archiveFirst)
            a = ReceiveOnce(withArchive, archive, NewForms, error);
        if (a < 0 || e < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        archiveMs.push_back(a);
        emptyMs.push_back(e);
        state.SetIterationTime(a / 1e3);
    }
    archive.SaveWaiting({}, {});
    const double extra = Median(archiveMs) - Median(emptyMs);
    state.counters["empty_archive_ms"] = Median(emptyMs);
    state.counters["extra_ms"] = extra;
    Report({QStringLiteral("receive 50 new forms, %1").arg(Records(state.range(0))), Median(archiveMs),
            QStringLiteral("ms"), QStringLiteral("empty archive %1 ms (+%2)").arg(Median(emptyMs), 0, 'f', 1).arg(extra, 0, 'f', 1),
            QStringLiteral("<= empty + 100 ms"), extra <= 100, QStringLiteral("receive 50 new forms"), state.range(0)});
}
BENCHMARK(BM_Receive50NewBesideEmptyArchive)
    ->Arg(BaseRecords())->Arg(2 * BaseRecords())
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The archive look-up of one receive of 50 new forms (their Ids and digested Ids), without the
// mail: through a current Id index (range(1) 1), or with the index removed first, so that the
// scan of dbmain.vdb runs and writes it anew (range(1) 0).
void BM_ArchivedIdLookup(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    const bool current = state.range(1) == 1;
    const QString dbMain = profile.DbMain();
    QSet<QString> ids;
    for (int i = 0; i < NewForms; ++i) {
        const QString id = QStringLiteral("<new%1.%2@bench.example>").arg(i).arg(profile.id);
        ids.insert(id);
        ids.insert(id + QStringLiteral("~0123abcd"));
    }
    if (!ArchivedIdIndex::Rebuild(dbMain)) {
        state.SkipWithError("the Id index could not be written");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        if (!current)
            QFile::remove(ArchivedIdIndex::PathFor(dbMain));
        QElapsedTimer clock;
        clock.start();
        const QStringList found = ArchivedIdIndex::LinesWithIds(dbMain, ids);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        if (!found.isEmpty() || !ArchivedIdIndex::Candidates(dbMain, {})) {
            state.SkipWithError("new Ids were found archived, or the index is not current afterwards");
            return;
        }
        times.push_back(ms);
    }
    Report({QStringLiteral("look up 100 received Ids, %1 index, %2")
                .arg(current ? QStringLiteral("current") : QStringLiteral("missing (scan, index written)"), Records(state.range(0))),
            Median(times), QStringLiteral("ms"), QString(), current ? QStringLiteral("<= 100 ms") : QStringLiteral("once per change"),
            !current || Median(times) <= 100, {}, 0});
}
BENCHMARK(BM_ArchivedIdLookup)
    ->Args({BaseRecords(), 1})->Args({2 * BaseRecords(), 1})->Args({BaseRecords(), 0})->Args({2 * BaseRecords(), 0})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// "Move to database" of `forms` checked forms out of `waiting` (every fifth with a reply).
void BM_MoveToDatabase(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    const int forms = int(state.range(1));
    const int waiting = std::max(forms, 100);
    const QStringList submissions = WaitingSubmissions(profile.id, waiting);
    const QStringList replies = WaitingReplies(profile.id, waiting, 5);
    OperatorRig rig(profile);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        profile.RestoreArchive();
        profile.SaveWaiting(submissions, replies);
        if (!rig.Open()) {
            state.SkipWithError("operator mode did not open");
            return;
        }
        if (forms == waiting)
            rig.commands.Run(QStringLiteral("actSubmList_Select"));
        else
            rig.list.Check({waiting / 2});
        rig.messages.calls.clear();
        state.ResumeTiming();
        const double ms = rig.Timed(QStringLiteral("actSubmList06"));
        state.PauseTiming();
        const qint64 grown = QFileInfo(profile.DbMain()).size() - profile.facts.databaseBytes;
        if (rig.op.SubmissionList.size() != waiting - forms || grown <= 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the forms were not moved: ") + rig.FirstMessage()));
            return;
        }
        times.push_back(ms);
        state.ResumeTiming();
    }
    profile.RestoreArchive();
    profile.SaveWaiting({}, {});
    const double target = forms == 1 ? 150 : 1000;
    Report({QStringLiteral("move %1 of %2 forms to the database, %3").arg(forms).arg(waiting).arg(Records(state.range(0))),
            Median(times), QStringLiteral("ms"), QString(), QStringLiteral("<= %1 ms").arg(target), Median(times) <= target,
            QStringLiteral("move %1 forms to the database").arg(forms), state.range(0)});
}
BENCHMARK(BM_MoveToDatabase)
    ->Args({BaseRecords(), 1})->Args({BaseRecords(), 10000})
    ->Args({2 * BaseRecords(), 1})->Args({2 * BaseRecords(), 10000})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int OpenForms = 100'000;
constexpr int ScreenRows = 40;

// Opens operator mode and makes the rows of a first screen, as the list does when it is painted
// (it makes a row only when it shows it); its time in ms, or a negative value.
double OpenWithFirstScreen(OperatorRig& rig)
{
    rig.list.rowsOnDemand = true;
    QElapsedTimer clock;
    clock.start();
    rig.commands.Run(QStringLiteral("actMainWork01"));
    qsizetype shown = 0;
    for (qsizetype row = 0; row < std::min<qsizetype>(ScreenRows, rig.list.shownCount); ++row)
        shown += SubmissionRowAt(rig.op, row).email.isEmpty() ? 0 : 1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const bool opened = rig.op.IsOpen && rig.list.shownCount == OpenForms && shown == ScreenRows;
    return opened ? ms : -1;
}

void BM_OpenOperatorMode(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    profile.SaveWaiting(WaitingSubmissions(profile.id, OpenForms), WaitingReplies(profile.id, OpenForms, 5));
    OperatorRig rig(profile);
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = OpenWithFirstScreen(rig);
        if (ms < 0) {
            state.SkipWithError("operator mode did not open");
            return;
        }
        times.push_back(ms);
    }
    profile.SaveWaiting({}, {});
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    Report({QStringLiteral("open operator mode, 100,000 forms, 20,000 replies, %1").arg(Records(state.range(0))),
            Median(times), QStringLiteral("ms"), QString(), QStringLiteral("<= 300 ms"), Median(times) <= 300,
            QStringLiteral("open operator mode"), state.range(0)});
}
BENCHMARK(BM_OpenOperatorMode)->Arg(BaseRecords())->Arg(2 * BaseRecords())
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The peak memory of opening operator mode with 100,000 forms and 20,000 replies, in a child.
void BM_OpenPeakMemory(benchmark::State& state)
{
    QMap<QString, double> values;
    for (auto _ : state) {
        QString error;
        values = RunChild({QStringLiteral("open"), QString::number(BaseRecords())}, error);
        if (values.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    const double peakMb = values.value(QStringLiteral("peak_kb")) / 1024;
    const double formsMb = values.value(QStringLiteral("forms_bytes")) / (1024 * 1024);
    state.counters["peak_MB"] = peakMb;
    state.counters["forms_MB"] = formsMb;
    Report({QStringLiteral("peak memory, open operator mode, 100,000 forms, 20,000 replies"), peakMb, QStringLiteral("MB"),
            QStringLiteral("submtemp.vdb and repltemp.vdb %1 MB").arg(formsMb, 0, 'f', 1),
            QStringLiteral("<= 64 MB + forms"), values.value(QStringLiteral("peak_known")) > 0 && peakMb <= 64 + formsMb,
            {}, 0});
}
BENCHMARK(BM_OpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peak memory of one command, measured in a child process (see ChildMain).
void BM_PeakMemory(benchmark::State& state)
{
    const bool receive = state.range(0) == 0;
    const ScaleProfile& profile = Profile(BaseRecords());
    QStringList arguments{receive ? QStringLiteral("receive") : QStringLiteral("archive"), QString::number(BaseRecords())};
    if (receive) {
        DovecotServer* box = Mailbox(state, profile, ManyForms);
        if (!box)
            return;
        arguments.append(QString::number(box->plainPort()));
    }
    QMap<QString, double> values;
    for (auto _ : state) {
        QString error;
        values = RunChild(arguments, error);
        if (values.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    const double peakMb = values.value(QStringLiteral("peak_kb")) / 1024;
    const double formsMb = values.value(QStringLiteral("forms_bytes")) / (1024 * 1024);
    state.counters["peak_MB"] = peakMb;
    state.counters["forms_MB"] = formsMb;
    Report({QStringLiteral("peak memory, %1, %2").arg(receive ? QStringLiteral("receive 5,000 forms")
                                                              : QStringLiteral("move 10,000 forms to the database"),
                                                      Records(BaseRecords())),
            peakMb, QStringLiteral("MB"), QStringLiteral("the forms' own size %1 MB").arg(formsMb, 0, 'f', 1),
            QStringLiteral("<= 64 MB + forms"), values.value(QStringLiteral("peak_known")) > 0 && peakMb <= 64 + formsMb, {}, 0});
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

bool WriteMpopConfig(const QString& path, const QString& mbox, const QString& uidls, quint16 port)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("defaults\ntls off\nauth user\nonly_new off\nkeep on\npipelining auto\n"
                              "account bench\nhost 127.0.0.1\nport %1\nuser %2\npassword %3\n"
                              "delivery mbox %4\nuidls_file %5\n")
                   .arg(port)
                   .arg(DovecotServer::login(), DovecotServer::password(), mbox, uidls)
                   .toUtf8());
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// mpop fetching every message of the mailbox into a fresh mbox on tmpfs; its time in ms.
double MpopOnce(const QString& mpop, const QString& config, const QString& mbox, QString& error)
{
    QFile::remove(mbox);
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(mpop, {QStringLiteral("-C"), config, QStringLiteral("bench")});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        error = QStringLiteral("mpop failed: ") + QString::fromUtf8(process.readAllStandardError());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_Receive5000BesideMpop(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(BaseRecords());
    DovecotServer* box = Mailbox(state, profile, ManyForms);
    if (!box)
        return;
    const QString mpop = QStandardPaths::findExecutable(QStringLiteral("mpop"));
    QTemporaryDir tmpfs(QStringLiteral("/dev/shm/velmora-bench-XXXXXX"));
    const QString config = tmpfs.filePath(QStringLiteral("mpoprc"));
    const QString mbox = tmpfs.filePath(QStringLiteral("inbox.mbox"));
    if (mpop.isEmpty() || !tmpfs.isValid()
        || !WriteMpopConfig(config, mbox, tmpfs.filePath(QStringLiteral("uidls")), box->plainPort())) {
        state.SkipWithError("mpop or /dev/shm is missing (scripts/run-benchmarks installs mpop)");
        return;
    }
    profile.UsePop3(box->plainPort());
    OperatorRig rig(profile);
    QString error;
    // Untimed: Dovecot's index and the page cache are warm for both sides.
    if (ReceiveOnce(rig, profile, ManyForms, error) < 0 || MpopOnce(mpop, config, mbox, error) < 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const bool oursFirst = ours.size() % 2 == 0;
        double o = 0, m = 0;
        if (oursFirst)
            o = ReceiveOnce(rig, profile, ManyForms, error);
        m = MpopOnce(mpop, config, mbox, error);
        if (!oursFirst)
            o = ReceiveOnce(rig, profile, ManyForms, error);
        if (o < 0 || m < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        ours.push_back(o);
        theirs.push_back(m);
        state.SetIterationTime(o / 1e3);
    }
    profile.SaveWaiting({}, {});
    const double ratio = Median(ours) / Median(theirs);
    state.counters["mpop_ms"] = Median(theirs);
    state.counters["ratio"] = ratio;
    Report({QStringLiteral("receive 5,000 forms (kept at the server), %1").arg(Records(BaseRecords())), ratio,
            QStringLiteral("x"),
            QStringLiteral("ours %1 ms, mpop %2 ms").arg(Median(ours), 0, 'f', 0).arg(Median(theirs), 0, 'f', 0),
            QStringLiteral("<= 1.0 x mpop"), ratio <= 1.0, {}, 0});
}
BENCHMARK(BM_Receive5000BesideMpop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// A child run of "open RECORDS": opening operator mode with 100,000 forms and 20,000 replies.
int OpenChild(const QStringList& arguments)
{
    ArchiveSize size = ArchiveSizeFromEnvironment();
    const qint64 records = arguments.value(1).toLongLong();
    size.keptBytes = size.records > 0 ? size.keptBytes * records / size.records : 0;
    size.records = records;
    const ScaleProfile profile = PrepareProfile(size);
    profile.SaveWaiting(WaitingSubmissions(profile.id, OpenForms), WaitingReplies(profile.id, OpenForms, 5));
    const double formsBytes = double(QFileInfo(profile.File(QStringLiteral("submtemp.vdb"))).size()
                                     + QFileInfo(profile.File(QStringLiteral("repltemp.vdb"))).size());
    long peak = 0;
    bool known = false;
    double ms = 0;
    {
        OperatorRig rig(profile);
        const MemoryProbe probe;
        ms = OpenWithFirstScreen(rig);
        peak = probe.PeakAboveStartKb();
        known = probe.PeakKnown();
    }
    profile.SaveWaiting({}, {});
    if (ms < 0) {
        std::fprintf(stderr, "operator mode did not open\n");
        return 1;
    }
    PrintChildValue("peak_kb", double(peak));
    PrintChildValue("peak_known", known ? 1 : 0);
    PrintChildValue("forms_bytes", formsBytes);
    return 0;
}

// A child run: "receive RECORDS PORT", "archive RECORDS" or "open RECORDS". Prints peak_kb (above
// the memory held right before the command), peak_known and forms_bytes.
int ChildMain(const QStringList& arguments)
{
    if (arguments.value(0) == QLatin1String("open"))
        return OpenChild(arguments);
    const bool receive = arguments.value(0) == QLatin1String("receive");
    ArchiveSize size = ArchiveSizeFromEnvironment();
    const qint64 records = arguments.value(1).toLongLong();
    size.keptBytes = size.records > 0 ? size.keptBytes * records / size.records : 0;
    size.records = records;
    const ScaleProfile profile = PrepareProfile(size);
    double formsBytes = 0;
    if (receive) {
        profile.UsePop3(quint16(arguments.value(2).toUInt()));
        for (int i = 0; i < ManyForms; ++i)
            formsBytes += double(SubmissionMessage(profile.id, i).size());
    } else {
        profile.SaveWaiting(WaitingSubmissions(profile.id, 10000), WaitingReplies(profile.id, 10000, 5));
        formsBytes = double(QFileInfo(profile.File(QStringLiteral("submtemp.vdb"))).size());
    }
    OperatorRig rig(profile);
    if (!rig.Open())
        return 1;
    if (!receive)
        rig.commands.Run(QStringLiteral("actSubmList_Select"));
    const MemoryProbe probe;
    rig.commands.Run(receive ? QStringLiteral("actSubmMain02") : QStringLiteral("actSubmList06"));
    const long peak = probe.PeakAboveStartKb();
    const bool done = receive ? rig.op.SubmissionList.size() == ManyForms : rig.op.SubmissionList.isEmpty();
    profile.RestoreArchive();
    profile.SaveWaiting({}, {});
    if (!done) {
        std::fprintf(stderr, "the command did not complete: %s\n", qPrintable(rig.FirstMessage()));
        return 1;
    }
    PrintChildValue("peak_kb", double(peak));
    PrintChildValue("peak_known", probe.PeakKnown() ? 1 : 0);
    PrintChildValue("forms_bytes", formsBytes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    UseBenchDataHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    if (const QStringList child = ChildArguments(argc, argv); !child.isEmpty())
        return ChildMain(child);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintReport();
    return 0;
}
