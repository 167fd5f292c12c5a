/*
 * Static helpers that turn the field dialog's boxes into a form structure record and check it
 * against the structure. MakeField normalises a name and FindFieldName compares against that
 * normalised form, so callers pass a MakeField result as fieldName.
 */
#include "profiles/FormFieldRules.h"

#include "profiles/ProfileMessages.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"

namespace velmora {

bool FormFieldRules::IsProtectedName(const QString& fieldName)
{
    return fieldName == QLatin1String("email") || fieldName == QLatin1String("name");
}

bool FormFieldRules::AcceptDialogName(const QString& nameBox, MessageBoxPort& messages)
{
    if (!nameBox.trimmed().isEmpty())
        return true;
    (void)messages.GetAnswer(ProfileMessages::Mistake, ProfileMessages::Restricted, ProfileMessages::NoFieldName);
    return false;
}

RFormStructUnit FormFieldRules::MakeField(const QString& nameBox, const QString& titleBox, const RFormStructUnit& base)
{
    RFormStructUnit field = base;
    field.FieldName = nameBox.trimmed();
    field.FieldTitle = titleBox.trimmed();
    // The title falls back to the trimmed name before it is lowered: name " Phone " with an empty
    // title gives FieldName "phone" and FieldTitle "Phone".
    if (field.FieldTitle.isEmpty())
        field.FieldTitle = field.FieldName;
    field.FieldName = field.FieldName.toLower();
    return field;
}

int FormFieldRules::FindFieldName(const LineList& structure, const QString& fieldName, int skipRow)
{
    for (int row = 0; row < structure.size(); ++row) {
        if (row == skipRow)
            continue;
        // Stored names are trimmed and lowered here too, while fieldName is compared exactly as
        // given.
        if (DecodeRecord<RFormStructUnit>(structure.at(row)).FieldName.trimmed().toLower() == fieldName)
            return row;
    }
    return -1;
}

} // namespace velmora
