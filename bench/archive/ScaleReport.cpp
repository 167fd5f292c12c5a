/*
 * Shared benchmark helpers: a data home under a cache folder, medians and minima of timings,
 * resident memory read from /proc/self/status, child runs of this same program, and the closing
 * table. Figures gather in one static list through Report, and PrintReport prints them once, then
 * pairs each figure with the one of the same growth key at twice the records. A MemoryProbe resets
 * the peak and notes resident memory when it is built, so its later readings are counted from that
 * moment. Child runs report back only through "key value" lines on standard output.
 */
#include "bench/archive/ScaleReport.h"

#include "common/DesktopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace velmora::bench {

namespace {

// Every Report call appends here; a function-local static, built on first use.
std::vector<Figure>& Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

} // namespace

void UseBenchDataHome()
{
    // Falls back to the default when the variable is unset or set but empty.
    QString cache = qEnvironmentVariable("VELMORA_BENCH_CACHE");
    if (cache.isEmpty())
        cache = QStringLiteral("/var/tmp/velmora-bench");
    QDir().mkpath(cache + QStringLiteral("/data"));
    QDir().mkpath(cache + QStringLiteral("/config"));
    // Set only after both folders exist, and before main builds QCoreApplication, so every later
    // data or config lookup lands under the cache.
    qputenv("XDG_DATA_HOME", QFile::encodeName(cache + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(cache + QStringLiteral("/config")));
    velmora::test::LeaveDesktopSession(); // the rig's server passwords stay out of the user's keyring
}

// Takes the vector by value, so sorting leaves the caller's samples untouched. An even count
// averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, mid is 2, and the result is
// (2 + 3) / 2 = 2.5. No samples give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Best(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Takes the first line that starts with the field, such as "VmRSS:   12345 kB", drops the field,
// trims, and keeps the first word, 12345. Gives -1 when the file cannot be read or no line
// matches.
long ResidentKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

bool ResetPeak()
{
    // Free heap goes back to the system first, so memory freed earlier does not count toward the
    // peak that follows.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // True only when the one-byte write went through; without it, VmHWM still holds the process's
    // earlier peak, which is why MemoryProbe reports this as PeakKnown.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

MemoryProbe::MemoryProbe()
{
    peakReset_ = ResetPeak();
    // Read after the reset and the trim, so both readings subtract this floor.
    start_ = ResidentKb("VmRSS:");
}

long MemoryProbe::PeakAboveStartKb() const
{
    return ResidentKb("VmHWM:") - start_;
}

long MemoryProbe::ResidentAboveStartKb() const
{
    malloc_trim(0);
    return ResidentKb("VmRSS:") - start_;
}

QMap<QString, double> RunChild(const QStringList& arguments, QString& error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--scale-child")} + arguments);
    QMap<QString, double> values;
    // A timeout (30 minutes), a crash or a non-zero exit all give an empty map, which the callers
    // treat as failure.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        error = QStringLiteral("the child run %1 failed").arg(arguments.join(u' '));
        return values;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // Only lines of exactly two words count: "peak_kb 2048.000000" becomes peak_kb 2048. Empty
        // lines and any others are dropped.
        const QList<QByteArray> pair = line.trimmed().split(' ');
        if (pair.size() == 2)
            values.insert(QString::fromUtf8(pair[0]), pair[1].toDouble());
    }
    return values;
}

QStringList ChildArguments(int argc, char** argv)
{
    QStringList arguments;
    bool child = false;
    // Keeps every argument after the first "--scale-child", but not the marker itself; without the
    // marker the list stays empty and main runs the benchmarks.
    for (int i = 1; i < argc; ++i) {
        if (child)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        else if (std::strcmp(argv[i], "--scale-child") == 0)
            child = true;
    }
    return arguments;
}

void PrintChildValue(const char* key, double value)
{
    std::printf("%s %.6f\n", key, value);
    // Flushed at once, so the value reaches the parent's pipe even if the child exits right after.
    std::fflush(stdout);
}

void Report(const Figure& figure)
{
    Figures().push_back(figure);
}

void PrintReport()
{
    if (Figures().empty())
        return;
    std::printf("\n%-70s %12s  %-36s %-20s %s\n", "work", "figure", "beside", "target", "");
    for (const Figure& f : Figures())
        std::printf("%-70s %9.1f %-2s  %-36s %-20s %s\n", qPrintable(f.work), f.value, qPrintable(f.unit),
                    qPrintable(f.peer), qPrintable(f.target), f.met ? "met" : "NOT MET");
    bool header = false;
    // Pairs figures of one growth key where the larger has exactly twice the records: 50 ms at
    // 1,000,000 and 80 ms at 2,000,000 print x1.60, met. Figures with no key, or with a value of
    // zero or less at N, are skipped, which also keeps the division off zero.
    for (const Figure& small : Figures()) {
        if (small.growthKey.isEmpty())
            continue;
        for (const Figure& large : Figures()) {
            if (large.growthKey != small.growthKey || large.records != 2 * small.records || small.value <= 0)
                continue;
            if (!header) {
                std::printf("\ngrowth when the archive doubles (must stay below x2.0)\n");
                header = true;
            }
            const double growth = large.value / small.value;
            std::printf("%-40s %lld -> %lld records: %.1f -> %.1f %s, x%.2f %s\n", qPrintable(small.growthKey),
                        small.records, large.records, small.value, large.value, qPrintable(small.unit), growth,
                        growth < 2.0 ? "met" : "NOT MET");
        }
    }
    std::fflush(stdout);
}

} // namespace velmora::bench
