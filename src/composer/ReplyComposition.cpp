/*
 * Fills reply templates. FillReplyTags builds a table of field names and values once per body with
 * FieldValues. It then scans the template from left to right for "<!=" … ">" spans, copying the
 * text between them and appending the looked-up value in place of each known tag.
 * fnSubm_CreateReplyText only decodes the structure's field names with StructureFieldNames first,
 * so callers filling many bodies can decode once and call FillReplyTags directly.
 */
#include "composer/ReplyComposition.h"

#include "foundation/RecordCodec.h"
#include "foundation/BodyFormat.h"

#include <QHash>

namespace velmora {

namespace {

const QString TagOpening = QStringLiteral("<!=");
constexpr QChar TagClosing = QLatin1Char('>');

// Field name -> value, for the fields of the structure; the first of two equal names counts.
QHash<QString, QString> FieldValues(const QStringList& fieldNames, const QString& body, const TagFallbacks& fallbacks)
{
    QHash<QString, QString> values;
    values.reserve(fieldNames.size());
    for (const QString& name : fieldNames) {
        // A repeated name keeps the first value, and the skip also saves a second GetFieldValue
        // lookup.
        if (values.contains(name))
            continue;
        QString value = GetFieldValue(name, body);
        // Only a blank value, whitespace included, takes the fallback; a non-blank value is stored
        // exactly as GetFieldValue returned it.
        if (value.trimmed().isEmpty() && name == QLatin1String("name"))
            value = fallbacks.name;
        else if (value.trimmed().isEmpty() && name == QLatin1String("email"))
            value = fallbacks.email;
        values.insert(name, value);
    }
    return values;
}

} // namespace

QString ReplyTag(const QString& fieldName)
{
    return TagOpening + fieldName + TagClosing;
}

QStringList StructureFieldNames(const LineList& formStructure)
{
    QStringList names;
    names.reserve(formStructure.size());
    for (const QString& line : formStructure)
        names.append(DecodeRecord<RFormStructUnit>(line).FieldName);
    return names;
}

QString fnSubm_CreateReplyText(const QString& templateText, const LineList& formStructure, const QString& body,
                               const TagFallbacks& fallbacks)
{
    return FillReplyTags(templateText, StructureFieldNames(formStructure), body, fallbacks);
}

QString FillReplyTags(const QString& templateText, const QStringList& fieldNames, const QString& body,
                      const TagFallbacks& fallbacks)
{
    // An empty structure returns an empty text, not the template unchanged.
    if (fieldNames.isEmpty())
        return {};
    const QHash<QString, QString> values = FieldValues(fieldNames, body, fallbacks);
    QString result;
    result.reserve(templateText.size());
    qsizetype copied = 0; // templateText[0, copied) is in result
    qsizetype from = 0;
    while (true) {
        const qsizetype tagAt = templateText.indexOf(TagOpening, from);
        if (tagAt < 0)
            break;
        const qsizetype nameAt = tagAt + TagOpening.size();
        // The name runs to the first '>' after the opening. With no '>' left, no later tag can
        // close, so the scan stops and the rest is copied unchanged.
        const qsizetype closeAt = templateText.indexOf(TagClosing, nameAt);
        if (closeAt < 0)
            break;
        // Example: in "<!=<!=city>" the name "<!=city" is unknown, so the scan moves on one
        // character, finds the second opening at 3 and fills "city".
        const auto found = values.constFind(templateText.sliced(nameAt, closeAt - nameAt));
        if (found == values.constEnd()) {
            from = tagAt + 1; // not a field's tag: a tag may still start inside it
            continue;
        }
        // Values go only into result while the scan keeps reading templateText from just past the
        // tag's '>', which is why a value's own text is never looked at.
        result.append(QStringView(templateText).sliced(copied, tagAt - copied)).append(found.value());
        copied = from = closeAt + 1;
    }
    // Copies the tail after the last filled tag, or the whole template when no tag matched.
    result.append(QStringView(templateText).sliced(copied));
    return result;
}

} // namespace velmora
