#pragma once
// What the record window shows: the whole submitted form, when the submission was kept in
// submperm.vdb, or the database record alone.

#include "database/DatabasePorts.h"
#include "database/RecordLines.h"
#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QList>

#include <optional>

namespace velmora::RecordContent {

// Every structure field (title, or name when untitled) with its section's value, then the body's
// other sections except "tbID" in grey, then "Record ID" and "date" in grey.
[[nodiscard]] QList<RecordContentPiece> FullForm(const LineList& formStructure, const RMailUnitIn& submission,
                                                 const QString& recordId);

// "E-mail", "Name" and "Date" of the record, then "Record ID" in grey. Values are shown as stored;
// a date that cannot be read is shown as its stored text.
[[nodiscard]] QList<RecordContentPiece> RecordOnly(const RecordPieces& record);

// Where the first record with this Id stands in dbmain.vdb, as a share of the file (0 at its
// start, also for a blank id, a missing or unreadable file or no such record).
[[nodiscard]] double PlaceInArchive(const QString& dbMainPath, const QString& id);

// A line of submperm.vdb whose Id equals id exactly (letter case included): the one nearest to
// place (a share of the file, see PlaceInArchive) as the search widens around it, which ends up
// looking at the whole file. Forms kept under one Id are the same form, so which of them is shown
// does not matter.
// Nothing for a blank id, a missing file or no such line.
[[nodiscard]] std::optional<QString> FindKeptSubmission(const QString& path, const QString& id, double place = 0);

// A date as the record window writes it (m/d/yyyy).
[[nodiscard]] QString ShortDate(const QDate& date);

} // namespace velmora::RecordContent
