#pragma once
// What the mail agent logic needs of the platform. Detection reads the system registry through
// it; the agent operations (receive, delete, send) are added here as they are built. The keys read
// are data (MailAgentRegistry), so an emulated platform can answer for any of them.

#include <QLatin1String>
#include <QString>

#include <optional>

namespace velmora {

// The registry roots the agent logic reads.
enum class RegistryRoot { LocalMachine, ClassesRoot };

namespace MailAgentRegistry {
// Under LocalMachine: present when MS Outlook is installed.
inline constexpr QLatin1String MsOutlookKey{"\\Software\\Clients\\Mail\\Microsoft Outlook\\shell\\open\\command"};
// Under LocalMachine: present when Outlook Express is installed.
inline constexpr QLatin1String OutlookExpressKey{"\\Software\\Clients\\Mail\\Outlook Express\\shell\\open\\command"};
// Under ClassesRoot: its default value is the command that handles "mailto" links.
inline constexpr QLatin1String MailtoKey{"\\mailto\\shell\\open\\command"};
} // namespace MailAgentRegistry

class MailAgentPlatform {
public:
    virtual ~MailAgentPlatform() = default;
    // Opens the key read-only and gives its default value (empty when it has none); nothing when
    // the key cannot be opened.
    [[nodiscard]] virtual std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const = 0;
};

} // namespace velmora
