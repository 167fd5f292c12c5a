/*
 * Answers registry reads from two tables keyed by root and lower-cased key name: keys_ holds each
 * present key with its default value, and values_ holds its named values. A key counts as present
 * only through keys_, and the setters keep both tables in step. The Outlook and Simple MAPI
 * emulations are handed out as members, with the library gated by mapiLibraryPresent_.
 */
#include "mail/agents/EmulatedMailAgentPlatform.h"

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

std::optional<QString> EmulatedMailAgentPlatform::ReadKeyValue(RegistryRoot root, const QString& key,
                                                              const QString& name) const
{
    const auto k = KeyOf(root, key);
    if (!keys_.contains(k))
        return std::nullopt;
    // values_.value gives an empty table for a key that exists without named values, so such a key
    // still answers std::nullopt below.
    const QHash<QString, QString> named = values_.value(k);
    // Value names are matched without regard to case, like key names.
    const auto it = named.constFind(name.toLower());
    if (it == named.constEnd())
        return std::nullopt;
    return it.value();
}

std::unique_ptr<OutlookApplication> EmulatedMailAgentPlatform::CreateOutlookApplication() const
{
    return outlook_.CreateApplication();
}

SimpleMapi* EmulatedMailAgentPlatform::LoadSimpleMapi() const
{
    return mapiLibraryPresent_ ? &mapi_ : nullptr;
}

void EmulatedMailAgentPlatform::SetValue(RegistryRoot root, const QString& key, const QString& name, const QString& value)
{
    const auto k = KeyOf(root, key);
    // An existing key keeps its default value; a new one gets an empty default.
    if (!keys_.contains(k))
        keys_.insert(k, QString());
    values_[k].insert(name.toLower(), value);
}

void EmulatedMailAgentPlatform::SetKey(RegistryRoot root, const QString& key, const QString& defaultValue)
{
    // Overwrites the default but leaves the key's named values in place.
    keys_.insert(KeyOf(root, key), defaultValue);
}

void EmulatedMailAgentPlatform::RemoveKey(RegistryRoot root, const QString& key)
{
    keys_.remove(KeyOf(root, key));
    values_.remove(KeyOf(root, key));
}

void EmulatedMailAgentPlatform::SetInstalled(MailAgent agent, bool installed)
{
    // None has no key or emulation to change.
    if (agent == MailAgent::None)
        return;
    const QString key = agent == MailAgent::MsOutlook ? QString(MailAgentRegistry::MsOutlookKey)
                                                      : QString(MailAgentRegistry::OutlookExpressKey);
    if (installed)
        SetKey(RegistryRoot::LocalMachine, key);
    else
        RemoveKey(RegistryRoot::LocalMachine, key);
    if (agent == MailAgent::MsOutlook) {
        outlook_.applicationAvailable = installed;
    } else {
        // Removing Outlook Express drops the whole messaging key, so any other value set under it
        // goes too.
        if (installed)
            SetValue(RegistryRoot::LocalMachine, MailAgentRegistry::MessagingSubsystemKey, MailAgentRegistry::MapiValue,
                     QStringLiteral("1"));
        else
            RemoveKey(RegistryRoot::LocalMachine, MailAgentRegistry::MessagingSubsystemKey);
        // The library flag follows the install state here, but SetMapiLibraryPresent can change it
        // afterwards on its own.
        mapiLibraryPresent_ = installed;
    }
}

void EmulatedMailAgentPlatform::SetMailtoCommand(const std::optional<QString>& command)
{
    if (command)
        SetKey(RegistryRoot::ClassesRoot, MailAgentRegistry::MailtoKey, *command);
    else
        RemoveKey(RegistryRoot::ClassesRoot, MailAgentRegistry::MailtoKey);
}

} // namespace velmora
