#pragma once
// The record line format shared by every store file: each field's text followed by the
// terminator 0x03; line breaks inside folded fields are stored as 0x04.
//
// ClearRecord, DecodeRecord and EncodeRecord work for the eight kinds of RecordKinds.h; the kinds
// differ only in a table of traits (RecordCodec.cpp).
//
// Values that would break a line are mended when encoding: 0x03 and 0x04 inside a value are
// dropped, a lone CR or LF in a folded field is stored as a line break, and in an unfolded field
// every line break becomes a blank. Reading turns every 0x04 of every field back into CR LF.
//
// Date-times are stored locale-independently as "m/d/yyyy" and, unless the time is exactly
// midnight, a blank and "h:nn:ss AM" / "h:nn:ss PM" (seconds precision; milliseconds are not
// stored). Reading also accepts a 24-hour time ("h:nn:ss") and the date alone. An invalid (null)
// QDateTime is stored as the zero date "12/30/1899", and the date "12/30/1899" without a time reads
// back as an invalid QDateTime, so "no date" survives a round trip.

#include "foundation/ConversionError.h"
#include "foundation/RecordKinds.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>

namespace velmora {

inline constexpr QChar FieldTerminator{0x03};
inline constexpr QChar LineBreakMark{0x04};

template <class R>
concept StoredRecord = std::same_as<R, RProfileUnit> || std::same_as<R, RFormStructUnit>
    || std::same_as<R, RReplyUnit> || std::same_as<R, RPOP3Host> || std::same_as<R, RSMTPHost>
    || std::same_as<R, RMailUnitIn> || std::same_as<R, RMailUnitOut>
    || std::same_as<R, RDatabaseUnit>;

// The record with every field at the kind's cleared value (date-times: now).
template <StoredRecord R>
[[nodiscard]] R ClearRecord();

// The record of a line. A malformed line (empty, no terminator, text behind the last terminator,
// too few pieces) gives the cleared record. Throws ConversionError for a piece of an integer or
// date-time field that is not one.
template <StoredRecord R>
[[nodiscard]] R DecodeRecord(const QString& line);

// The record line without line end, or an empty text under the kind's empty-line rule.
template <StoredRecord R>
[[nodiscard]] QString EncodeRecord(const R& rec);

// Every line decoded in order (malformed lines give cleared records). Throws ConversionError.
template <StoredRecord R>
[[nodiscard]] QList<R> DecodeRecords(const QStringList& lines)
{
    QList<R> records;
    records.reserve(lines.size());
    for (const QString& line : lines)
        records.append(DecodeRecord<R>(line));
    return records;
}

// Every record encoded in order; records under the empty-line rule give empty lines.
template <StoredRecord R>
[[nodiscard]] QStringList EncodeRecords(const QList<R>& records)
{
    QStringList lines;
    lines.reserve(records.size());
    for (const R& rec : records)
        lines.append(EncodeRecord(rec));
    return lines;
}

// The stored text of a date-time (see above).
[[nodiscard]] QString DateTimeToRecordText(const QDateTime& value);

// The date-time of a stored text; throws ConversionError when the text is not one.
[[nodiscard]] QDateTime RecordTextToDateTime(QStringView text);

// The value of an integer piece (decimal); throws ConversionError when it is not a whole number.
[[nodiscard]] int RecordTextToInteger(QStringView text);

} // namespace velmora
