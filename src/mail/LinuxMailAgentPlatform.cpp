/*
 * Every registry read fails, so each key counts as absent.
 */
#include "mail/LinuxMailAgentPlatform.h"

namespace velmora {

std::optional<QString> LinuxMailAgentPlatform::ReadKeyDefault(RegistryRoot, const QString&) const
{
    return std::nullopt;
}

} // namespace velmora
