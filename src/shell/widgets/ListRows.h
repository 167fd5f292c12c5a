#pragma once
// Row selection of the report-style lists (one row per record): the row the commands act on is
// the selected one, and the controllers choose it by position.

class QTreeWidget;
class QWidget;
class QString;

namespace velmora {

// Makes row the one selected and current row without emitting the list's signals; -1 clears it.
void SelectListRow(QTreeWidget& list, int row);

// Position of the first selected row, -1 when none is selected.
[[nodiscard]] int SelectedListRow(const QTreeWidget& list);

// The list control named `name` on a page, or a new one with that name and accessible name added to
// the page's layout.
[[nodiscard]] QTreeWidget* PageListControl(QWidget& page, const QString& name, const QString& accessibleName);

} // namespace velmora
