#pragma once
// What the archive benchmarks share besides the archive itself: the data folder they keep between
// runs, medians, resident memory of this process, running this program again as a child for a
// clean memory figure, and the table of figures printed at the end (each beside its peer and its
// target, and the growth from an archive of N records to one of 2N).

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::bench {

// Points the data and config folders at $VELMORA_BENCH_CACHE (default /var/tmp/velmora-bench), on
// disk, where generated archives stay for the next run. Call before anything reads them.
void UseBenchDataHome();

[[nodiscard]] double Median(std::vector<double> values);
[[nodiscard]] double Best(const std::vector<double>& values);

// Resident memory of this process in kB: "VmRSS:" now, or "VmHWM:" (the peak since ResetPeak).
[[nodiscard]] long ResidentKb(const char* field);
// Returns free heap to the system and restarts the peak; false when the kernel does not allow it.
[[nodiscard]] bool ResetPeak();

// The peak and the resident memory of one piece of work, in kB above what the process held
// right before it.
class MemoryProbe {
public:
    MemoryProbe(); // starts here
    [[nodiscard]] long PeakAboveStartKb() const;
    [[nodiscard]] long ResidentAboveStartKb() const;
    [[nodiscard]] long StartKb() const { return start_; }
    [[nodiscard]] bool PeakKnown() const { return peakReset_; }

private:
    long start_ = 0;
    bool peakReset_ = false;
};

// Child runs: this program is started again with "--scale-child" and the arguments; the child
// prints "key value" lines, which come back as a map (empty on failure, with the reason in error).
[[nodiscard]] QMap<QString, double> RunChild(const QStringList& arguments, QString& error);
// In the child: the arguments after "--scale-child", or empty when this is no child run.
[[nodiscard]] QStringList ChildArguments(int argc, char** argv);
void PrintChildValue(const char* key, double value);

// One line of the final table.
struct Figure {
    QString work;     // what was measured, with the archive size
    double value = 0; // the figure
    QString unit;     // "ms", "MB", "x"
    QString peer;     // what it was measured beside, with its figure
    QString target;   // the target, in words
    bool met = false;
    // Figures with the same growth key, measured at N and 2N records, are compared.
    QString growthKey;
    qint64 records = 0;
};
void Report(const Figure& figure);
// Prints every figure reported so far, then each growth from N to 2N records.
void PrintReport();

} // namespace velmora::bench
