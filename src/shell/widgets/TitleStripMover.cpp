/*
 * An event filter installed on both the window and its strip: paint events of the window draw the
 * one-pixel outline, and mouse events on the strip move the window. A left press first asks the
 * window system to move the window. Only when that is refused does the filter track the drag
 * itself with dragging_ and grabOffset_ until the release. The mover is a child of the window, so
 * it is freed with it.
 */
#include "shell/widgets/TitleStripMover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace velmora {

TitleStripMover::TitleStripMover(QWidget& window, QWidget& strip)
    : QObject(&window), window_(&window), strip_(&strip)
{
}

TitleStripMover* TitleStripMover::Attach(QWidget& window, QWidget& strip)
{
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    // Nothing is laid out over the outline.
    window.setContentsMargins(1, 1, 1, 1);
    auto* mover = new TitleStripMover(window, strip);
    window.installEventFilter(mover);
    strip.installEventFilter(mover);
    return mover;
}

const QColor& TitleStripMover::StripColor()
{
    static const QColor color(0x31, 0x6A, 0xC5);
    return color;
}

bool TitleStripMover::eventFilter(QObject* watched, QEvent* event)
{
    // Paint events fall through to the base class and are not consumed, so the window's own paint
    // handling still runs after the outline.
    if (watched == window_ && event->type() == QEvent::Paint)
        PaintOutline(); // the window's own painting (none) follows; its children stay inside
    else if (watched == strip_)
        return StripEvent(event);
    return QObject::eventFilter(watched, event);
}

bool TitleStripMover::StripEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses of other buttons are not consumed and go on to the strip.
        if (mouse->button() != Qt::LeftButton)
            return false;
        QWindow* handle = window_->windowHandle();
        // When the window system takes over the move, no move or release events need handling
        // here.
        if (handle && handle->startSystemMove())
            return true;
        dragging_ = true;
        // With the frame at (480, 300) and a press at global (500, 310), the offset is (20, 10); a
        // move to (600, 400) then puts the window at (580, 390).
        grabOffset_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (!dragging_)
            return false;
        window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabOffset_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            return false;
        dragging_ = false;
        return true;
    default:
        return false;
    }
}

void TitleStripMover::PaintOutline()
{
    QPainter painter(window_);
    painter.setPen(StripColor());
    // Shrinking by one pixel puts the right and bottom lines on the last column and row inside the
    // widget rather than just outside it.
    painter.drawRect(window_->rect().adjusted(0, 0, -1, -1));
}

} // namespace velmora
