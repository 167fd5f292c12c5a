#pragma once
// The search rules of database mode over the lines of dbmain.vdb. Found lines keep the file order.
//
// - all records: every line.
// - time: every record dated on the starting day, the end day or a day between, whatever its time
//   of day. A date that cannot be read (and a malformed line) is not found; the search goes on.
// - quantities: positions start..end (1-based); 0 counts as 1, an end before the start as the start.
// - email: the record's e-mail equals the typed one, both trimmed, without regard to letter case
//   (an address of plain ASCII never equals one with other characters); or the record ID equals
//   the typed one (trimmed) exactly. Blank criteria find nothing.
// Duplicate removal keeps the first record of each e-mail address (trimmed, letter case ignored).

#include "database/RecordLines.h"
#include "database/SearchCriteria.h"

#include <optional>
#include <vector>

namespace velmora {

class DatabaseSearch {
public:
    // The found lines (without repeated addresses when asked), in file order. A plain e-mail or a
    // record ID is looked for in the file's bytes, without splitting the file into lines.
    [[nodiscard]] static RecordLines Search(const RecordLines& lines, const SearchCriteria& criteria);
    // The same over the file at path, read afresh: a plain e-mail or record ID is looked for block
    // by block and only the found lines are kept; the other searches read the file whole, and all
    // records without repeated addresses drop the repeats block by block as the file is read.
    // Throws StoreReadError as RecordLines::Load does.
    [[nodiscard]] static RecordLines SearchFile(const QString& path, const SearchCriteria& criteria);
    // The lines with every later record of an address already kept left out, when asked.
    [[nodiscard]] static RecordLines FirstOfEachEmail(RecordLines found, bool avoidDuplicates);
    // Indices of the found lines, in file order.
    [[nodiscard]] static std::vector<qsizetype> Find(const RecordLines& lines, const SearchCriteria& criteria);
    // The indices kept when every later record of an address already kept is left out.
    [[nodiscard]] static std::vector<qsizetype> WithoutDuplicateEmails(const RecordLines& lines,
                                                                       const std::vector<qsizetype>& found);
    // The day of a stored date text, or nothing when it cannot be read or is the "no date" value.
    [[nodiscard]] static std::optional<QDate> StoredDay(QByteArrayView text);
    // Trimmed e-mails equal without regard to letter case.
    [[nodiscard]] static bool SameEmail(QByteArrayView stored, const QString& wanted);
    // The comparison key of an e-mail: trimmed and case-folded, as UTF-8 (marked when not ASCII).
    [[nodiscard]] static QByteArray EmailKey(QByteArrayView stored);
};

} // namespace velmora
