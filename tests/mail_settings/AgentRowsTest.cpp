// The list checks (actCheckPOP3List / actCheckSMTPList): agent rows follow the agents installed,
// MS Outlook first, then Outlook Express, then the servers in their order.
#include "ServerSettingsFixture.h"

namespace velmora::test {
namespace {

// One stored list and the installed agents the emulated platform reports; each row text is split
// by Lines into id, name and default.
struct AgentRowsCase {
    const char* label;
    bool outlook;
    bool express;
    QStringList stored;   // "id/name/default" per row
    QStringList expected; // likewise, after the check
};

class AgentRowsTest : public ServerSettingsFixture, public ::testing::WithParamInterface<AgentRowsCase> {
protected:
    // Applies the case's two installed flags to the fixture's platform; each test calls it before
    // running a check command, which reads them.
    void Install()
    {
        agents.SetInstalled(MailAgent::MsOutlook, GetParam().outlook);
        agents.SetInstalled(MailAgent::OutlookExpress, GetParam().express);
    }
    // Splits each "id/name/default" row at '/' and builds the line with lineOf (Pop3Line or
    // SmtpLine). Every row must yield three parts; "undefined//no" gives an empty name.
    template <class LineOf>
    static LineList Lines(const QStringList& rows, LineOf lineOf)
    {
        LineList lines;
        for (const QString& row : rows) {
            const QStringList p = row.split(u'/');
            lines.append(lineOf(p[0], p[1], p[2]));
        }
        return lines;
    }
};

// The same cases run against the incoming list here and the outgoing list below, so both checks
// must keep the same rules.
TEST_P(AgentRowsTest, IncomingCheck)
{
    Install();
    session.IncomingList = Lines(GetParam().stored, &Pop3Line);
    ASSERT_TRUE(commands.Run(QStringLiteral("actCheckPOP3List")));
    EXPECT_EQ(Summary<RPOP3Host>(session.IncomingList), GetParam().expected);
}

TEST_P(AgentRowsTest, OutgoingCheck)
{
    Install();
    session.OutgoingList = Lines(GetParam().stored, &SmtpLine);
    ASSERT_TRUE(commands.Run(QStringLiteral("actCheckSMTPList")));
    EXPECT_EQ(Summary<RSMTPHost>(session.OutgoingList), GetParam().expected);
}

// The rows a check adds for a newly installed agent, with default "0".
const QString Ol = QStringLiteral("msoutlook/MS Outlook/0");
const QString Oe = QStringLiteral("msexpress/Outlook Express/0");

// Rows of agents not installed are dropped even when marked default. Stored agent rows keep their
// own names and defaults but move ahead of the servers, Outlook first. Only the first row of each
// agent id survives ("One" and "First"). Rows with id "undefined" are removed. "MSOutlook" differs
// in case from "msoutlook", so it stays as a server row even with no agent installed.
INSTANTIATE_TEST_SUITE_P(
    Rules, AgentRowsTest,
    ::testing::Values(
        AgentRowsCase{"NewProfileBothInstalled", true, true, {}, {Ol, Oe}},
        AgentRowsCase{"NeitherInstalledDropsAgentRows", false, false,
                      {"msoutlook/MS Outlook/yes", "s1/Mail/no", "msexpress/Outlook Express/no"}, {"s1/Mail/no"}},
        AgentRowsCase{"StoredRowsKeptAndOrdered", true, true,
                      {"s1/Mail/no", "msexpress/My Express/yes", "s2/Backup/no", "msoutlook/My Outlook/no"},
                      {"msoutlook/My Outlook/no", "msexpress/My Express/yes", "s1/Mail/no", "s2/Backup/no"}},
        AgentRowsCase{"RemovedAgentLosesRowAndDefault", false, true,
                      {"msoutlook/MS Outlook/yes", "msexpress/Outlook Express/no", "s1/Mail/no"},
                      {"msexpress/Outlook Express/no", "s1/Mail/no"}},
        AgentRowsCase{"NewlyInstalledAgentAdded", true, true, {"msoutlook/MS Outlook/yes", "s1/Mail/no"},
                      {"msoutlook/MS Outlook/yes", Oe, "s1/Mail/no"}},
        AgentRowsCase{"UndefinedRowsDropped", true, false, {"undefined/Old agent/yes", "s1/Mail/no", "undefined//no"},
                      {Ol, "s1/Mail/no"}},
        AgentRowsCase{"SecondRowOfAnAgentDropped", true, true,
                      {"msexpress/First/no", "msoutlook/One/no", "msexpress/Second/yes", "msoutlook/Two/yes"},
                      {"msoutlook/One/no", "msexpress/First/no"}},
        AgentRowsCase{"AgentIdsMatchExactly", false, false, {"MSOutlook/Server named like it/no"},
                      {"MSOutlook/Server named like it/no"}}),
    [](const auto& info) { return std::string(info.param.label); });

// With no stored rows, one installed agent yields one new row per list, carrying port 110 or 25,
// default "0" and, for SMTP, the mail agent "Velmora".
TEST_F(ServerSettingsFixture, NewAgentRowsCarryTheKindsDefaults)
{
    agents.SetInstalled(MailAgent::MsOutlook, true);
    ASSERT_TRUE(commands.Run(QStringLiteral("actCheckPOP3List")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actCheckSMTPList")));
    ASSERT_EQ(session.IncomingList.size(), 1);
    ASSERT_EQ(session.OutgoingList.size(), 1);
    const RPOP3Host pop3 = DecodeRecord<RPOP3Host>(session.IncomingList[0]);
    EXPECT_EQ(pop3.Port, 110);
    EXPECT_EQ(pop3.Default, QStringLiteral("0"));
    const RSMTPHost smtp = DecodeRecord<RSMTPHost>(session.OutgoingList[0]);
    EXPECT_EQ(smtp.Port, 25);
    EXPECT_EQ(smtp.MailAgent, QStringLiteral("Velmora"));
    EXPECT_EQ(smtp.Default, QStringLiteral("0"));
}

// An agent row with unusual values (port 0, default "yes") is not re-encoded by the check. It is
// also moved ahead of the server row, so it is found at index 0.
TEST_F(ServerSettingsFixture, StoredAgentRowIsKeptByteForByte)
{
    agents.SetInstalled(MailAgent::OutlookExpress, true);
    RPOP3Host row = ClearRecord<RPOP3Host>();
    row.Id = QStringLiteral("msexpress");
    row.Name = QStringLiteral("Express at home");
    row.Port = 0;
    row.Default = QStringLiteral("yes");
    const QString line = EncodeRecord(row);
    session.IncomingList = {Pop3Line(QStringLiteral("s1"), QStringLiteral("Mail")), line};
    ASSERT_TRUE(commands.Run(QStringLiteral("actCheckPOP3List")));
    EXPECT_EQ(session.IncomingList.value(0), line);
}

} // namespace
} // namespace velmora::test
