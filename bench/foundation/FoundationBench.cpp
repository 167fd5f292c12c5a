// Record codec and store scan speed: encoding and decoding 1,000,000 RDatabaseUnit lines, and
// finding records by e-mail in a 1,000,000-line dbmain.vdb the way the program searches (load the
// file, decode each line in turn, compare the e-mail without regard to case).

#include "foundation/RecordCodec.h"
#include "foundation/StoreFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace velmora {
namespace {

constexpr int RecordCount = 1'000'000;

// Each record gets a distinct e-mail, so the scan finds exactly one match; the day is 1+i%28 and
// the month 1+i%12, so every date is valid, e.g. i=777777 gives 2024-10-14 at 09:57:57.
RDatabaseUnit Record(int i)
{
    return {QStringLiteral("%1kqz").arg(i, 7, 10, QChar(u'0')), QString(),
        QStringLiteral("visitor%1@example.org").arg(i), QStringLiteral("Visitor Number %1").arg(i),
        QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(i % 24, i % 60, i % 60))};
}

const QList<RDatabaseUnit>& Records()
{
    // Built once on first use and shared by every benchmark, so building the list is never timed.
    static const QList<RDatabaseUnit> records = [] {
        QList<RDatabaseUnit> list;
        list.reserve(RecordCount);
        for (int i = 0; i < RecordCount; ++i)
            list.append(Record(i));
        return list;
    }();
    return records;
}

const LineList& Lines()
{
    // Encoded once here, so the decode and scan benchmarks do not pay for encoding.
    static const LineList lines = EncodeRecords(Records());
    return lines;
}

void BM_EncodeDatabaseUnits(benchmark::State& state)
{
    const auto& records = Records();
    for (auto _ : state) {
        for (const RDatabaseUnit& rec : records)
            benchmark::DoNotOptimize(EncodeRecord(rec));
    }
    // The item count lets the library report records per second.
    state.SetItemsProcessed(state.iterations() * records.size());
}
BENCHMARK(BM_EncodeDatabaseUnits)->Unit(benchmark::kMillisecond);

void BM_DecodeDatabaseUnits(benchmark::State& state)
{
    const auto& lines = Lines();
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(DecodeRecord<RDatabaseUnit>(line));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_DecodeDatabaseUnits)->Unit(benchmark::kMillisecond);

// Loads dbmain.vdb and decodes every line, collecting the positions whose e-mail matches.
void BM_ScanDatabaseByEmail(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbmain.vdb"));
    // The file is written once before the timed loop; the temporary folder lives until the
    // benchmark ends.
    if (!SaveLineList(path, Lines())) {
        state.SkipWithError("cannot write dbmain.vdb");
        return;
    }
    // The upper-case form tests the case-insensitive comparison; only record 777777 matches.
    const QString wanted = QStringLiteral("VISITOR777777@example.org");
    for (auto _ : state) {
        // The file is loaded again in every iteration so that reading it is part of the time.
        const LineList lines = LoadLineList(path);
        QList<qsizetype> found;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (DecodeRecord<RDatabaseUnit>(lines[i]).Email.compare(wanted, Qt::CaseInsensitive) == 0)
                found.append(i);
        }
        if (found.size() != 1)
            state.SkipWithError("search found the wrong records");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * RecordCount);
}
BENCHMARK(BM_ScanDatabaseByEmail)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with status 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
