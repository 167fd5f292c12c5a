// Database mode over a large archive (dbmain.vdb of VELMORA_BENCH_RECORDS records, default
// 1,000,000, and submperm.vdb of VELMORA_BENCH_KEPT_MB, default 256 MB; VELMORA_BENCH_FULL=1 for
// 2 GB), each command run headless through the command registry:
//  - "Show selected record" of a record whose kept submission stands at the start, the middle
//    and the end of submperm.vdb, at N and 2N records;
//  - "Search" by e-mail, beside grep -c -F for the same address over the same file (alternating);
//  - "Search" of all records with duplicate removal;
//  - the memory of the found-records list of all records with its model and view (the real page
//    on the offscreen platform), in a process of its own.
// The table at the end puts every figure beside its peer and its target.
#include "bench/archive/ScaleReport.h"
#include "bench/archive/ScaleRig.h"

#include "database/DatabaseModeController.h"
#include "database/DatabaseRecordsController.h"
#include "database/DatabaseTestDoubles.h"
#include "database/views/TDatabasePage.h"
#include "mail/agents/EmulatedMailAgentPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include <sys/resource.h>

namespace {

using namespace velmora;
using namespace velmora::bench;

// The CPU time of this process so far (user and system), in ms.
double CpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// "lowest-highest" of some times in ms.
QString Range(const std::vector<double>& times)
{
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    return times.empty() ? QString() : QStringLiteral("%1-%2").arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
}

template <class List>
struct DatabaseRig : ShellRig {
    explicit DatabaseRig(const ScaleProfile& profile) { Choose(profile); }
    bool Open() { return commands.Run(QStringLiteral("actMainWork04")) && mode.IsOpen(); }
    // Runs "Search" with these criteria; its time in ms.
    double Search(const SearchCriteria& criteria)
    {
        search.outcomes.append(criteria);
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        commands.Run(QStringLiteral("actDBmain02"));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        lastCpuMs = CpuMs() - cpu;
        return ms;
    }
    double lastCpuMs = 0; // the CPU time of the last Search
    [[nodiscard]] qsizetype Found() const { return mode.State().ResultList.size(); }

    EmulatedMailAgentPlatform agents;
    test::ScriptedSearchDialog search;
    List list;
    test::RecordingContent content;
    DatabaseModeController mode{state, commands, {shell, messages, search, list, agents}};
    DatabaseRecordsController records{mode, commands, {messages, list, content}};
};

qint64 BaseRecords()
{
    return ArchiveSizeFromEnvironment().records;
}

ArchiveSize SizeOf(qint64 records)
{
    ArchiveSize size = ArchiveSizeFromEnvironment();
    size.keptBytes = size.records > 0 ? size.keptBytes * records / size.records : 0;
    size.records = records;
    return size;
}

const ScaleProfile& Profile(qint64 records)
{
    static std::map<qint64, ScaleProfile> profiles;
    auto found = profiles.find(records);
    if (found == profiles.end())
        found = profiles.emplace(records, PrepareProfile(SizeOf(records))).first;
    return found->second;
}

QString Records(qint64 n)
{
    return QStringLiteral("%1 records").arg(n);
}

SearchCriteria AllRecords(bool avoidDuplicates)
{
    SearchCriteria c;
    c.avoidDuplicates = avoidDuplicates;
    return c;
}

// "Show selected record" of the record whose kept submission stands at place percent of
// submperm.vdb.
void BM_ShowSelectedRecord(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    const int place = int(state.range(1));
    const qint64 kept = KeptCount(profile.size);
    if (kept == 0) {
        state.SkipWithError("the archive keeps no submissions (VELMORA_BENCH_KEPT_MB is 0)");
        return;
    }
    const qint64 row = KeptRecordIndex(std::min(kept - 1, kept * place / 100), profile.size);
    DatabaseRig<test::RecordingResultList> rig(profile);
    if (!rig.Open() || (rig.Search(AllRecords(false)), rig.Found() != profile.size.records)) {
        state.SkipWithError("database mode did not list every record");
        return;
    }
    rig.list.selected = int(row);
    const QString wantedId = ArchiveRecord(row, profile.size).Id;
    std::vector<double> times, cpus;
    for (auto _ : state) {
        rig.content.shown.clear();
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        rig.commands.Run(QStringLiteral("actDBmain05"));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        cpus.push_back(CpuMs() - cpu);
        // The whole form: the structure's fields come first, the record's Id near the end.
        const bool whole = rig.content.shown.size() == 1 && rig.content.shown[0].size() > 4
            && rig.content.shown[0][0].label == QLatin1String("E-mail")
            && std::any_of(rig.content.shown[0].begin(), rig.content.shown[0].end(),
                           [&](const RecordContentPiece& p) { return p.value == wantedId; });
        if (!whole) {
            state.SkipWithError("the kept submission was not shown");
            return;
        }
        times.push_back(ms);
    }
    state.counters["cpu_ms"] = Median(cpus);
    Report({QStringLiteral("show selected record, kept at %1% of submperm.vdb, %2").arg(place).arg(Records(state.range(0))),
            Median(times), QStringLiteral("ms"),
            QStringLiteral("submperm.vdb %1 MB; wall %2 ms, cpu %3 ms")
                .arg(double(profile.facts.keptBytes) / 1e6, 0, 'f', 0)
                .arg(Range(times))
                .arg(Median(cpus), 0, 'f', 0),
            QStringLiteral("<= 100 ms"), Median(times) <= 100,
            QStringLiteral("show selected record at %1%").arg(place), state.range(0)});
}
BENCHMARK(BM_ShowSelectedRecord)
    ->Args({BaseRecords(), 0})->Args({BaseRecords(), 50})->Args({BaseRecords(), 100})
    ->Args({2 * BaseRecords(), 0})->Args({2 * BaseRecords(), 50})->Args({2 * BaseRecords(), 100})
    ->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// grep -c -F for text over the file; its time in ms and its count.
double GrepOnce(const QString& text, const QString& path, int& count)
{
    QElapsedTimer clock;
    clock.start();
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-F"), text, path});
    grep.waitForFinished(-1);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    count = grep.readAllStandardOutput().trimmed().toInt();
    return ms;
}

void BM_EmailSearchBesideGrep(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    // An address that stands once, seven tenths down the file.
    qint64 index = profile.size.records * 7 / 10;
    QString email = ArchiveRecord(index, profile.size).Email;
    DatabaseRig<test::RecordingResultList> rig(profile);
    if (!rig.Open()) {
        state.SkipWithError("database mode did not open");
        return;
    }
    SearchCriteria c;
    c.mode = SearchMode::Email;
    c.avoidDuplicates = false;
    c.email = QStringLiteral(" ") + email + QStringLiteral(" ");
    std::vector<double> ours, greps, cpus;
    int grepCount = 0;
    for (auto _ : state) {
        const bool oursFirst = ours.size() % 2 == 0;
        double g = 0;
        if (!oursFirst)
            g = GrepOnce(email, profile.DbMain(), grepCount);
        const double o = rig.Search(c);
        if (oursFirst)
            g = GrepOnce(email, profile.DbMain(), grepCount);
        if (rig.Found() < 1 || grepCount < 1) {
            state.SkipWithError("the address was not found");
            return;
        }
        ours.push_back(o);
        greps.push_back(g);
        cpus.push_back(rig.lastCpuMs);
        state.SetIterationTime(o / 1e3);
    }
    const double ratio = Median(ours) / Median(greps);
    state.counters["grep_ms"] = Median(greps);
    state.counters["ratio"] = ratio;
    state.counters["cpu_ms"] = Median(cpus);
    Report({QStringLiteral("search by e-mail, %1").arg(Records(state.range(0))), Median(ours), QStringLiteral("ms"),
            QStringLiteral("grep -c -F %1 ms (%2): x%3; ours %4 ms, cpu %5 ms")
                .arg(Median(greps), 0, 'f', 1)
                .arg(Range(greps))
                .arg(ratio, 0, 'f', 2)
                .arg(Range(ours))
                .arg(Median(cpus), 0, 'f', 0),
            QStringLiteral("<= 1.5 x grep"), ratio <= 1.5, {}, 0});
}
BENCHMARK(BM_EmailSearchBesideGrep)->Arg(BaseRecords())->Arg(2 * BaseRecords())
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_AllRecordsWithoutDuplicates(benchmark::State& state)
{
    const ScaleProfile& profile = Profile(state.range(0));
    DatabaseRig<test::RecordingResultList> rig(profile);
    if (!rig.Open()) {
        state.SkipWithError("database mode did not open");
        return;
    }
    std::vector<double> times, cpus;
    for (auto _ : state) {
        const double ms = rig.Search(AllRecords(true));
        cpus.push_back(rig.lastCpuMs);
        if (rig.Found() < 1 || rig.Found() >= profile.size.records) {
            state.SkipWithError("no duplicates were removed");
            return;
        }
        times.push_back(ms);
        state.counters["found"] = double(rig.Found());
    }
    state.counters["cpu_ms"] = Median(cpus);
    Report({QStringLiteral("search all records, duplicates removed, %1").arg(Records(state.range(0))), Median(times),
            QStringLiteral("ms"),
            QStringLiteral("%1 listed; wall %2 ms, cpu %3 ms").arg(rig.Found()).arg(Range(times)).arg(Median(cpus), 0, 'f', 0),
            QStringLiteral("<= 700 ms"),
            Median(times) <= 700, {}, 0});
}
BENCHMARK(BM_AllRecordsWithoutDuplicates)->Arg(BaseRecords())->Arg(2 * BaseRecords())
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FoundListMemory(benchmark::State& state)
{
    QMap<QString, double> values;
    for (auto _ : state) {
        QString error;
        values = RunChild({QStringLiteral("found-list"), QString::number(BaseRecords())}, error);
        if (values.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    const double listMb = values.value(QStringLiteral("list_kb")) / 1024;
    const double peakMb = values.value(QStringLiteral("peak_kb")) / 1024;
    state.counters["list_MB"] = listMb;
    state.counters["search_peak_MB"] = peakMb;
    Report({QStringLiteral("found-records list of all %1 and its model").arg(Records(BaseRecords())), listMb,
            QStringLiteral("MB"), QStringLiteral("peak during the search %1 MB").arg(peakMb, 0, 'f', 0),
            QStringLiteral("<= 120 MB"), listMb <= 120, {}, 0});
}
BENCHMARK(BM_FoundListMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The child run "found-list RECORDS": the real database page, shown, lists every record. Prints
// list_kb (what stays held afterwards) and peak_kb (during the search), both above the memory
// held right before the search.
int ChildMain(const QStringList& arguments)
{
    const ScaleProfile profile = PrepareProfile(SizeOf(arguments.value(1).toLongLong()));
    DatabaseRig<TDatabasePage> rig(profile);
    rig.list.resize(600, 400);
    rig.list.show();
    if (!rig.Open())
        return 1;
    QApplication::processEvents();
    const MemoryProbe probe;
    (void)rig.Search(AllRecords(false));
    QApplication::processEvents();
    const long peak = probe.PeakAboveStartKb();
    const long held = probe.ResidentAboveStartKb();
    if (rig.Found() != profile.size.records)
        return 1;
    PrintChildValue("list_kb", double(held));
    PrintChildValue("peak_kb", double(peak));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    UseBenchDataHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    if (const QStringList child = ChildArguments(argc, argv); !child.isEmpty())
        return ChildMain(child);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintReport();
    return 0;
}
