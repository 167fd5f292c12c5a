#include "database/RecordContent.h"

#include "database/DatabaseSearch.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreError.h"
#include "foundation/BodyFormat.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora::RecordContent {

namespace {

// Removes the last entry that equals name when both are trimmed (exact letter case).
void TakeSection(QStringList& sections, const QString& name)
{
    const QString wanted = name.trimmed();
    for (qsizetype i = sections.size() - 1; i >= 0; --i) {
        if (sections[i].trimmed() == wanted) {
            sections.removeAt(i);
            return;
        }
    }
}

QString FieldText(QByteArrayView stored)
{
    QString text = RecordLines::BytesToText(stored);
    text.replace(QChar(0x04), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString ShortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

QList<RecordContentPiece> FullForm(const LineList& formStructure, const RMailUnitIn& submission, const QString& recordId)
{
    QList<RecordContentPiece> pieces;
    QStringList sections = GetSectionNames(submission.Body);
    for (const QString& line : formStructure) {
        const auto field = DecodeRecord<RFormStructUnit>(line);
        if (!sections.isEmpty())
            TakeSection(sections, field.FieldName);
        const QString label = field.FieldTitle.isEmpty() ? field.FieldName : field.FieldTitle;
        pieces.append({label, GetFieldValue(field.FieldName, submission.Body), RecordPieceStyle::Field});
    }
    for (const QString& section : std::as_const(sections)) {
        const QString name = section.trimmed();
        if (name == QLatin1String("tbID"))
            continue;
        pieces.append({name, GetFieldValue(name, submission.Body), RecordPieceStyle::Other});
    }
    pieces.append({QStringLiteral("Record ID"), recordId, RecordPieceStyle::Other});
    pieces.append({QStringLiteral("date"), ShortDate(submission.Date.date()), RecordPieceStyle::Other});
    return pieces;
}

QList<RecordContentPiece> RecordOnly(const RecordPieces& record)
{
    const std::optional<QDate> day = DatabaseSearch::StoredDay(record.date);
    const QString date = day ? ShortDate(*day) : FieldText(record.date);
    return {{QStringLiteral("E-mail"), FieldText(record.email), RecordPieceStyle::Field},
            {QStringLiteral("Name"), FieldText(record.name), RecordPieceStyle::Field},
            {QStringLiteral("Date"), date, RecordPieceStyle::Field},
            {QStringLiteral("Record ID"), FieldText(record.id), RecordPieceStyle::Other}};
}

double PlaceInArchive(const QString& dbMainPath, const QString& id)
{
    if (id.trimmed().isEmpty())
        return 0;
    try {
        const std::optional<FoundLine> found = RecordLines::FindLineStartingWith(dbMainPath, id.toUtf8() + '\x03');
        const qint64 size = QFileInfo(dbMainPath).size();
        return found && size > 0 ? double(found->offset) / double(size) : 0;
    } catch (const StoreReadError&) {
        return 0; // only a hint where to look first: the search then starts at the beginning
    }
}

// submperm.vdb holds whole bodies and grows to gigabytes. Archiving appends to it and to dbmain.vdb
// in the same order, so a record's kept form stands at about the record's place in dbmain.vdb: the
// block-wise byte search looks first at a little around that place and then at ranges twice as
// wide each time, so what it reads depends on how far the form stands from its estimate, not on
// the size of the file, and a form anywhere in the file is still found.
std::optional<QString> FindKeptSubmission(const QString& path, const QString& id, double place)
{
    if (id.trimmed().isEmpty())
        return std::nullopt;
    const qint64 size = QFileInfo(path).size();
    constexpr qint64 FirstReach = qint64(256) << 10;
    const auto around = qint64(std::clamp(place, 0.0, 1.0) * double(size));
    const std::optional<FoundLine> found =
        RecordLines::FindLineStartingWithNear(path, id.toUtf8() + '\x03', around, FirstReach);
    if (!found)
        return std::nullopt;
    return RecordLines::BytesToText(found->line);
}

} // namespace velmora::RecordContent
