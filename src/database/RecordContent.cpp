#include "database/RecordContent.h"

#include "database/DatabaseSearch.h"
#include "shell/foundation/RecordCodec.h"
#include "submissions/BodyFormat.h"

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

std::optional<QString> FindKeptSubmission(const QString& path, const QString& id)
{
    if (id.trimmed().isEmpty())
        return std::nullopt;
    const RecordLines kept = RecordLines::Load(path);
    const QByteArray key = id.toUtf8() + '\x03';
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept.Line(i).startsWith(key))
            return kept.LineText(i);
    }
    return std::nullopt;
}

} // namespace velmora::RecordContent
