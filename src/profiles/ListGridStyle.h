#pragma once
// Grid lines for the report-style list views of the profile pages.

#include <QString>

namespace velmora::ListGridStyle {

// A style sheet that draws a thin grid between the cells of a QTreeView.
[[nodiscard]] inline QString Sheet()
{
    // Once an item rule is styled, the selected look has to be given as well or its text vanishes.
    return QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; "
                          "padding: 2px; } "
                          "QTreeView::item:selected { background: #316AC5; color: white; } "
                          "QTreeView::item:selected:!active { background: #9DB4E0; color: black; }");
}

} // namespace velmora::ListGridStyle
