/*
 * Selects and reads top-level rows of report-style QTreeWidget lists by position, without emitting
 * signals when selecting, and finds or creates a named list on a page.
 */
#include "shell/widgets/ListRows.h"

#include <QLayout>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace velmora {

void SelectListRow(QTreeWidget& list, int row)
{
    // Blocks the list's selection and current-item signals from reaching the controllers' slots; a
    // row past the end gives a null item and clears the selection, like -1.
    const QSignalBlocker quiet(&list);
    QTreeWidgetItem* item = row >= 0 ? list.topLevelItem(row) : nullptr;
    list.clearSelection();
    list.setCurrentItem(item);
    if (item)
        item->setSelected(true);
}

int SelectedListRow(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.indexOfTopLevelItem(selected.first());
}

QTreeWidget* PageListControl(QWidget& page, const QString& name, const QString& accessibleName)
{
    if (auto* list = page.findChild<QTreeWidget*>(name))
        return list;
    auto* list = new QTreeWidget(&page);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    // Without a layout the new list is a child of the page but is not placed.
    if (page.layout())
        page.layout()->addWidget(list);
    return list;
}

} // namespace velmora
