#pragma once
// While it lives, a dialog belongs to the modal window the user is working in (an editor opened
// over the main window) instead of to the window that made it; afterwards it goes back. Without
// it, a dialog owned by the main window brings the main window up over the editor it was opened
// from, and the editor disappears behind it while the dialog is open.

#include <QPointer>

class QDialog;
class QWidget;

namespace velmora {

class ActiveWindowParent {
public:
    explicit ActiveWindowParent(QDialog& dialog);
    ~ActiveWindowParent();
    ActiveWindowParent(const ActiveWindowParent&) = delete;
    ActiveWindowParent& operator=(const ActiveWindowParent&) = delete;

    // The window a new dialog should open over: the top modal window, or owner when none is open.
    [[nodiscard]] static QWidget* Over(QWidget* owner, const QWidget* except = nullptr);

private:
    QDialog& dialog_;
    QPointer<QWidget> owner_;
};

} // namespace velmora
