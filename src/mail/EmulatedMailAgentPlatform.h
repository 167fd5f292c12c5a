#pragma once
// A mail agent platform whose registry is a table held in memory: tests (and a demonstration
// set-up) decide which keys exist and what their default values are.

#include "mail/MailAgent.h"
#include "mail/MailAgentPlatform.h"

#include <QHash>
#include <QPair>

namespace velmora {

class EmulatedMailAgentPlatform : public MailAgentPlatform {
public:
    [[nodiscard]] std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const override;

    // Makes a key present with this default value.
    void SetKey(RegistryRoot root, const QString& key, const QString& defaultValue = {});
    // Makes a key absent.
    void RemoveKey(RegistryRoot root, const QString& key);
    // Adds or removes the client key of an agent (LocalMachine).
    void SetInstalled(MailAgent agent, bool installed);
    // Sets the "mailto" command; std::nullopt removes the key.
    void SetMailtoCommand(const std::optional<QString>& command);

private:
    QHash<QPair<int, QString>, QString> keys_;
};

} // namespace velmora
