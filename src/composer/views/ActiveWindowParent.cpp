/*
 * Reparents a dialog for the lifetime of the guard object and restores the first owner in the
 * destructor.
 */
#include "composer/views/ActiveWindowParent.h"

#include <QApplication>
#include <QDialog>

namespace velmora {

QWidget* ActiveWindowParent::Over(QWidget* owner, const QWidget* except)
{
    QWidget* top = QApplication::activeModalWidget();
    // except keeps a dialog that is already the active modal widget from being made its own
    // parent.
    return top && top != except ? top : owner;
}

ActiveWindowParent::ActiveWindowParent(QDialog& dialog) : dialog_(dialog), owner_(dialog.parentWidget())
{
    QWidget* over = Over(owner_, &dialog_);
    if (over && over != owner_)
        dialog_.setParent(over, dialog_.windowFlags());
}

ActiveWindowParent::~ActiveWindowParent()
{
    if (dialog_.parentWidget() != owner_)
        dialog_.setParent(owner_, dialog_.windowFlags());
}

} // namespace velmora
