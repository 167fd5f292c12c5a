#pragma once
// A list of icons of one size, drawn by index. An index outside the list draws nothing: the main
// window blanks the icon of a disabled command by adding 500 to its action's image index.
//
// The image index of an action lives in QAction::data() as an int (see ActionImageIndex /
// SetActionImageIndex). QAction emits changed() when its data changes, so icons bound to the
// action repaint by themselves. An action without an int in data() has no picture (-1).

#include <QIcon>
#include <QList>
#include <QSize>

class QAction;
class QPainter;
class QPoint;

namespace velmora {

class TImageList {
public:
    explicit TImageList(QSize iconSize = QSize(16, 16));

    [[nodiscard]] QSize Size() const { return size_; }
    [[nodiscard]] int Width() const { return size_.width(); }
    [[nodiscard]] int Height() const { return size_.height(); }
    [[nodiscard]] int Count() const { return static_cast<int>(icons_.size()); }

    // Appends an icon and gives its index.
    int Add(const QIcon& icon);
    // True when index names an icon of the list.
    [[nodiscard]] bool HasIndex(int index) const { return index >= 0 && index < Count(); }
    // The icon at index, or a null icon outside the list.
    [[nodiscard]] QIcon Icon(int index) const;
    // Draws icon index with its top-left corner at topLeft, greyed unless enabled; an index
    // outside the list draws nothing.
    void Draw(QPainter& painter, const QPoint& topLeft, int index, bool enabled) const;

    // The image index stored on an action, -1 when it has none.
    [[nodiscard]] static int ActionImageIndex(const QAction* action);
    static void SetActionImageIndex(QAction* action, int index);

private:
    QSize size_;
    QList<QIcon> icons_;
};

} // namespace velmora
