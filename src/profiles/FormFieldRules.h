#pragma once
// The rules for one field of a web form structure: a name is trimmed and kept in lower case and
// is unique without regard to case; an empty title becomes the name as typed.

#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QString>

namespace velmora {

class MessageBoxPort;

class FormFieldRules {
public:
    // True for "email" and "name" exactly: they cannot be renamed or removed.
    [[nodiscard]] static bool IsProtectedName(const QString& fieldName);
    // The field dialog's "OK": false (after telling the user) when the trimmed name is empty.
    [[nodiscard]] static bool AcceptDialogName(const QString& nameBox, MessageBoxPort& messages);
    // The record of the dialog's boxes; Reserved1 and Reserved2 are taken from base.
    [[nodiscard]] static RFormStructUnit MakeField(const QString& nameBox, const QString& titleBox,
                                                   const RFormStructUnit& base);
    // Position of the first line other than skipRow whose trimmed lower-case name equals
    // fieldName, or -1.
    [[nodiscard]] static int FindFieldName(const LineList& structure, const QString& fieldName, int skipRow = -1);
};

} // namespace velmora
