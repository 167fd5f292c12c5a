#pragma once
// Paints the rows of a list with check boxes (found records, submitted forms) as usual, then the
// check box of a selected row once more in the list's own colours: on the highlight the style
// would draw its mark in the highlight's text colour, white on a white box, and a checked current
// row would look unchecked.

#include <QStyledItemDelegate>

namespace velmora {

class CheckBoxRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velmora
