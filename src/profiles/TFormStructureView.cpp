/*
 * Turns a list control into the field list of the form structure page. The list is set to single
 * selection and no editing, styled, and given two columns: name and title. ShowFields rebuilds the
 * rows from RFormStructUnit records with the field picture. Selection changes are forwarded as
 * rowClicked with the selected row, or -1, and double clicks as rowDoubleClicked.
 */
#include "profiles/TFormStructureView.h"

#include "profiles/ListGridStyle.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/ListRows.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace velmora {

TFormStructureView::TFormStructureView(QTreeWidget* list, const TImageList& pictures, QObject* parent)
    : QObject(parent), list_(list), pictures_(pictures)
{
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(false);
    list_->setStyleSheet(ListGridStyle::Sheet());
    list_->setFocusPolicy(Qt::StrongFocus);
    SetUpColumns();
    // Fires for the user's clicks and for SelectFieldRow; ShowFields blocks it while refilling.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { emit rowClicked(SelectedFieldRow()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { emit rowDoubleClicked(); });
}

void TFormStructureView::SetUpColumns()
{
    list_->setHeaderLabels({QStringLiteral("Field name"), QStringLiteral("Field title (as seen by user)")});
    QHeaderView* header = list_->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->resizeSection(0, 150);
}

void TFormStructureView::ShowFields(const QList<RFormStructUnit>& fields)
{
    // Stops the clear and refill from emitting rowClicked for rows that are about to disappear.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // Each refill sets the header labels again and resets the first column to 150 wide.
    SetUpColumns();
    for (const RFormStructUnit& field : fields) {
        auto* item = new QTreeWidgetItem(list_, {field.FieldName, field.FieldTitle});
        item->setIcon(0, pictures_.Icon(FieldPicture));
    }
}

void TFormStructureView::SelectFieldRow(int row)
{
    SelectListRow(*list_, row);
}

int TFormStructureView::SelectedFieldRow() const
{
    return SelectedListRow(*list_);
}

void TFormStructureView::FocusFieldList()
{
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
