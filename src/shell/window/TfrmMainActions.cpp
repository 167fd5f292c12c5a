// The main window's actions: one QAction per command of the registry, named after it, and the
// menu items that run them under captions of their own.
#include "shell/window/TfrmMain.h"

#include "shell/widgets/TLink.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>

namespace velmora {

namespace {

// The keys of the everyday commands. Two commands share a key only when they belong to different
// modes: only the menu of the current mode shows, and a hidden or disabled item never takes a key.
const QHash<QString, QKeySequence>& CommandKeys()
{
    static const QHash<QString, QKeySequence> keys{
        {QStringLiteral("actSubmMain02"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("actSubmMain03"), QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {QStringLiteral("actDBmain02"), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {QStringLiteral("actSubmList_Select"), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {QStringLiteral("actDBselect01"), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {QStringLiteral("actSubmList05"), QKeySequence(Qt::Key_Delete)},
        {QStringLiteral("actSubmRev02"), QKeySequence(Qt::ALT | Qt::Key_Right)},
        {QStringLiteral("actSubmRev03"), QKeySequence(Qt::ALT | Qt::Key_Left)},
        {QStringLiteral("actSubmList03"), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {QStringLiteral("actMainExit"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    return keys;
}

} // namespace

QKeySequence TfrmMain::CommandKey(const QString& name)
{
    return CommandKeys().value(name);
}

void TfrmMain::ConnectCommandKey(const QString& name)
{
    // The command's own action carries its key (links and tooltips show it); it takes the key itself
    // only when no item of the menu bar does, or the two would make the key ambiguous (items of
    // context menus show the key but take it only while their menu is open).
    const QKeySequence key = CommandKey(name);
    QAction* action = actions_.value(name);
    if (key.isEmpty() || !action)
        return;
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    if (menusCreated_ && !menuBarCommands_.contains(name) && !this->actions().contains(action))
        addAction(action);
}

void TfrmMain::CreateActions()
{
    for (const QString& name : commands_.Names())
        MirrorCommand(name);
    // Commands added later (by the parts that plug into the window) get their action then.
    connect(&commands_, &CommandRegistry::commandChanged, this, &TfrmMain::MirrorCommand);
}

QAction* TfrmMain::CommandAction(const QString& name)
{
    if (QAction* existing = actions_.value(name))
        return existing;
    auto* action = new QAction(this);
    action->setObjectName(name);
    actions_.insert(name, action);
    connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
    return action;
}

void TfrmMain::MirrorCommand(const QString& name)
{
    const CommandInfo* info = commands_.Find(name);
    if (!info)
        return;
    QAction* action = CommandAction(name);
    ConnectCommandKey(name);
    action->setText(info->caption);
    action->setToolTip(info->hint.isEmpty() ? TLink::CaptionText(info->caption) : info->hint);
    action->setStatusTip(info->hint);
    // During a mail run every command shows disabled; its own state comes back at the end.
    const bool enabled = info->enabled && !runActive_;
    action->setEnabled(enabled);
    TImageList::SetActionImageIndex(action, info->imageIndex);
    action->setIcon(pictures_.Icon(info->imageIndex));
    const auto items = menuItems_.values(name);
    for (QAction* item : items) {
        item->setEnabled(enabled);
        item->setIcon(action->icon());
    }
}

QAction* TfrmMain::AddMenuItem(QMenu* menu, const QString& caption, const QString& command)
{
    if (caption == QLatin1String("-"))
        return menu->addSeparator();
    auto* item = menu->addAction(caption);
    item->setProperty("velmoraCommand", command);
    item->setShortcut(CommandKey(command));
    item->setShortcutContext(Qt::WindowShortcut);
    if (QAction* action = actions_.value(command)) {
        item->setEnabled(action->isEnabled());
        item->setIcon(action->icon());
    }
    menuItems_.insert(command, item);
    connect(item, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return item;
}

} // namespace velmora
