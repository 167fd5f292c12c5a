/*
 * Keeps the registry in memory as a hash from root and lower-cased key to default value, so key
 * case never matters. ReadKeyDefault returns nothing for an absent key and the stored text,
 * possibly empty, for a present one. SetInstalled and SetMailtoCommand turn agent-level choices
 * into the presence or absence of the MailAgentRegistry keys.
 */
#include "mail/EmulatedMailAgentPlatform.h"

namespace velmora {

namespace {

QPair<int, QString> KeyOf(RegistryRoot root, const QString& key)
{
    // Registry key names are matched without regard to case.
    return {static_cast<int>(root), key.toLower()};
}

} // namespace

std::optional<QString> EmulatedMailAgentPlatform::ReadKeyDefault(RegistryRoot root, const QString& key) const
{
    const auto it = keys_.constFind(KeyOf(root, key));
    if (it == keys_.constEnd())
        return std::nullopt;
    return it.value();
}

void EmulatedMailAgentPlatform::SetKey(RegistryRoot root, const QString& key, const QString& defaultValue)
{
    // Inserting replaces the default value of a key that is already present.
    keys_.insert(KeyOf(root, key), defaultValue);
}

void EmulatedMailAgentPlatform::RemoveKey(RegistryRoot root, const QString& key)
{
    keys_.remove(KeyOf(root, key));
}

void EmulatedMailAgentPlatform::SetInstalled(MailAgent agent, bool installed)
{
    // None has no client key, so nothing changes.
    if (agent == MailAgent::None)
        return;
    const QString key = agent == MailAgent::MsOutlook ? QString(MailAgentRegistry::MsOutlookKey)
                                                      : QString(MailAgentRegistry::OutlookExpressKey);
    if (installed)
        SetKey(RegistryRoot::LocalMachine, key);
    else
        RemoveKey(RegistryRoot::LocalMachine, key);
}

void EmulatedMailAgentPlatform::SetMailtoCommand(const std::optional<QString>& command)
{
    if (command)
        SetKey(RegistryRoot::ClassesRoot, MailAgentRegistry::MailtoKey, *command);
    else
        RemoveKey(RegistryRoot::ClassesRoot, MailAgentRegistry::MailtoKey);
}

} // namespace velmora
