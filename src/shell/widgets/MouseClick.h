#pragma once
// A mouse click on a small clickable widget: a left press, then a left release still inside the
// widget. Widgets keep one of these and feed it their press and release events.

#include <QMouseEvent>
#include <QRect>

namespace velmora {

class MouseClick {
public:
    // A left press starts a click; any other button cancels one.
    void Press(QMouseEvent* event)
    {
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }

    // True when this release completes a click that started inside `area`.
    bool Release(QMouseEvent* event, const QRect& area)
    {
        const bool click = pressed_ && event->button() == Qt::LeftButton
            && area.contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        return click;
    }

private:
    bool pressed_ = false;
};

} // namespace velmora
