// Database mode over a generated 1,000,000-record dbmain.vdb (about 100 MB, one address in ten
// repeated in other letter case). Each search reads the file afresh, as the command does.
// BM_EmailSearchBesideGrep also runs `grep -c -F` for the same address over the same file.

#include "database/DatabaseRecordsController.h"
#include "database/DatabaseSearch.h"
#include "database/DatabaseState.h"
#include "database/FoundRecordsModel.h"
#include "database/RecordLines.h"
#include "foundation/StoreCommit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace velmora {
namespace {

constexpr int RecordCount = 1'000'000;
const QString Wanted = QStringLiteral("visitor.number.777777@example-mail.org");

QString Email(int i)
{
    // Every tenth record repeats an earlier visitor's address in upper case.
    const QString address = QStringLiteral("visitor.number.%1@example-mail.org").arg(i % 10 == 9 ? i / 2 : i);
    return i % 10 == 9 ? address.toUpper() : address;
}

// The file, written once per run.
const QString& DatabasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("dbmain.vdb"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark database");
        QByteArray chunk;
        for (int i = 0; i < RecordCount; ++i) {
            const QString date = QStringLiteral("%1/%2/%3 %4:%5:%6 %7")
                                     .arg(1 + i % 12).arg(1 + i % 28).arg(2015 + i % 10).arg(1 + i % 12)
                                     .arg(i % 60, 2, 10, QChar(u'0')).arg((i / 7) % 60, 2, 10, QChar(u'0'))
                                     .arg(i % 2 ? QStringLiteral("AM") : QStringLiteral("PM"));
            const QString line = QStringLiteral("%1abc\x03\x03%2\x03Visitor Number %3 J\u00f6rgensen\x03%4\x03\r\n")
                                     .arg(i, 7, 10, QChar(u'0')).arg(Email(i)).arg(i).arg(date);
            chunk += line.toUtf8();
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        return file;
    }();
    return path;
}

void Searched(benchmark::State& state, const SearchCriteria& criteria)
{
    const QString& path = DatabasePath();
    size_t found = 0;
    for (auto _ : state) {
        const RecordLines results = DatabaseSearch::SearchFile(path, criteria);
        found = static_cast<size_t>(results.size());
        benchmark::DoNotOptimize(results);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void BM_AllRecordsWithoutDuplicates(benchmark::State& state)
{
    SearchCriteria c;
    c.avoidDuplicates = true;
    Searched(state, c);
}
BENCHMARK(BM_AllRecordsWithoutDuplicates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The e-mail search (letter case ignored, blanks trimmed) and, in the same iteration, grep -c -F
// for the same address over the same file (case-sensitive, exact bytes). Reports both times and
// their ratio; the iteration time is the search's.
void BM_EmailSearchBesideGrep(benchmark::State& state)
{
    const QString& path = DatabasePath();
    SearchCriteria c;
    c.mode = SearchMode::Email;
    c.avoidDuplicates = false;
    c.email = QStringLiteral(" ") + Wanted.toUpper() + QStringLiteral(" ");
    double searchSeconds = 0;
    double grepSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-F"), Wanted, path});
        grep.waitForFinished(-1);
        const double grepTime = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        const RecordLines results = DatabaseSearch::SearchFile(path, c);
        const double searchTime = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (results.size() != 1 || grep.readAllStandardOutput().trimmed() != "1")
            state.SkipWithError("the address was not found once");
        state.SetIterationTime(searchTime);
        searchSeconds += searchTime;
        grepSeconds += grepTime;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["search_ms"] = searchSeconds / n * 1e3;
    state.counters["grep_ms"] = grepSeconds / n * 1e3;
    state.counters["ratio"] = searchSeconds / grepSeconds;
}
BENCHMARK(BM_EmailSearchBesideGrep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_TimeSearch(benchmark::State& state)
{
    SearchCriteria c;
    c.mode = SearchMode::Time;
    c.avoidDuplicates = false;
    c.from = QDateTime(QDate(2019, 3, 1), QTime(12, 0));
    c.until = QDateTime(QDate(2020, 6, 30), QTime(12, 0));
    Searched(state, c);
}
BENCHMARK(BM_TimeSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PositionSearch(benchmark::State& state)
{
    SearchCriteria c;
    c.mode = SearchMode::Quantities;
    c.avoidDuplicates = false;
    c.startPosition = 250'000;
    c.endPosition = 750'000;
    Searched(state, c);
}
BENCHMARK(BM_PositionSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 records checked in a list of all records: the lines to delete found, the rest committed
// as the command does (staged file, record, rename, fsyncs).
void BM_DeleteThousandChecked(benchmark::State& state)
{
    const QString& path = DatabasePath();
    DatabaseState db;
    db.ResultList = RecordLines::Load(path);
    db.Checked.assign(static_cast<size_t>(db.ResultList.size()), 0);
    for (int k = 0; k < 1000; ++k)
        db.Checked[static_cast<size_t>(k * 997)] = 1;
    QTemporaryDir out;
    for (auto _ : state) {
        db.DatabaseList = RecordLines::Load(path);
        db.DatabaseList.RemoveFlagged(DatabaseRecordsController::LinesToDelete(db));
        StoreCommit commit(out.path());
        commit.Replace(out.filePath(QStringLiteral("dbmain.vdb")), db.DatabaseList.Joined());
        commit.Commit();
        state.counters["kept"] = static_cast<double>(db.DatabaseList.size());
        db.DatabaseList.Clear();
    }
}
BENCHMARK(BM_DeleteThousandChecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What a list view scrolled to random places asks for: 40 rows of both columns and their checks.
void BM_ScrollAMillionRows(benchmark::State& state)
{
    DatabaseState db;
    db.ResultList = RecordLines::Load(DatabasePath());
    db.Checked.assign(static_cast<size_t>(db.ResultList.size()), 0);
    FoundRecordsModel model;
    model.SetState(&db);
    QRandomGenerator random(7);
    for (auto _ : state) {
        const int top = random.bounded(model.rowCount() - 40);
        for (int row = top; row < top + 40; ++row) {
            for (int column = 0; column < 2; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::DisplayRole));
            benchmark::DoNotOptimize(model.data(model.index(row, 0), Qt::CheckStateRole));
        }
    }
}
BENCHMARK(BM_ScrollAMillionRows)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
