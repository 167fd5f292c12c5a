#pragma once
// Grid lines for the report-style list views of the profile pages.

#include <QString>

namespace velmora::ListGridStyle {

// A style sheet that draws a thin grid between the cells of a QTreeView.
[[nodiscard]] inline QString Sheet()
{
    return QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; "
                          "padding: 2px; }");
}

} // namespace velmora::ListGridStyle
