#pragma once
// A large profile archive for the benchmarks: dbmain.vdb with N database records and submperm.vdb
// with the kept submissions of those records, up to a target size, written in the profile folder
// through the real record codec. Every record follows from its index alone (the same index always
// gives the same Id, address, name and date), so a benchmark can name a record anywhere in the
// files without reading them.
//
// The records look like a web form's archive of ten years: message identifiers of common mail
// programs, addresses of many domains with one visitor in ten coming back (now and then in other
// letter case), names with and without accents, dates rising through the file. Kept submissions
// are spread evenly over the records, each with a tagged body of the form's four fields.
//
// Writing streams the encoded lines in large blocks; nothing holds the whole file.

#include "foundation/RecordKinds.h"

#include <QString>
#include <QStringList>

namespace velmora::bench {

struct ArchiveSize {
    qint64 records = 1'000'000;
    qint64 keptBytes = qint64(2) << 30; // submperm.vdb, about
};

// What a written archive holds.
struct ArchiveFacts {
    qint64 records = 0;
    qint64 databaseBytes = 0; // dbmain.vdb
    qint64 keptCount = 0;     // lines of submperm.vdb
    qint64 keptBytes = 0;     // submperm.vdb
    bool reused = false;      // found ready in the folder
};

// The fields of the generated form (fstruct.vdb lines): email, name, phone, message.
[[nodiscard]] QStringList ArchiveFormStructure();

// Record index (0-based, file order) of an archive of this size.
[[nodiscard]] RDatabaseUnit ArchiveRecord(qint64 index, const ArchiveSize& size);
// True when the submission of record index was kept in submperm.vdb.
[[nodiscard]] bool IsKept(qint64 index, const ArchiveSize& size);
// The record index of the k-th kept submission (0 <= k < KeptCount).
[[nodiscard]] qint64 KeptRecordIndex(qint64 k, const ArchiveSize& size);
[[nodiscard]] qint64 KeptCount(const ArchiveSize& size);
// The kept submission of record index, as submperm.vdb holds it.
[[nodiscard]] RMailUnitIn ArchiveSubmission(qint64 index, const QString& profileId, const ArchiveSize& size);

// Writes dbmain.vdb, submperm.vdb and fstruct.vdb into folder (which must exist), replacing them.
// Throws std::runtime_error naming the file that could not be written.
ArchiveFacts WriteArchive(const QString& folder, const QString& profileId, const ArchiveSize& size);

// The archive of this size in folder: when a stamp of an earlier WriteArchive with the same size
// is there, what a benchmark appended since is cut off again (and a leftover commit record or
// staged file dropped); otherwise the archive is written afresh.
ArchiveFacts EnsureArchive(const QString& folder, const QString& profileId, const ArchiveSize& size);

// The size the benchmarks use: VELMORA_BENCH_RECORDS (default 1,000,000) and
// VELMORA_BENCH_KEPT_MB (default 256; VELMORA_BENCH_FULL=1 makes it 2048, the full size).
[[nodiscard]] ArchiveSize ArchiveSizeFromEnvironment();

} // namespace velmora::bench
