/*
 * Stores same-sized icons in insertion order and paints them by index. An action's image index is
 * kept in its QAction::data().
 */
#include "shell/widgets/TImageList.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace velmora {

TImageList::TImageList(QSize iconSize)
    : size_(iconSize)
{
}

int TImageList::Add(const QIcon& icon)
{
    icons_.append(icon);
    // The new icon's index, e.g. 2 for the third icon added.
    return Count() - 1;
}

QIcon TImageList::Icon(int index) const
{
    return HasIndex(index) ? icons_.at(index) : QIcon();
}

void TImageList::Draw(QPainter& painter, const QPoint& topLeft, int index, bool enabled) const
{
    if (!HasIndex(index))
        return;
    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    // The icon is drawn centred in a box of the list's size whose corner is at topLeft.
    icons_.at(index).paint(&painter, QRect(topLeft, size_), Qt::AlignCenter, mode);
}

int TImageList::ActionImageIndex(const QAction* action)
{
    if (!action)
        return -1;
    bool ok = false;
    // toInt with ok rejects data that cannot convert, so an action whose data holds no number
    // gives -1.
    const int index = action->data().toInt(&ok);
    return ok ? index : -1;
}

void TImageList::SetActionImageIndex(QAction* action, int index)
{
    if (action)
        action->setData(index);
}

} // namespace velmora
