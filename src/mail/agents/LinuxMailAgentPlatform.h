#pragma once
// The mail agent platform on Linux: there is no system registry and neither agent exists, so no
// key opens, no agent is installed or registered for "mailto", MS Outlook's automation object
// cannot be created and there is no Simple MAPI library. Every agent operation therefore gives
// false without touching anything.

#include "mail/agents/MailAgentPlatform.h"

namespace velmora {

class LinuxMailAgentPlatform : public MailAgentPlatform {
public:
    [[nodiscard]] std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const override;
    [[nodiscard]] std::optional<QString> ReadKeyValue(RegistryRoot root, const QString& key,
                                                      const QString& name) const override;
    [[nodiscard]] std::unique_ptr<OutlookApplication> CreateOutlookApplication() const override;
    [[nodiscard]] SimpleMapi* LoadSimpleMapi() const override;
};

} // namespace velmora
