#pragma once
// The rule for every dialog of the program and for the message box: no window manager title bar,
// the window's own blue title strip instead. The window is frameless, outlined by one pixel in
// the strip's colour, and dragging the strip moves it: through the window system
// (QWindow::startSystemMove, which also works on Wayland), or by following the mouse where the
// window system cannot (an X server without a window manager). Escape still cancels, as in every
// QDialog.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace velmora {

class TitleStripMover : public QObject {
    Q_OBJECT
public:
    // Makes window frameless and outlined, and lets strip move it. Call before the window is
    // first shown. The mover belongs to the window.
    static TitleStripMover* Attach(QWidget& window, QWidget& strip);

    // The outline and strip colour.
    static const QColor& StripColor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TitleStripMover(QWidget& window, QWidget& strip);
    bool StripEvent(QEvent* event);
    void PaintOutline();

    QPointer<QWidget> window_;
    QPointer<QWidget> strip_;
    // While the mouse moves the window itself: the press point in window coordinates.
    bool dragging_ = false;
    QPoint grabOffset_;
};

} // namespace velmora
