/*
 * Turns registry answers into agent facts. DetectMailAgents counts a key as installed whenever it
 * opens, whatever its value. PrimaryMailAgent matches the "mailto" command case-insensitively by
 * upper-casing it first.
 */
#include "mail/agents/MailAgentDetection.h"

#include "mail/agents/MailAgentPlatform.h"

namespace velmora {

InstalledMailAgents DetectMailAgents(const MailAgentPlatform& platform)
{
    InstalledMailAgents agents;
    // has_value() counts a key with an empty default value as installed.
    agents.msOutlook = platform.ReadKeyDefault(RegistryRoot::LocalMachine, MailAgentRegistry::MsOutlookKey).has_value();
    agents.outlookExpress =
        platform.ReadKeyDefault(RegistryRoot::LocalMachine, MailAgentRegistry::OutlookExpressKey).has_value();
    return agents;
}

MailAgent PrimaryMailAgent(const MailAgentPlatform& platform)
{
    const std::optional<QString> command = platform.ReadKeyDefault(RegistryRoot::ClassesRoot, MailAgentRegistry::MailtoKey);
    if (!command)
        return MailAgent::None;
    const QString upper = command->toUpper();
    // Tested first, so a command naming both executables counts as MsOutlook.
    if (upper.contains(QLatin1String("OUTLOOK.EXE")))
        return MailAgent::MsOutlook;
    if (upper.contains(QLatin1String("MSIMN.EXE")))
        return MailAgent::OutlookExpress;
    return MailAgent::None;
}

} // namespace velmora
