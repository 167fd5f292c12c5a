#pragma once
// What the web form structure commands ask of the structure page's list (lvProFormStruct_List).

#include "foundation/RecordKinds.h"

#include <QList>

namespace velmora {

class FormStructureView {
public:
    virtual ~FormStructureView() = default;
    // Clears the list, sets the column captions and adds one row per field; nothing selected.
    virtual void ShowFields(const QList<RFormStructUnit>& fields) = 0;
    // Selects one row (-1: none) without reporting it as a click.
    virtual void SelectFieldRow(int row) = 0;
    // Gives the list the keyboard focus.
    virtual void FocusFieldList() = 0;
};

} // namespace velmora
