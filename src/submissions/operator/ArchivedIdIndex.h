#pragma once
// The Id index of dbmain.vdb: "dbmain.idx" beside it, derived data that only saves time (deleting
// it changes nothing else). It holds a 64-bit hash of every record Id (the line's bytes before its
// first 0x03) in file order and the stamp of the dbmain.vdb it describes (device, inode, size,
// modification and change time in nanoseconds). Receiving reads the hashes (8 MB at a million
// records) in place of the whole archive, and scans the archive only for the received Ids whose
// hash is in it. The index is believed only while its stamp equals the file's; anything else
// (missing, damaged, short, stale, unreadable) means one scan of the file as before, which also
// writes the index anew. Never trusted over the file: a hash found only sends that Id to the byte
// scan for the exact comparison.
//
// File layout (integers 64-bit little-endian):
//   tag (8 bytes) | one hash per Id, in file order | trailer
//   trailer: tag, device, inode, size, mtime s, mtime ns, ctime s, ctime ns, count, sum of the
//            hashes, sum of the trailer's other fields
// An archive commit that appends lines to dbmain.vdb replaces the trailer by the new hashes and a
// new trailer in one truncate-and-write, so a crash leaves a file whose trailer is missing, torn or
// stale, never one that looks current and is not.
//
// File times have a coarse clock: a change made in the same tick as the stamp was taken could
// keep the change time. The index therefore counts only when its own modification time is later
// than the stamp's change time (any later change of dbmain.vdb then gets a later change time);
// writing it waits up to a few ticks for that.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

namespace ArchivedIdIndex {

// "dbmain.idx" beside "dbmain.vdb" (the archive's path with ".vdb" replaced by ".idx").
[[nodiscard]] QString PathFor(const QString& archivePath);

// The seeded 64-bit hash of an Id's bytes as stored.
[[nodiscard]] std::uint64_t IdHash(const char* data, qsizetype size);

// The lines of the archive whose Id is one of ids, in file order, exactly as StoredLinesWithIds
// gives them; through the index when it is current, else by one scan that also writes the index
// (a failure to write it is no error). Throws StoreReadError as StoredLinesWithIds does.
[[nodiscard]] QStringList LinesWithIds(const QString& archivePath, const QSet<QString>& ids);

// The Ids among ids that the index may hold (the hash of their UTF-8 or Latin-1 bytes is in it);
// nullopt when the index is not current for the archive or cannot be read whole.
[[nodiscard]] std::optional<QSet<QString>> Candidates(const QString& archivePath, const QSet<QString>& ids);

// Writes the index of the archive from its bytes; false when the archive cannot be read or the
// index not written (the archive changed meanwhile, a failed write).
bool Rebuild(const QString& archivePath);

// Keeps the index current across one commit that only appends lines to the archive:
//     IndexedAppend index(dbMainPath);   // before: is the index current for the file now?
//     commit.Commit();
//     index.Committed();                 // after: the appended Ids' hashes and the new stamp
// When the index was not current before, or the file is not the old one with lines added, the
// index is left as it is (stale: the next receive writes it anew). Never throws.
class IndexedAppend {
public:
    explicit IndexedAppend(QString archivePath) noexcept;
    ~IndexedAppend();
    IndexedAppend(const IndexedAppend&) = delete;
    IndexedAppend& operator=(const IndexedAppend&) = delete;
    void Committed() noexcept;

    struct Before; // the index's trailer and the file's stamp before the commit

private:
    QString archivePath_;
    std::unique_ptr<const Before> before_;
};

} // namespace ArchivedIdIndex

} // namespace velmora
