#pragma once
// The mail agent platform on Linux: there is no system registry and neither agent exists, so no
// key opens, no agent is installed and none is registered for "mailto".

#include "mail/MailAgentPlatform.h"

namespace velmora {

class LinuxMailAgentPlatform : public MailAgentPlatform {
public:
    [[nodiscard]] std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const override;
};

} // namespace velmora
