#pragma once
// Detection of the local mail agents over the platform's registry.

#include "mail/agents/MailAgent.h"

namespace velmora {

class MailAgentPlatform;

// The installed agents: MS Outlook when its client key opens, Outlook Express likewise.
[[nodiscard]] InstalledMailAgents DetectMailAgents(const MailAgentPlatform& platform);

// The agent registered for "mailto": the upper-cased command naming "OUTLOOK.EXE" is MS Outlook,
// else "MSIMN.EXE" is Outlook Express, else none (also when the key does not open).
[[nodiscard]] MailAgent PrimaryMailAgent(const MailAgentPlatform& platform);

} // namespace velmora
