#include "database/RecordContent.h"

#include "database/DatabaseSearch.h"
#include "shell/foundation/RecordCodec.h"
#include "submissions/BodyFormat.h"

#include <QByteArrayMatcher>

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

// submperm.vdb holds whole bodies and grows to gigabytes: it is scanned in blocks for the Id at a
// line start, and the scan stops at the first such line. Only the bytes of a block boundary are
// carried over, so memory stays at one block plus the line found.
std::optional<QString> FindKeptSubmission(const QString& path, const QString& id)
{
    if (id.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray key = id.toUtf8() + '\x03';
    const QByteArrayMatcher matcher(key);
    const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    QByteArray window;        // the unexamined tail of the last block, then the new block
    char before = '\n';       // the byte in front of window (the file's start counts as a break)
    QByteArray line;          // the line found, while its end is still to come
    bool found = false;
    RecordLines::ReadBlocksUntil(path, [&](QByteArrayView block) {
        if (found) { // the found line goes on in this block
            const qsizetype end = std::find_if(block.begin(), block.end(), isBreak) - block.begin();
            line.append(block.first(end));
            return end == block.size();
        }
        window.append(block);
        for (qsizetype at = matcher.indexIn(window); at >= 0; at = matcher.indexIn(window, at + 1)) {
            if (!isBreak(at == 0 ? before : window.at(at - 1)))
                continue;
            const auto rest = QByteArrayView(window).sliced(at);
            const qsizetype end = std::find_if(rest.begin(), rest.end(), isBreak) - rest.begin();
            line = rest.first(end).toByteArray();
            found = true;
            return end == rest.size();
        }
        // A match may still begin in the last key.size() - 1 bytes; everything before is done.
        const qsizetype keep = std::min(window.size(), key.size() - 1);
        if (window.size() > keep)
            before = window.at(window.size() - keep - 1);
        window = window.right(keep);
        return true;
    });
    if (!found)
        return std::nullopt;
    return RecordLines::BytesToText(line);
}

} // namespace velmora::RecordContent
