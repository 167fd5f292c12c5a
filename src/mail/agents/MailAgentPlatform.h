#pragma once
// What the mail agent logic needs of the platform: the system registry (detection, and the switch
// that allows Simple MAPI), MS Outlook's automation object and the Simple MAPI library. The keys read
// are data (MailAgentRegistry), so an emulated platform can answer for any of them.

#include <QLatin1String>
#include <QString>

#include <memory>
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
// Under LocalMachine: its value MapiValue must be "1" before the Simple MAPI library is used.
inline constexpr QLatin1String MessagingSubsystemKey{"SOFTWARE\\Microsoft\\Windows Messaging Subsystem"};
inline constexpr QLatin1String MapiValue{"MAPI"};
} // namespace MailAgentRegistry

class OutlookApplication;
class SimpleMapi;

class MailAgentPlatform {
public:
    virtual ~MailAgentPlatform() = default;
    // Opens the key read-only and gives its default value (empty when it has none); nothing when
    // the key cannot be opened.
    [[nodiscard]] virtual std::optional<QString> ReadKeyDefault(RegistryRoot root, const QString& key) const = 0;
    // Opens the key read-only and gives its named value; nothing when the key cannot be opened or
    // has no such value.
    [[nodiscard]] virtual std::optional<QString> ReadKeyValue(RegistryRoot root, const QString& key,
                                                              const QString& name) const = 0;
    // Creates the automation object "Outlook.Application"; nullptr when it cannot be created.
    [[nodiscard]] virtual std::unique_ptr<OutlookApplication> CreateOutlookApplication() const = 0;
    // The loaded Simple MAPI library ("MAPI32.DLL"), owned by the platform; nullptr when it is missing.
    // Callers check the MAPI switch in the registry first (see SimpleMapiFor).
    [[nodiscard]] virtual SimpleMapi* LoadSimpleMapi() const = 0;
};

} // namespace velmora
