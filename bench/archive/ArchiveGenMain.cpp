// velmora_bench_archive_gen FOLDER [RECORDS [KEPT_MB [PROFILE_ID]]]
// Writes a generated archive (dbmain.vdb, submperm.vdb, fstruct.vdb) into FOLDER, for looking at
// the data or for timing the program by hand on it. Defaults: 1,000,000 records, 2048 MB of kept
// submissions, profile "scalebench".
#include "bench/archive/ArchiveGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 5) {
        std::fprintf(stderr, "usage: %s FOLDER [RECORDS [KEPT_MB [PROFILE_ID]]]\n", argv[0]);
        return 2;
    }
    velmora::bench::ArchiveSize size;
    bool ok = true;
    if (args.size() > 2)
        size.records = args[2].toLongLong(&ok);
    if (ok && args.size() > 3)
        size.keptBytes = args[3].toLongLong(&ok) << 20;
    const QString profile = args.size() > 4 ? args[4] : QStringLiteral("scalebench");
    if (!ok || size.records < 0 || size.keptBytes < 0 || !QDir().mkpath(args[1])) {
        std::fprintf(stderr, "velmora_bench_archive_gen: bad arguments or folder\n");
        return 2;
    }
    try {
        QElapsedTimer clock;
        clock.start();
        const auto facts = velmora::bench::WriteArchive(args[1], profile, size);
        std::printf("%lld records, dbmain.vdb %.1f MB, submperm.vdb %lld lines %.1f MB, written in %.1f s\n",
                    facts.records, double(facts.databaseBytes) / 1e6, facts.keptCount, double(facts.keptBytes) / 1e6,
                    double(clock.elapsed()) / 1e3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
