// The main window's actions: one QAction per command of the registry, named after it, and the
// menu items that run them under captions of their own.
#include "shell/window/TfrmMain.h"

#include "shell/widgets/TLink.h"

#include <QAction>
#include <QMenu>

namespace velmora {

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
    if (QAction* action = actions_.value(command)) {
        item->setEnabled(action->isEnabled());
        item->setIcon(action->icon());
    }
    menuItems_.insert(command, item);
    connect(item, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return item;
}

} // namespace velmora
