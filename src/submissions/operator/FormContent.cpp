/*
 * Turns one submission into the form view's text pieces. Each structure field takes the body
 * section whose name matches it, and that section is removed from the working list. The sections
 * that remain, apart from the profile Id section, are appended after the fields, followed by the
 * date.
 */
#include "submissions/operator/FormContent.h"

#include "foundation/RecordCodec.h"
#include "foundation/BodyFormat.h"

namespace velmora {

namespace {

const QString TagOfProfileId = QStringLiteral("tbID");
const QString Separator = QStringLiteral(" : ");
const QString LineEnd = QStringLiteral("\n");

// Index of the last section whose name equals the field name, both trimmed and lower-cased.
qsizetype LastMatchingSection(const QStringList& sections, const QString& fieldName)
{
    const QString wanted = fieldName.trimmed().toLower();
    // Searching from the end makes a field match the last section with its name; the result is -1
    // when none matches.
    for (qsizetype i = sections.size() - 1; i >= 0; --i) {
        if (sections[i].trimmed().toLower() == wanted)
            return i;
    }
    return -1;
}

void Append(QList<FormContentPiece>& pieces, const QString& label, const QString& value, const TextColour& labelColour,
            const TextColour& valueColour)
{
    pieces.append({label, true, labelColour});
    // The value piece carries the " : " separator and the line end, so each field ends its own
    // line.
    pieces.append({Separator + value + LineEnd, false, valueColour});
}

} // namespace

QString FormDateText(const QDateTime& date)
{
    return date.isValid() ? date.date().toString(QStringLiteral("M/d/yyyy")) : QString();
}

QList<FormContentPiece> BuildFormContent(const LineList& structure, const RMailUnitIn& submission)
{
    QList<FormContentPiece> pieces;
    QStringList sections = GetSectionNames(submission.Body);
    for (const QString& line : structure) {
        const auto field = DecodeRecord<RFormStructUnit>(line);
        QString sectionName = field.FieldName;
        const qsizetype matched = LastMatchingSection(sections, field.FieldName);
        // Taken out, so a section serves at most one field and is not shown again in grey; a
        // second field with the same name then matches the earlier duplicate. The untrimmed name
        // is passed on, as it appears in the body.
        if (matched >= 0)
            sectionName = sections.takeAt(matched);
        const QString label = field.FieldTitle.isEmpty() ? field.FieldName : field.FieldTitle;
        Append(pieces, label, GetFieldValue(sectionName, submission.Body), FormContentColour::Label,
               FormContentColour::Value);
    }
    for (const QString& section : std::as_const(sections)) {
        const QString name = section.trimmed();
        // Compared after trimming but with case, so "tbID" is hidden and "TBID" is not.
        if (name == TagOfProfileId)
            continue;
        Append(pieces, name, GetFieldValue(section, submission.Body), FormContentColour::Other, FormContentColour::Other);
    }
    Append(pieces, QStringLiteral("date"), FormDateText(submission.Date), FormContentColour::Other,
           FormContentColour::Other);
    return pieces;
}

} // namespace velmora
