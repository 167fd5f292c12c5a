// Detection of the local mail agents: installed agents from the client keys, the "mailto" agent
// from its command, and the Linux platform that has neither.
#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "mail/agents/MailAgentDetection.h"
#include "profiles/servers/ServerSettingsTexts.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// command is nullopt when there is no mailto key at all, and an empty QString when the key holds
// an empty value; both must give MailAgent::None.
struct MailtoCase {
    const char* label;
    std::optional<QString> command;
    MailAgent expected;
};

class PrimaryAgentTest : public ::testing::TestWithParam<MailtoCase> {};

TEST_P(PrimaryAgentTest, MailtoCommandNamesTheAgent)
{
    // Both agents are reported installed, so the result depends on the mailto command alone.
    EmulatedMailAgentPlatform platform;
    // The client keys do not decide the primary agent.
    platform.SetInstalled(MailAgent::MsOutlook, true);
    platform.SetInstalled(MailAgent::OutlookExpress, true);
    platform.SetMailtoCommand(GetParam().command);
    EXPECT_EQ(PrimaryMailAgent(platform), GetParam().expected);
}

// Matching goes by the program names outlook.exe and msimn.exe in any letter case. A command
// naming both counts as Outlook, and a bare "outlook" without ".exe" matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Commands, PrimaryAgentTest,
    ::testing::Values(
        MailtoCase{"NoKey", std::nullopt, MailAgent::None},
        MailtoCase{"EmptyValue", QString(), MailAgent::None},
        MailtoCase{"Outlook", QStringLiteral(R"("C:\PROGRA~1\MICROS~1\Office\OUTLOOK.EXE" -c IPM.Note /m "%1")"),
                   MailAgent::MsOutlook},
        MailtoCase{"ExpressLowerCase", QStringLiteral(R"("c:\program files\outlook express\msimn.exe" /mailurl:%1)"),
                   MailAgent::OutlookExpress},
        MailtoCase{"BothNamedCountsAsOutlook", QStringLiteral(R"(msimn.exe /x outlook.exe)"), MailAgent::MsOutlook},
        MailtoCase{"OtherProgram", QStringLiteral(R"("C:\Program Files\Mozilla Thunderbird\thunderbird.exe" -compose "%1")"),
                   MailAgent::None},
        MailtoCase{"NameWithoutExtension", QStringLiteral("outlook /c"), MailAgent::None}),
    [](const auto& info) { return std::string(info.param.label); });

// Which of the two client keys exists under LocalMachine for one case.
struct InstalledCase {
    const char* label;
    bool outlookKey;
    bool expressKey;
};

class InstalledAgentsTest : public ::testing::TestWithParam<InstalledCase> {};

// Each case also sets a decoy key under ClassesRoot, using the path of the agent the case does not
// install under LocalMachine.
TEST_P(InstalledAgentsTest, EachClientKeyMakesItsAgentInstalled)
{
    EmulatedMailAgentPlatform platform;
    const InstalledCase& c = GetParam();
    if (c.outlookKey)
        platform.SetKey(RegistryRoot::LocalMachine, MailAgentRegistry::MsOutlookKey);
    if (c.expressKey)
        platform.SetKey(RegistryRoot::LocalMachine, MailAgentRegistry::OutlookExpressKey);
    // A key of the same path under the other root does not count.
    platform.SetKey(RegistryRoot::ClassesRoot, c.outlookKey ? MailAgentRegistry::OutlookExpressKey
                                                            : MailAgentRegistry::MsOutlookKey);
    // The expected struct lists Outlook first, then Express. The "Outlook" case sets the Outlook
    // key under LocalMachine and the Express path under ClassesRoot, and expects {true, false}.
    EXPECT_EQ(DetectMailAgents(platform), (InstalledMailAgents{c.outlookKey, c.expressKey}));
}

INSTANTIATE_TEST_SUITE_P(Keys, InstalledAgentsTest,
                         ::testing::Values(InstalledCase{"Neither", false, false}, InstalledCase{"Outlook", true, false},
                                           InstalledCase{"Express", false, true}, InstalledCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Detection reads the platform's state at the time of the call, so a later SetInstalled(false)
// wins over the earlier true.
TEST(MailAgentDetection, RemovingAnAgentsKeyUninstallsIt)
{
    EmulatedMailAgentPlatform platform;
    platform.SetInstalled(MailAgent::MsOutlook, true);
    platform.SetInstalled(MailAgent::OutlookExpress, true);
    platform.SetInstalled(MailAgent::MsOutlook, false);
    EXPECT_EQ(DetectMailAgents(platform), (InstalledMailAgents{false, true}));
}

// The Linux platform returns no value for any registry key read. It therefore reports no installed
// agent, and the label falls back to "Undefined mail agent".
TEST(MailAgentDetection, LinuxPlatformFindsNoAgentAndNoPrimaryAgent)
{
    const LinuxMailAgentPlatform platform;
    EXPECT_EQ(DetectMailAgents(platform), InstalledMailAgents{});
    EXPECT_EQ(PrimaryMailAgent(platform), MailAgent::None);
    for (const QLatin1String key : {MailAgentRegistry::MsOutlookKey, MailAgentRegistry::OutlookExpressKey})
        EXPECT_FALSE(platform.ReadKeyDefault(RegistryRoot::LocalMachine, key).has_value());
    EXPECT_EQ(ServerSettingsText::PrimaryAgentLabel(PrimaryMailAgent(platform)),
              QStringLiteral("The primary mail agent on this computer : Undefined mail agent"));
}

// Each of the three MailAgent values has its own label text after the shared prefix.
TEST(MailAgentDetection, LabelNamesEachPrimaryAgent)
{
    const std::pair<MailAgent, const char*> cases[] = {
        {MailAgent::None, "The primary mail agent on this computer : Undefined mail agent"},
        {MailAgent::OutlookExpress, "The primary mail agent on this computer : Outlook Express"},
        {MailAgent::MsOutlook, "The primary mail agent on this computer : MS Outlook"},
    };
    for (const auto& [agent, text] : cases)
        EXPECT_EQ(ServerSettingsText::PrimaryAgentLabel(agent), QString::fromLatin1(text));
}

} // namespace
} // namespace velmora
