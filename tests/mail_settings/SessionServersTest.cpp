// The server pages inside a profile editing session: the session runs the list checks by name
// when it opens, and completion writes the servers with their passwords protected.
#include "ServerSettingsFixture.h"

#include "profiles/ProfileSessionController.h"
#include "foundation/PasswordVault.h"

namespace velmora::test {
namespace {

class NamedGeneralPage : public GeneralSettingsView {
public:
    void SetGeneralValues(const GeneralPageValues& shown) override { values = shown; }
    [[nodiscard]] GeneralPageValues GeneralValues() const override { return values; }
    void FocusGeneralPage() override {}
    GeneralPageValues values;
};

class SessionServersTest : public ServerSettingsFixture {
protected:
    NamedGeneralPage page;
    ProfileSessionController profileSession{state, session, commands, {shell, messages, page}};
};

TEST_F(SessionServersTest, NewProfileWithBothAgentsStartsWithTheirRowsAndNoDefault)
{
    agents.SetInstalled(MailAgent::MsOutlook, true);
    agents.SetInstalled(MailAgent::OutlookExpress, true);
    profileSession.OpenNewProfile();
    const QStringList rows{QStringLiteral("msoutlook/MS Outlook/0"), QStringLiteral("msexpress/Outlook Express/0")};
    EXPECT_EQ(Summary<RPOP3Host>(session.IncomingList), rows);
    EXPECT_EQ(Summary<RSMTPHost>(session.OutgoingList), rows);
    EXPECT_EQ(session.IncomingIndex, -1);
    EXPECT_EQ(session.OutgoingIndex, -1);
}

TEST_F(SessionServersTest, CompletionWritesServersWithProtectedPasswords)
{
    profileSession.OpenNewProfile();
    page.values.name = QStringLiteral("Contact form");
    const auto fill = [](ServerDialogValues& v) {
        v.name = QStringLiteral("Main");
        v.host = QStringLiteral("mail.example.org");
        v.login = QStringLiteral("owner");
        v.password = QStringLiteral("pa55 word");
        v.isDefault = true;
    };
    incomingDialog.OkAfter(fill);
    outgoingDialog.OkAfter(fill);
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet01")));
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen()) << MessageTexts().join(u'\n').toStdString();

    const QString id = state.CurrentProfile.Id;
    const QList<RPOP3Host> pop3 = DecodeRecords<RPOP3Host>(LoadPop3List(id));
    const QList<RSMTPHost> smtp = DecodeRecords<RSMTPHost>(LoadSmtpList(id));
    ASSERT_EQ(pop3.size(), 1);
    ASSERT_EQ(smtp.size(), 1);
    for (const QString& stored : {pop3[0].Password, smtp[0].Password}) {
        EXPECT_TRUE(IsProtectedPassword(stored));
        EXPECT_EQ(UnprotectPassword(stored), QStringLiteral("pa55 word"));
    }
    EXPECT_FALSE(ReadWholeFile(ProfileFilePath(id, StoreFileName::Pop3)).contains(QStringLiteral("pa55")));
    EXPECT_EQ(pop3[0].Default, QStringLiteral("yes"));
    EXPECT_EQ(pop3[0].Security, QStringLiteral("starttls"));
    EXPECT_EQ(smtp[0].MailAgent, QStringLiteral("Velmora"));
}

} // namespace
} // namespace velmora::test
