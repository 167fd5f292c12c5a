// A mail run owns the main window. From the moment a receive, a send, a bulk message or a
// deletion at the source takes the run slot until it frees it, nothing else of the window runs:
// every action (and so every menu item, context-menu item and link) shows disabled, the menu bar
// and the work area with its lists take no input, the window's shortcuts are off, and the user's
// keys and clicks aimed at the window or its pop-up menus are swallowed. The progress window and
// the message boxes are windows of their own and stay usable. At the end every action gets its
// own state back.
#include "shell/window/TfrmMain.h"

#include "mail/transport/MailRunState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace velmora {

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The widget an object belongs to: itself, or its nearest widget ancestor.
const QWidget* HostWidget(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<const QWidget*>(object);
    }
    return nullptr;
}

} // namespace

void TfrmMain::WatchMailRuns()
{
    MailRunState& run = MailRunState::Instance();
    connect(&run, &MailRunState::started, this, &TfrmMain::HoldForMailRun);
    connect(&run, &MailRunState::ended, this, &TfrmMain::ReleaseAfterMailRun);
    if (run.IsActive())
        HoldForMailRun();
}

bool TfrmMain::OwnedByWindow(const QObject* object) const
{
    const QWidget* host = HostWidget(object);
    if (!host)
        return false;
    const QWidget* top = host->window();
    if (top == this)
        return true;
    // Pop-up menus (the menu bar's and the context menus) are windows of their own, owned by this one.
    if (!qobject_cast<const QMenu*>(top))
        return false;
    for (const QWidget* owner = top->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == this)
            return true;
    }
    return false;
}

void TfrmMain::HoldForMailRun()
{
    if (runActive_)
        return;
    runActive_ = true;
    QWidget* focused = QApplication::focusWidget();
    focusBeforeRun_ = focused && OwnedByWindow(focused) ? focused : nullptr;
    heldActions_.clear();
    heldShortcuts_.clear();
    for (QAction* action : findChildren<QAction*>()) {
        // Command actions and their menu items follow the registry (MirrorCommand).
        if (actions_.contains(action->objectName()) || action->property("velmoraCommand").isValid()
            || !OwnedByWindow(action))
            continue;
        heldActions_.append({action, action->isEnabled()});
        action->setEnabled(false);
    }
    for (QShortcut* shortcut : findChildren<QShortcut*>()) {
        if (!OwnedByWindow(shortcut))
            continue;
        heldShortcuts_.append({shortcut, shortcut->isEnabled()});
        shortcut->setEnabled(false);
    }
    for (const QString& name : commands_.Names())
        MirrorCommand(name);
    menuBar()->setEnabled(false);
    centralWidget()->setEnabled(false);
    qApp->installEventFilter(this);
}

void TfrmMain::ReleaseAfterMailRun()
{
    if (!runActive_)
        return;
    runActive_ = false;
    qApp->removeEventFilter(this);
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    for (const auto& [action, enabled] : std::as_const(heldActions_)) {
        if (action)
            action->setEnabled(enabled);
    }
    for (const auto& [shortcut, enabled] : std::as_const(heldShortcuts_)) {
        if (shortcut)
            shortcut->setEnabled(enabled);
    }
    heldActions_.clear();
    heldShortcuts_.clear();
    for (const QString& name : commands_.Names())
        MirrorCommand(name);
    if (focusBeforeRun_ && focusBeforeRun_->isEnabled() && focusBeforeRun_->isVisible())
        focusBeforeRun_->setFocus(Qt::OtherFocusReason);
    focusBeforeRun_ = nullptr;
    // A run started other than through RunCommand has no command end to wait for.
    QTimer::singleShot(0, this, &TfrmMain::CloseIfRunOver);
}

void TfrmMain::CloseIfRunOver()
{
    if (closeAfterRun_ && !MailRunState::Instance().IsActive() && commandDepth_ == 0)
        close();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (runActive_ && IsUserInput(event->type()) && OwnedByWindow(watched)) {
        // An accepted override keeps any shortcut from firing; the key press that follows is
        // swallowed here too.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmora
