/*
 * Stores commands in a QHash for lookup by name and a QStringList for their order, and signals
 * each visible change. Setters emit commandChanged only when something actually changed. The link
 * functions switch the enabled state and shift the picture index by DisabledPictureOffset
 * together.
 */
#include "shell/core/CommandRegistry.h"

#include "mail/transport/MailRunState.h"

namespace velmora {

void CommandRegistry::Add(const QString& name, const QString& caption, int imageIndex,
                          std::function<void()> handler)
{
    // Replacing a command keeps the name's first position in order_, so Names never holds
    // duplicates. The new entry resets the hint to empty and enabled to true.
    if (!commands_.contains(name))
        order_.append(name);
    commands_.insert(name, CommandInfo{caption, QString(), imageIndex, true, std::move(handler)});
    emit commandChanged(name);
}

bool CommandRegistry::SetHandler(const QString& name, std::function<void()> handler)
{
    CommandInfo* info = FindMutable(name);
    if (!info)
        return false;
    // No signal is sent, because the handler is not part of the mirrored state.
    info->handler = std::move(handler);
    return true;
}

const CommandInfo* CommandRegistry::Find(const QString& name) const
{
    const auto it = commands_.constFind(name);
    // The pointer points into the hash and lasts only until the next insertion into it.
    return it == commands_.constEnd() ? nullptr : &it.value();
}

CommandInfo* CommandRegistry::FindMutable(const QString& name)
{
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it.value();
}

bool CommandRegistry::Run(const QString& name)
{
    const CommandInfo* info = Find(name);
    if (!info || !info->enabled)
        return false;
    // A copy: the handler may replace itself or add commands while it runs.
    const std::function<void()> handler = info->handler;
    // A command with no handler still counts as run and returns true.
    if (handler)
        handler();
    return true;
}

bool CommandRegistry::RunByUser(const QString& name)
{
    if (MailRunState::Instance().IsActive())
        return false;
    return Run(name);
}

void CommandRegistry::SetEnabled(const QString& name, bool enabled)
{
    CommandInfo* info = FindMutable(name);
    // Unknown names and unchanged values return quietly, so the window is not told about
    // non-changes.
    if (!info || info->enabled == enabled)
        return;
    info->enabled = enabled;
    emit commandChanged(name);
}

void CommandRegistry::SetCaption(const QString& name, const QString& caption)
{
    CommandInfo* info = FindMutable(name);
    if (!info || info->caption == caption)
        return;
    info->caption = caption;
    emit commandChanged(name);
}

void CommandRegistry::SetHint(const QString& name, const QString& hint)
{
    CommandInfo* info = FindMutable(name);
    if (!info || info->hint == hint)
        return;
    info->hint = hint;
    emit commandChanged(name);
}

void CommandRegistry::SetImageIndex(const QString& name, int imageIndex)
{
    CommandInfo* info = FindMutable(name);
    if (!info || info->imageIndex == imageIndex)
        return;
    info->imageIndex = imageIndex;
    emit commandChanged(name);
}

void CommandRegistry::DisableLinks(const QStringList& names)
{
    for (const QString& name : names) {
        CommandInfo* info = FindMutable(name);
        if (!info)
            continue;
        // This emits even for a command that is already disabled. The upper bound stops a second
        // disable from adding twice: 7 becomes 507 and stays 507.
        info->enabled = false;
        // A command without a picture (-1) stays without one.
        if (info->imageIndex >= 0 && info->imageIndex < DisabledPictureOffset)
            info->imageIndex += DisabledPictureOffset;
        emit commandChanged(name);
    }
}

void CommandRegistry::EnableLinks(const QStringList& names)
{
    for (const QString& name : names) {
        CommandInfo* info = FindMutable(name);
        if (!info)
            continue;
        // Enabling turns 507 back into 7.
        info->enabled = true;
        // ">=": a picture at index 0, once disabled, sits at exactly 500 and must come back.
        if (info->imageIndex >= DisabledPictureOffset)
            info->imageIndex -= DisabledPictureOffset;
        emit commandChanged(name);
    }
}

} // namespace velmora
