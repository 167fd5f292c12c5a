/*
 * Paints each row in the usual way, then, for a selected checkable row, paints its check indicator
 * again from a copy of the option that carries the view's normal palette and no selected state.
 */
#include "shell/widgets/CheckBoxRowDelegate.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace velmora {

void CheckBoxRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_Selected) || !(index.flags() & Qt::ItemIsUserCheckable))
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* view = item.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    QStyleOptionViewItem box = item;
    box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view);
    box.palette = view ? view->palette() : QApplication::palette();
    // With Selected cleared and On or Off taken from the check state, the mark is drawn as for an
    // unselected row.
    box.state &= ~QStyle::State_Selected;
    box.state |= item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);
}

} // namespace velmora
