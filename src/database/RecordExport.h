#pragma once
// The texts written by the exports of the found records.

#include "database/RecordLines.h"

#include <QString>

namespace velmora::RecordExport {

// One line per record in list order, holding its e-mail as stored; every line ends with CR LF.
[[nodiscard]] QByteArray EmailList(const RecordLines& records);

// RFC 4180 CSV in UTF-8: a header row "E-mail,Name,Date,Record ID", then one row per record with
// its values as stored; every row ends with CR LF.
[[nodiscard]] QByteArray Csv(const RecordLines& records);

// One CSV cell: quoted when it holds a comma, a quote or a line break (quotes doubled); a value
// that a spreadsheet would take for a formula (starting with = + - @, a tab or a CR) gets a
// leading apostrophe first.
[[nodiscard]] QString CsvCell(const QString& value);

} // namespace velmora::RecordExport
