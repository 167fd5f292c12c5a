/*
 * Answers every platform hook with absence: both registry reads give nothing, and there is no
 * automation object and no Simple MAPI library.
 */
#include "mail/agents/LinuxMailAgentPlatform.h"

#include "mail/agents/OutlookAutomation.h"

namespace velmora {

std::optional<QString> LinuxMailAgentPlatform::ReadKeyDefault(RegistryRoot, const QString&) const
{
    return std::nullopt;
}

std::optional<QString> LinuxMailAgentPlatform::ReadKeyValue(RegistryRoot, const QString&, const QString&) const
{
    return std::nullopt;
}

std::unique_ptr<OutlookApplication> LinuxMailAgentPlatform::CreateOutlookApplication() const
{
    return nullptr;
}

SimpleMapi* LinuxMailAgentPlatform::LoadSimpleMapi() const
{
    return nullptr;
}

} // namespace velmora
