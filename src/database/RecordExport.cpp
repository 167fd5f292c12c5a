#include "database/RecordExport.h"

#include "foundation/RecordCodec.h"

namespace velmora::RecordExport {

namespace {

QString StoredText(QByteArrayView bytes)
{
    QString text = RecordLines::BytesToText(bytes);
    text.replace(QChar(0x04), QStringLiteral("\r\n"));
    return text;
}

// A stored date as ISO 8601 ("2026-03-04 22:15:00"), which every spreadsheet reads in every locale;
// a date stored without a time is midnight, the "no date" value an empty cell, and a text that is
// not a date stays as it was stored.
QString CsvDate(QByteArrayView bytes)
{
    const QString stored = StoredText(bytes);
    try {
        const QDateTime value = RecordTextToDateTime(stored);
        return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    } catch (const ConversionError&) {
        return stored;
    }
}

} // namespace

QByteArray EmailList(const RecordLines& records)
{
    QByteArray out;
    out.reserve(records.size() * 32);
    for (qsizetype i = 0; i < records.size(); ++i) {
        out += StoredText(records.Pieces(i).email).toUtf8();
        out += "\r\n";
    }
    return out;
}

QString CsvCell(const QString& value)
{
    QString cell = value;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!cell.isEmpty() && formulaStarts.contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    const bool quoted = cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
        || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!quoted)
        return cell;
    cell.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QByteArray Csv(const RecordLines& records)
{
    QByteArray out = "E-mail,Name,Date,Record ID\r\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        const RecordPieces p = records.Pieces(i);
        const QString row = CsvCell(StoredText(p.email)) + QLatin1Char(',') + CsvCell(StoredText(p.name))
            + QLatin1Char(',') + CsvCell(CsvDate(p.date)) + QLatin1Char(',') + CsvCell(StoredText(p.id));
        out += row.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace velmora::RecordExport
