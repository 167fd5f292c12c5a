#pragma once
// The structure page's list of fields (lvProFormStruct_List) as the structure commands see it. It
// adopts the list control the main window placed on the page, so the window's context menu stays
// with it, and reports the user's selection and double clicks.

#include "profiles/FormStructureView.h"
#include "shell/core/ShellPicture.h"

#include <QObject>

class QTreeWidget;

namespace velmora {

class TImageList;

class TFormStructureView : public QObject, public FormStructureView {
    Q_OBJECT
public:
    // Picture list position of a field's picture.
    static constexpr int FieldPicture = ShellPicture::FormField;

    TFormStructureView(QTreeWidget* list, const TImageList& pictures, QObject* parent = nullptr);

    void ShowFields(const QList<RFormStructUnit>& fields) override;
    void SelectFieldRow(int row) override;
    void FocusFieldList() override;

    [[nodiscard]] QTreeWidget* List() const { return list_; }
    // The selected row, or -1.
    [[nodiscard]] int SelectedFieldRow() const;

signals:
    // The user selected a row (-1: none).
    void rowClicked(int row);
    // The user double-clicked a row.
    void rowDoubleClicked();

private:
    void SetUpColumns();

    QTreeWidget* list_;
    const TImageList& pictures_;
};

} // namespace velmora
