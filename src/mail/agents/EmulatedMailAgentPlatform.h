#pragma once
// A mail agent platform held in memory: a registry table whose keys and values the tests decide, an
// emulated MS Outlook and an emulated Simple MAPI library (Outlook Express). SetInstalled installs or
// removes an agent as a whole; the registry and the emulations can also be changed one by one.

#include "mail/agents/EmulatedOutlook.h"
#include "mail/agents/EmulatedSimpleMapi.h"
#include "mail/agents/MailAgent.h"
#include "mail/agents/MailAgentPlatform.h"

#include <QHash>
#include <QPair>

namespace velmora {

class EmulatedMailAgentPlatform : public MailAgentPlatform {
public:
    [[nodiscard]] std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const override;
    [[nodiscard]] std::optional<QString> ReadKeyValue(RegistryRoot root, const QString& key,
                                                      const QString& name) const override;
    [[nodiscard]] std::unique_ptr<OutlookApplication> CreateOutlookApplication() const override;
    [[nodiscard]] SimpleMapi* LoadSimpleMapi() const override;

    // Makes a key present with this default value.
    void SetKey(RegistryRoot root, const QString& key, const QString& defaultValue = {});
    // Makes a key absent, with its values.
    void RemoveKey(RegistryRoot root, const QString& key);
    // Makes a key present and gives it a named value.
    void SetValue(RegistryRoot root, const QString& key, const QString& name, const QString& value);
    // Installs or removes an agent: its client key (LocalMachine) and, for MS Outlook, its
    // automation object; for Outlook Express, the MAPI switch and the Simple MAPI library.
    void SetInstalled(MailAgent agent, bool installed);
    // Sets the "mailto" command; std::nullopt removes the key.
    void SetMailtoCommand(const std::optional<QString>& command);
    // Whether the Simple MAPI library can be loaded (independent of the registry switch).
    void SetMapiLibraryPresent(bool present) { mapiLibraryPresent_ = present; }

    [[nodiscard]] EmulatedOutlook& Outlook() { return outlook_; }
    [[nodiscard]] EmulatedSimpleMapi& Mapi() { return mapi_; }

private:
    QHash<QPair<int, QString>, QString> keys_;
    QHash<QPair<int, QString>, QHash<QString, QString>> values_;
    mutable EmulatedOutlook outlook_;
    mutable EmulatedSimpleMapi mapi_;
    bool mapiLibraryPresent_ = false;
};

} // namespace velmora
