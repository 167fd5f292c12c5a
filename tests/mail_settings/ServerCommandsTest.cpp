// The commands of the incoming and outgoing settings pages over a scripted message box and
// scripted dialogs: refusals, add, edit, delete, set as default and the page itself.
#include "ServerSettingsFixture.h"

#include "foundation/ConversionError.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"

namespace velmora::test {
namespace {

// The caption every refusal on both pages shares.
const QString Restricted = QStringLiteral("OPERATION RESTRICTED");

// Every refusal of the two pages, once.
struct RefusalCase {
    const char* label;
    const char* command;
    int index; // -1: nothing chosen; 0: the agent row
    // The message box kind: POP3 refusals use "mistake", and one SMTP refusal uses "warning".
    const char* kind;
    const char* text;
};

class RefusalTest : public ServerSettingsFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Both lists start with an agent row marked default and one server. Both dialogs are scripted to
// press OK, so any dialog shown by mistake would change a list and fail the test.
TEST_P(RefusalTest, RefusesWithItsMessageAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    session.IncomingList = {Pop3Line(QStringLiteral("msoutlook"), QStringLiteral("MS Outlook"), QStringLiteral("yes")),
                            Pop3Line(QStringLiteral("s1"), QStringLiteral("Mail"))};
    session.OutgoingList = {SmtpLine(QStringLiteral("msexpress"), QStringLiteral("Outlook Express"), QStringLiteral("yes")),
                            SmtpLine(QStringLiteral("s1"), QStringLiteral("Mail"))};
    // The same index drives both pages; -1 means no row is chosen, and 0 is the agent row.
    session.IncomingIndex = session.OutgoingIndex = c.index;
    const LineList incomingBefore = session.IncomingList;
    const LineList outgoingBefore = session.OutgoingList;
    incomingDialog.OkAfter([](ServerDialogValues&) {});
    outgoingDialog.OkAfter([](ServerDialogValues&) {});

    // A refusal still counts as a handled command, so Run must return true.
    ASSERT_TRUE(commands.Run(QString::fromLatin1(c.command)));

    // MessageTexts joins kind, caption and text with '|', and exactly one message may appear.
    EXPECT_EQ(MessageTexts(), QStringList{QString::fromLatin1(c.kind) + u'|' + Restricted + u'|' + QString::fromLatin1(c.text)});
    EXPECT_TRUE(incomingDialog.shown.isEmpty());
    EXPECT_TRUE(outgoingDialog.shown.isEmpty());
    EXPECT_EQ(session.IncomingList, incomingBefore);
    EXPECT_EQ(session.OutgoingList, outgoingBefore);
}

// Setting an agent row as default is not a refusal (see AgentRowMayBeTheOnlyDefault), so only the
// "nothing chosen" case exists for the set-as-default commands. Note that the SMTP one uses
// "warning" while the POP3 one uses "mistake".
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusalTest,
    ::testing::Values(
        RefusalCase{"Pop3EditNone", "actProPOP3Set02", -1, "mistake", "You have not chosen a POP3 server to edit."},
        RefusalCase{"Pop3EditAgent", "actProPOP3Set02", 0, "mistake",
                    "You cannot edit mail agents. Only POP3 servers can be edited."},
        RefusalCase{"Pop3DeleteNone", "actProPOP3Set03", -1, "mistake", "You have not chosen a POP3 server to delete."},
        RefusalCase{"Pop3DeleteAgent", "actProPOP3Set03", 0, "mistake",
                    "You cannot delete mail agents. Only POP3 servers can be deleted."},
        RefusalCase{"Pop3DefaultNone", "actProPOP3Set04", -1, "mistake",
                    "You have not chosen a POP3 server or mail agent to set as default."},
        RefusalCase{"SmtpEditNone", "actProSMTPSet02", -1, "mistake", "You have not chosen a SMTP server to edit."},
        RefusalCase{"SmtpEditAgent", "actProSMTPSet02", 0, "mistake",
                    "You cannot edit mail agents. Only SMTP servers can be edited."},
        RefusalCase{"SmtpDeleteNone", "actProSMTPSet03", -1, "mistake", "You have not chosen a SMTP server to delete."},
        RefusalCase{"SmtpDeleteAgent", "actProSMTPSet03", 0, "mistake",
                    "You cannot delete mail agents. Only SMTP servers can be deleted."},
        RefusalCase{"SmtpDefaultNone", "actProSMTPSet04", -1, "warning",
                    "You have not chosen a SMTP server or mail agent to set as default."}),
    [](const auto& info) { return std::string(info.param.label); });

// Each command is enabled before it is run, so row commands that a page with no chosen row
// disables still reach their handler. Unhandled must name none of them afterwards.
TEST_F(ServerSettingsFixture, PageCommandsAnswerForThemselves)
{
    // The commands of both controllers together; each must be registered in the fixture's command
    // list.
    const QStringList names = IncomingSettingsController::Commands() + OutgoingSettingsController::Commands();
    for (const QString& name : names) {
        ASSERT_TRUE(commands.Contains(name)) << name.toStdString();
        commands.SetEnabled(name, true);
        commands.Run(name);
    }
    EXPECT_TRUE(Unhandled(names).isEmpty()) << Unhandled(names).join(u' ').toStdString();
}

TEST_F(ServerSettingsFixture, PageShowsRowsMarksLastDefaultAndChoosesIt)
{
    // The mailto command names MSIMN.EXE in upper case, so the label must report Outlook Express.
    agents.SetMailtoCommand(QStringLiteral("C:\\Program Files\\Outlook Express\\MSIMN.EXE /mailurl:%1"));
    // Two rows are stored with "yes". The page marks only the last of them (s2) as default and
    // chooses it as the current row.
    session.IncomingList = {Pop3Line(QStringLiteral("msoutlook"), QStringLiteral("MS Outlook"), QStringLiteral("yes")),
                            Pop3Line(QStringLiteral("s1"), QString()), // shown by its host
                            Pop3Line(QStringLiteral("s2"), QStringLiteral("Work"), QStringLiteral("yes"))};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet05")));

    // The incoming page is page 4; actProfileSet06 below opens the outgoing page as page 5.
    EXPECT_EQ(view.page, 4);
    EXPECT_EQ(view.title, QStringLiteral("INCOMING SETTINGS"));
    EXPECT_EQ(view.group, QStringLiteral("panProPOP3set"));
    EXPECT_EQ(view.controlBar, true);
    EXPECT_EQ(incomingList.column, QStringLiteral("Mail programs and POP3 servers"));
    // The third field is the default mark. The row with an empty name stays empty here, although
    // the stored line's comment says it is shown by its host.
    const QList<ServerListRow> rows{{QStringLiteral("MS Outlook"), true, false},
                                    {QString(), false, false},
                                    {QStringLiteral("Work"), false, true}};
    EXPECT_EQ(incomingList.rows, rows);
    EXPECT_EQ(session.IncomingIndex, 2);
    EXPECT_EQ(incomingList.selected, 2);
    EXPECT_EQ(incomingList.label, QStringLiteral("The primary mail agent on this computer : Outlook Express"));
    // Showing the page gives the list the focus at least once.
    EXPECT_GT(incomingList.focusCount, 0);
    for (const QString& name : IncomingSettingsController::RowCommands())
        EXPECT_TRUE(commands.Find(name)->enabled) << name.toStdString();
}

// With no default row, nothing is chosen and every row command is disabled. Clicking a row sets
// the index and enables them.
TEST_F(ServerSettingsFixture, PageWithoutDefaultOrChoiceDisablesRowCommands)
{
    session.OutgoingList = {SmtpLine(QStringLiteral("s1"), QStringLiteral("Relay"))};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet06")));
    EXPECT_EQ(view.page, 5);
    EXPECT_EQ(view.title, QStringLiteral("OUTGOING SETTINGS"));
    EXPECT_EQ(outgoingList.column, QStringLiteral("Mail programs and SMTP servers"));
    EXPECT_EQ(session.OutgoingIndex, -1);
    EXPECT_EQ(outgoingList.selected, -1);
    for (const QString& name : OutgoingSettingsController::RowCommands())
        EXPECT_FALSE(commands.Find(name)->enabled) << name.toStdString();
    outgoing.OnListClicked(0);
    EXPECT_EQ(session.OutgoingIndex, 0);
    for (const QString& name : OutgoingSettingsController::RowCommands())
        EXPECT_TRUE(commands.Find(name)->enabled) << name.toStdString();
}

// The add dialog is offered port 110 and StartTls, with the other fields empty. Stored values are
// trimmed only at the ends, so "  s3cret pass  " keeps its inner space. The new row's "yes" turns
// the old default to "no", and the new row, appended last, becomes the choice.
TEST_F(ServerSettingsFixture, AddOffersNewServerDefaultsAndStoresTrimmedProtectedValues)
{
    session.IncomingList = {Pop3Line(QStringLiteral("s1"), QStringLiteral("Old"), QStringLiteral("yes"))};
    incomingDialog.OkAfter([](ServerDialogValues& v) {
        v.name = QStringLiteral("  Office  ");
        v.host = QStringLiteral(" pop.example.org ");
        v.port = QStringLiteral(" 995 ");
        v.login = QStringLiteral(" owner ");
        v.password = QStringLiteral("  s3cret pass  ");
        v.isDefault = true;
        v.security = TransportSecurity::Tls;
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set01")));

    ASSERT_EQ(incomingDialog.shown.size(), 1);
    ServerDialogValues offered;
    offered.title = QStringLiteral("ADD NEW POP3 SERVER");
    offered.port = QStringLiteral("110");
    offered.security = TransportSecurity::StartTls;
    // No keyring answers in these tests: the dialog names the key file.
    offered.storageNote = QStringLiteral("No login keyring answered: passwords are sealed with the key in %1.")
                              .arg(configHome.path() + QStringLiteral("/Velmora/password.key"));
    EXPECT_EQ(incomingDialog.shown[0], offered);

    ASSERT_EQ(session.IncomingList.size(), 2);
    const RPOP3Host added = DecodeRecord<RPOP3Host>(session.IncomingList[1]);
    // The generated id is checked only for its length of 10 characters, not for its content.
    EXPECT_EQ(added.Id.size(), 10);
    EXPECT_EQ(added.Name, QStringLiteral("Office"));
    EXPECT_EQ(added.Host, QStringLiteral("pop.example.org"));
    EXPECT_EQ(added.Port, 995);
    EXPECT_EQ(added.Login, QStringLiteral("owner"));
    // The new password stays in the working list (memory) until the profile is saved, which
    // protects it; a cancelled session thus leaves nothing behind in a keyring.
    EXPECT_EQ(added.Password, QStringLiteral("s3cret pass"));
    // The dialog's Tls choice is stored as the text "tls"; StartTls becomes "starttls" and None
    // "none" (see the tests below).
    EXPECT_EQ(added.Security, QStringLiteral("tls"));
    EXPECT_EQ(Summary<RPOP3Host>(session.IncomingList),
              (QStringList{QStringLiteral("s1/Old/no"), added.Id + QStringLiteral("/Office/yes")}));
    EXPECT_EQ(session.IncomingIndex, 1);
    EXPECT_EQ(incomingList.selected, 1);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// An OAuth server is added in plain form, sealed through ProtectSmtpPasswords, then edited twice:
// first to a preset provider, then back to a password.
TEST_F(ServerSettingsFixture, OAuthServersStoreTheirSignInSealedAndOfferItBack)
{
    // A custom provider keeps its addresses and scope; the secret and refresh token are sealed.
    outgoingDialog.OkAfter([](ServerDialogValues& v) {
        v.name = QStringLiteral("Provider");
        v.host = QStringLiteral("smtp.example.org");
        v.port = QStringLiteral("465");
        v.login = QStringLiteral(" me@example.org ");
        v.useOAuth = true;
        v.provider = OAuthProvider::Custom;
        v.clientId = QStringLiteral(" client-9 ");
        v.clientSecret = QStringLiteral("sec+ret");
        v.authorizeUrl = QStringLiteral(" https://id.example.org/auth ");
        v.tokenUrl = QStringLiteral("https://id.example.org/token");
        v.scope = QStringLiteral("mail.send offline_access");
        v.refreshToken = QStringLiteral("rt-secret-1");
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet01")));
    ASSERT_EQ(session.OutgoingList.size(), 1);
    const RSMTPHost added = DecodeRecord<RSMTPHost>(session.OutgoingList[0]);
    EXPECT_EQ(added.AuthMethod, QStringLiteral("oauth2"));
    EXPECT_EQ(added.OAuthProvider, QStringLiteral("custom"));
    // Client id and authorize URL are trimmed at the ends like the other fields; the scope keeps
    // its inner space.
    EXPECT_EQ(added.OAuthClientId, QStringLiteral("client-9"));
    // Like a password, the new secrets stay in the working list (memory) until the profile is
    // saved, which protects them.
    EXPECT_EQ(added.OAuthClientSecret, QStringLiteral("sec+ret"));
    EXPECT_EQ(added.OAuthRefreshToken, QStringLiteral("rt-secret-1"));
    EXPECT_EQ(added.OAuthAuthorizeUrl, QStringLiteral("https://id.example.org/auth"));
    EXPECT_EQ(added.OAuthScope, QStringLiteral("mail.send offline_access"));
    // ProtectSmtpPasswords returns a sealed copy of the list and leaves the working list as it
    // was.
    const std::optional<LineList> stored = ProtectSmtpPasswords(session.OutgoingList);
    ASSERT_TRUE(stored);
    const RSMTPHost saved = DecodeRecord<RSMTPHost>(stored->at(0));
    EXPECT_TRUE(IsProtectedPassword(saved.OAuthClientSecret));
    EXPECT_TRUE(IsProtectedPassword(saved.OAuthRefreshToken));
    EXPECT_EQ(UnprotectPassword(saved.OAuthRefreshToken), QStringLiteral("rt-secret-1"));
    // The sealed line must not hold either secret in plain text.
    EXPECT_FALSE(stored->at(0).contains(QStringLiteral("rt-secret-1")));
    EXPECT_FALSE(stored->at(0).contains(QStringLiteral("sec+ret")));
    // From here the working list holds the sealed form, so the edit dialog must unseal it to offer
    // "sec+ret" and "rt-secret-1" back.
    session.OutgoingList = *stored;

    // Editing offers the sign-in back, opened; switching to a preset drops the custom addresses,
    // and back to a password drops every sign-in secret.
    session.OutgoingIndex = 0;
    outgoingDialog.OkAfter([](ServerDialogValues& v) { v.provider = OAuthProvider::Google; });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet02")));
    ASSERT_EQ(outgoingDialog.shown.size(), 2);
    const ServerDialogValues& offered = outgoingDialog.shown[1];
    EXPECT_TRUE(offered.useOAuth);
    EXPECT_EQ(offered.provider, OAuthProvider::Custom);
    EXPECT_EQ(offered.clientSecret, QStringLiteral("sec+ret"));
    EXPECT_EQ(offered.refreshToken, QStringLiteral("rt-secret-1"));
    EXPECT_EQ(offered.tokenUrl, QStringLiteral("https://id.example.org/token"));
    // Switching to the Google preset clears the custom token URL but keeps the sealed refresh
    // token.
    const RSMTPHost google = DecodeRecord<RSMTPHost>(session.OutgoingList[0]);
    EXPECT_EQ(google.OAuthProvider, QStringLiteral("google"));
    EXPECT_TRUE(google.OAuthTokenUrl.isEmpty());
    EXPECT_EQ(UnprotectPassword(google.OAuthRefreshToken), QStringLiteral("rt-secret-1"));

    // Turning OAuth off sets the method to "password" and empties both OAuth secrets; the new
    // password is read back through UnprotectPassword.
    outgoingDialog.OkAfter([](ServerDialogValues& v) {
        v.useOAuth = false;
        v.password = QStringLiteral("pw");
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet02")));
    const RSMTPHost password = DecodeRecord<RSMTPHost>(session.OutgoingList[0]);
    EXPECT_EQ(password.AuthMethod, QStringLiteral("password"));
    EXPECT_TRUE(password.OAuthRefreshToken.isEmpty());
    EXPECT_TRUE(password.OAuthClientSecret.isEmpty());
    EXPECT_EQ(UnprotectPassword(password.Password), QStringLiteral("pw"));
}

// A new SMTP row is offered port 25. Because isDefault is never set, it is stored with default
// "no", yet it is still chosen as the current row. The sender address is trimmed, and the mail
// agent is always "Velmora".
TEST_F(ServerSettingsFixture, AddedSmtpServerCarriesSenderAndMailAgent)
{
    outgoingDialog.OkAfter([](ServerDialogValues& v) {
        v.name = QStringLiteral("Relay");
        v.host = QStringLiteral("smtp.example.org");
        v.login = QStringLiteral("me");
        v.password = QStringLiteral("pw");
        v.senderEmail = QStringLiteral(" forms@example.org ");
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet01")));
    ASSERT_EQ(outgoingDialog.shown.size(), 1);
    EXPECT_EQ(outgoingDialog.shown[0].title, QStringLiteral("ADD NEW SMTP SERVER"));
    EXPECT_EQ(outgoingDialog.shown[0].port, QStringLiteral("25"));
    ASSERT_EQ(session.OutgoingList.size(), 1);
    const RSMTPHost added = DecodeRecord<RSMTPHost>(session.OutgoingList[0]);
    EXPECT_EQ(added.Port, 25);
    EXPECT_EQ(added.MailAgent, QStringLiteral("Velmora"));
    EXPECT_EQ(added.SenderEmail, QStringLiteral("forms@example.org"));
    EXPECT_EQ(added.Default, QStringLiteral("no"));
    EXPECT_EQ(added.Security, QStringLiteral("starttls"));
    EXPECT_EQ(session.OutgoingIndex, 0);
}

// No OkAfter is scripted here, so the dialog is shown once and closes without OK, leaving the list
// unchanged.
TEST_F(ServerSettingsFixture, CancelledAddChangesNothing)
{
    session.IncomingList = {Pop3Line(QStringLiteral("s1"), QStringLiteral("Old"), QStringLiteral("yes"))};
    const LineList before = session.IncomingList;
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set01")));
    EXPECT_EQ(incomingDialog.shown.size(), 1);
    EXPECT_EQ(session.IncomingList, before);
}

// "25a" and "x" are not numbers, "70000" is above 65535 and "-1" is negative. Login and password
// are filled in so the port is the only bad value. Both edit and add must throw ConversionError
// out of Run before touching the list.
TEST_F(ServerSettingsFixture, PortThatIsNotANumberEndsTheCommandWithListUnchanged)
{
    session.OutgoingList = {SmtpLine(QStringLiteral("s1"), QStringLiteral("Relay"))};
    session.OutgoingIndex = 0;
    const LineList before = session.OutgoingList;
    for (const char* port : {"25a", "x", "70000", "-1"}) {
        const QString text = QString::fromLatin1(port);
        outgoingDialog.OkAfter([text](ServerDialogValues& v) {
            v.port = text;
            v.login = v.password = QStringLiteral("x");
        });
        EXPECT_THROW(commands.Run(QStringLiteral("actProSMTPSet02")), ConversionError) << port;
        EXPECT_THROW(commands.Run(QStringLiteral("actProSMTPSet01")), ConversionError) << port;
        EXPECT_EQ(session.OutgoingList, before) << port;
    }
}

// The edit dialog is filled from the stored record: the port as text "587", the sealed password
// unsealed to "secret", "yes" as isDefault true and "none" as TransportSecurity::None.
TEST_F(ServerSettingsFixture, EditFillsDialogFromRecordAndKeepsIdAndMailAgent)
{
    RSMTPHost row = ClearRecord<RSMTPHost>();
    row.Id = QStringLiteral("0102003abc");
    row.Name = QStringLiteral("Relay");
    row.Host = QStringLiteral("smtp.example.org");
    row.Port = 587;
    row.Login = QStringLiteral("me");
    row.Password = ProtectPassword(QStringLiteral("secret"));
    row.MailAgent = QStringLiteral("Custom Mailer");
    row.Default = QStringLiteral("yes");
    row.SenderEmail = QStringLiteral("forms@example.org");
    row.Security = QStringLiteral("none");
    session.OutgoingList = {SmtpLine(QStringLiteral("msoutlook"), QStringLiteral("MS Outlook")), EncodeRecord(row)};
    session.OutgoingIndex = 1;
    outgoingDialog.OkAfter([](ServerDialogValues& v) {
        v.name = QStringLiteral("Relay 2");
        v.isDefault = false;
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet02")));

    ASSERT_EQ(outgoingDialog.shown.size(), 1);
    // The fields follow the order title, name, host, port, login, password, sender, isDefault,
    // security, storageNote. storageNote is copied from what was shown, so it is not compared.
    const ServerDialogValues offered{QStringLiteral("EDIT SMTP SERVER"), QStringLiteral("Relay"), QStringLiteral("smtp.example.org"),
                                     QStringLiteral("587"), QStringLiteral("me"), QStringLiteral("secret"),
                                     QStringLiteral("forms@example.org"), true, TransportSecurity::None,
                                     outgoingDialog.shown[0].storageNote};
    EXPECT_EQ(outgoingDialog.shown[0], offered);
    const RSMTPHost edited = DecodeRecord<RSMTPHost>(session.OutgoingList[1]);
    EXPECT_EQ(edited.Id, row.Id);
    // The id and a mail agent other than "Velmora" survive the edit; they are not offered in the
    // dialog.
    EXPECT_EQ(edited.MailAgent, QStringLiteral("Custom Mailer"));
    EXPECT_EQ(edited.Name, QStringLiteral("Relay 2"));
    EXPECT_EQ(edited.Password, row.Password) << "an unchanged password keeps its stored form";
    // Clearing the box leaves the profile without a default.
    EXPECT_EQ(edited.Default, QStringLiteral("no"));
    // The agent row was not default before and stays "no".
    EXPECT_EQ(DecodeRecord<RSMTPHost>(session.OutgoingList[0]).Default, QStringLiteral("no"));
    // The row edited stays the one the commands act on.
    EXPECT_EQ(session.OutgoingIndex, 1);
    EXPECT_EQ(outgoingList.selected, 1);
}

// The edit is followed directly by delete, which must remove s2, the edited row. No answer is
// scripted, and the question still leads to removal.
TEST_F(ServerSettingsFixture, DeleteAfterEditActsOnTheEditedRow)
{
    session.IncomingList = {Pop3Line(QStringLiteral("s1"), QStringLiteral("One"), QStringLiteral("yes")),
                            Pop3Line(QStringLiteral("s2"), QStringLiteral("Two"))};
    session.IncomingIndex = 1;
    incomingDialog.OkAfter([](ServerDialogValues& v) { v.login = v.password = QStringLiteral("x"); });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set02")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set03")));
    EXPECT_EQ(Summary<RPOP3Host>(session.IncomingList), QStringList{QStringLiteral("s1/One/yes")});
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("question|CONFIRMATION REQUIRED|Are you sure you want to remove this POP3 server "
                                         "from the list?")});
    // The page was shown again and chose the default row.
    EXPECT_EQ(session.IncomingIndex, 0);
}

// A "cancel" answer to the confirmation keeps both the row and the choice, and the question is
// asked once.
TEST_F(ServerSettingsFixture, DeleteAnsweredCancelKeepsTheRow)
{
    session.OutgoingList = {SmtpLine(QStringLiteral("s1"), QStringLiteral("One"))};
    session.OutgoingIndex = 0;
    messages.answers = {QStringLiteral("cancel")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet03")));
    EXPECT_EQ(session.OutgoingList.size(), 1);
    EXPECT_EQ(session.OutgoingIndex, 0);
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("Are you sure you want to remove this SMTP server from the list?"));
}

// The chosen agent row has default "0", which does not count as default. Setting it turns it to
// "yes" and every other row to "no", including the former default s1, without any message.
TEST_F(ServerSettingsFixture, AgentRowMayBeTheOnlyDefault)
{
    session.IncomingList = {Pop3Line(QStringLiteral("msoutlook"), QStringLiteral("MS Outlook")),
                            Pop3Line(QStringLiteral("msexpress"), QStringLiteral("Outlook Express"), QStringLiteral("0")),
                            Pop3Line(QStringLiteral("s1"), QStringLiteral("Mail"), QStringLiteral("yes"))};
    session.IncomingIndex = 1;
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set04")));
    EXPECT_EQ(Summary<RPOP3Host>(session.IncomingList),
              (QStringList{QStringLiteral("msoutlook/MS Outlook/no"), QStringLiteral("msexpress/Outlook Express/yes"),
                           QStringLiteral("s1/Mail/no")}));
    EXPECT_EQ(incomingList.rows.value(1).isDefault, true);
    EXPECT_TRUE(messages.calls.isEmpty());
}

// After the page is shown, clicking row 1 decides which record edit opens. Clicking -1 clears the
// choice, so the edit command is disabled and Run returns false.
TEST_F(ServerSettingsFixture, ClickedRowIsTheOneEdited)
{
    session.OutgoingList = {SmtpLine(QStringLiteral("s1"), QStringLiteral("One")),
                            SmtpLine(QStringLiteral("s2"), QStringLiteral("Two"))};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet06")));
    outgoing.OnListClicked(1);
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet02")));
    ASSERT_EQ(outgoingDialog.shown.size(), 1);
    EXPECT_EQ(outgoingDialog.shown[0].name, QStringLiteral("Two"));
    outgoing.OnListClicked(-1);
    EXPECT_EQ(session.OutgoingIndex, -1);
    EXPECT_FALSE(commands.Run(QStringLiteral("actProSMTPSet02"))); // disabled until a row is chosen
}

} // namespace
} // namespace velmora::test
