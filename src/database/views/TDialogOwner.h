#pragma once
// Puts a dialog over the modal window in use (the message editor) for one showing, so opening it
// does not bring the main window up over that window and hide it; afterwards the dialog has its
// own owner back. Used around exec().

#include <QApplication>
#include <QDialog>

namespace velmora {

class TDialogOwner {
public:
    explicit TDialogOwner(QDialog& dialog) : dialog_(dialog), owner_(dialog.parentWidget())
    {
        QWidget* top = QApplication::activeModalWidget();
        if (top && top != &dialog && top != owner_)
            dialog.setParent(top, dialog.windowFlags());
    }
    ~TDialogOwner()
    {
        if (dialog_.parentWidget() != owner_)
            dialog_.setParent(owner_, dialog_.windowFlags());
    }
    TDialogOwner(const TDialogOwner&) = delete;
    TDialogOwner& operator=(const TDialogOwner&) = delete;

private:
    QDialog& dialog_;
    QWidget* owner_;
};

} // namespace velmora
