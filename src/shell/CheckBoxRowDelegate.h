#pragma once
// Paints the rows of the found records list as usual, then the check box of a selected row once
// more in the list's own colours: on the highlight the style would draw its mark in the highlight's
// text colour, white on a white box, and a checked current row would look unchecked.

#include <QStyledItemDelegate>

namespace velmora {

class TFoundRecordsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velmora
