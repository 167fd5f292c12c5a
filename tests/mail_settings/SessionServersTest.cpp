// The server pages inside a profile editing session: the session runs the list checks by name
// when it opens, and completion writes the servers with their passwords protected: in a real login
// keyring when one answers (a private gnome-keyring-daemon), with the key file otherwise.
#include "ServerSettingsFixture.h"

#include "common/PrivateKeyring.h"
#include "profiles/ProfileSessionController.h"
#include "foundation/PasswordVault.h"
#include "foundation/StoreError.h"

#include <QDirIterator>

namespace velmora::test {
namespace {

class NamedGeneralPage : public GeneralSettingsView {
public:
    // Keeps the values set on it and returns them unchanged, so a test chooses the profile name by
    // writing page.values before Complete.
    void SetGeneralValues(const GeneralPageValues& shown) override { values = shown; }
    [[nodiscard]] GeneralPageValues GeneralValues() const override { return values; }
    void FocusGeneralPage() override {}
    GeneralPageValues values;
};

class SessionServersTest : public ServerSettingsFixture {
protected:
    NamedGeneralPage page;
    // profileSession is declared after page, so the page exists when the controller is built over
    // it. It shares the fixture's session and commands with the server controllers.
    ProfileSessionController profileSession{state, session, commands, {shell, messages, page}};
};

TEST_F(SessionServersTest, NewProfileWithBothAgentsStartsWithTheirRowsAndNoDefault)
{
    // With both agents installed, a new profile starts with one row per agent, each with Default
    // "0", and neither list has a current row (index -1).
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
    // The same values go into both dialogs. isDefault true is expected to be stored as Default
    // "yes".
    const auto fill = [](ServerDialogValues& v) {
        v.name = QStringLiteral("Main");
        v.host = QStringLiteral("mail.example.org");
        v.login = QStringLiteral("owner");
        v.password = QStringLiteral("pa55 word");
        v.isDefault = true;
    };
    incomingDialog.OkAfter(fill);
    outgoingDialog.OkAfter(fill);
    // Each add command opens its scripted dialog once, and that dialog accepts with the filled
    // values.
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet01")));
    profileSession.Complete();
    // If completion leaves the session open, the recorded message texts are printed to show why.
    ASSERT_FALSE(profileSession.IsOpen()) << MessageTexts().join(u'\n').toStdString();

    const QString id = state.CurrentProfile.Id;
    const QList<RPOP3Host> pop3 = DecodeRecords<RPOP3Host>(LoadPop3List(id));
    const QList<RSMTPHost> smtp = DecodeRecords<RSMTPHost>(LoadSmtpList(id));
    ASSERT_EQ(pop3.size(), 1);
    ASSERT_EQ(smtp.size(), 1);
    // Both stored passwords must be in protected form and must unprotect back to the plain text.
    for (const QString& stored : {pop3[0].Password, smtp[0].Password}) {
        EXPECT_TRUE(IsProtectedPassword(stored));
        EXPECT_EQ(UnprotectPassword(stored), QStringLiteral("pa55 word"));
    }
    // The raw POP3 file must not hold even part of the plain password. Security and MailAgent were
    // not set by the fill lambda, yet they are expected to be filled in on completion.
    EXPECT_FALSE(ReadWholeFile(ProfileFilePath(id, StoreFileName::Pop3)).contains(QStringLiteral("pa55")));
    EXPECT_EQ(pop3[0].Default, QStringLiteral("yes"));
    EXPECT_EQ(pop3[0].Security, QStringLiteral("starttls"));
    EXPECT_EQ(smtp[0].MailAgent, QStringLiteral("Velmora"));
}

// The session with or without a login keyring (the parameter): the dialog says where passwords
// are kept, completion puts them there, and they come back into the dialog.
class KeyringSessionTest : public SessionServersTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Only the keyring case needs the private keyring. If the keyring reports a failure, that
        // text aborts the test. Without a keyring, passwords go to the key file.
        if (!GetParam())
            return;
        ASSERT_TRUE(SharedKeyring().failure().isEmpty()) << SharedKeyring().failure().toStdString();
        // The keyring session lasts for the life of the fixture, which covers every completion in
        // the test.
        keyring.emplace();
    }

    // Opens a new profile and adds one POP3 and one SMTP server with this password.
    void NewProfileWithServers(const QString& password)
    {
        profileSession.OpenNewProfile();
        page.values.name = QStringLiteral("Contact form");
        const auto fill = [password](ServerDialogValues& v) {
            v.name = QStringLiteral("Main");
            v.host = QStringLiteral("mail.example.org");
            v.login = QStringLiteral("owner");
            v.password = password;
            v.isDefault = true;
        };
        incomingDialog.OkAfter(fill);
        outgoingDialog.OkAfter(fill);
        ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set01")));
        ASSERT_TRUE(commands.Run(QStringLiteral("actProSMTPSet01")));
    }
    // The stored passwords of the profile's first POP3 and SMTP server.
    [[nodiscard]] QStringList StoredPasswords() const
    {
        const QString id = state.CurrentProfile.Id;
        // value(0) yields an empty string instead of an out-of-range access when a list has no
        // line.
        return {DecodeRecord<RPOP3Host>(LoadPop3List(id).value(0)).Password,
                DecodeRecord<RSMTPHost>(LoadSmtpList(id).value(0)).Password};
    }
    // The files below the data and config folders whose bytes hold the text.
    [[nodiscard]] QStringList FilesHolding(const QString& text) const
    {
        QStringList found;
        // Hidden files and subfolders are searched too, so any file under either root counts. The
        // text is compared as UTF-8 bytes.
        for (const QString& root : {dataHome.path(), configHome.path()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                    found.append(path);
            }
        }
        return found;
    }
    [[nodiscard]] std::optional<QByteArray> LookUp(const QString& reference) const
    {
        // Stored references begin with "kr1:", which is stripped before the lookup: "kr1:abc"
        // looks up "abc".
        return SharedKeyring().LookUp(reference.sliced(QStringLiteral("kr1:").size()));
    }
    // Completion fails at its first file (a folder in the place of generalset.vdb), after the
    // passwords were protected; the folder is gone again afterwards.
    void CompleteFailingAtTheFirstFile()
    {
        // A folder at the path of the first file makes the write throw StoreWriteError. rmdir
        // succeeds only on an empty folder, so nothing was written inside it. The session must
        // stay open so that completion can be retried.
        const QString blocker = ProfileFilePath(state.CurrentProfile.Id, StoreFileName::GeneralSet);
        ASSERT_TRUE(QDir().mkpath(blocker));
        EXPECT_THROW(profileSession.Complete(), StoreWriteError);
        ASSERT_TRUE(QDir().rmdir(blocker));
        EXPECT_TRUE(profileSession.IsOpen());
    }

    std::optional<KeyringSession> keyring;
};

TEST_P(KeyringSessionTest, PasswordsGoWhereTheDialogSaysAndComeBack)
{
    NewProfileWithServers(QStringLiteral("pa55-Word"));
    // Without a keyring, the note names the key file under the test's config folder.
    const QString note = GetParam() ? QStringLiteral("Passwords are kept in the login keyring.")
                                    : QStringLiteral("No login keyring answered: passwords are sealed with the key in %1.")
                                          .arg(configHome.path() + QStringLiteral("/Velmora/password.key"));
    EXPECT_EQ(incomingDialog.shown.value(0).storageNote, note);
    EXPECT_EQ(outgoingDialog.shown.value(0).storageNote, note);
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen()) << MessageTexts().join(u'\n').toStdString();
    const QStringList stored = StoredPasswords();
    // With a keyring, each stored text is a reference that resolves to the password. With the key
    // file, it is sealed text beginning "enc1:".
    for (const QString& text : stored) {
        if (GetParam())
            EXPECT_EQ(LookUp(text), QByteArray("pa55-Word")) << text.toStdString();
        else
            EXPECT_TRUE(text.startsWith(QStringLiteral("enc1:"))) << text.toStdString();
    }
    // In neither store may the plain password appear in any file under the two folders.
    EXPECT_EQ(FilesHolding(QStringLiteral("pa55-Word")), QStringList());

    // Opened again: the dialog shows the password; left as it is, its stored form stays.
    profileSession.OpenSelectedProfile();
    // The selected profile is reopened, and index 0 points the edit command at the first POP3
    // server.
    session.IncomingIndex = 0;
    // The dialog accepts without changes. The stored forms must then equal the earlier ones, so an
    // unchanged password is not protected again.
    incomingDialog.OkAfter([](ServerDialogValues&) {});
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set02")));
    EXPECT_EQ(incomingDialog.shown.last().password, QStringLiteral("pa55-Word"));
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen());
    EXPECT_EQ(StoredPasswords(), stored);

    // A new password replaces the old one; the keyring lets go of the old item.
    profileSession.OpenSelectedProfile();
    session.IncomingIndex = 0;
    incomingDialog.OkAfter([](ServerDialogValues& v) { v.password = QStringLiteral("n3w-Word"); });
    ASSERT_TRUE(commands.Run(QStringLiteral("actProPOP3Set02")));
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen());
    const QStringList changed = StoredPasswords();
    // Only the POP3 row, whose password changed, gets a new stored form. The SMTP row keeps its
    // own.
    EXPECT_NE(changed[0], stored[0]);
    EXPECT_EQ(changed[1], stored[1]);
    EXPECT_EQ(UnprotectPassword(changed[0]), QStringLiteral("n3w-Word"));
    EXPECT_EQ(FilesHolding(QStringLiteral("n3w-Word")), QStringList());
    // In the keyring, the old reference no longer resolves, and the new one holds the new
    // password.
    if (GetParam()) {
        EXPECT_EQ(LookUp(stored[0]), std::nullopt);
        EXPECT_EQ(LookUp(changed[0]), QByteArray("n3w-Word"));
    }
}

// The parameter names the cases: false becomes KeyFile and true becomes LoginKeyring.
INSTANTIATE_TEST_SUITE_P(Stores, KeyringSessionTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LoginKeyring" : "KeyFile"; });

// Reuses the keyring fixture, but is instantiated only with the keyring present.
class KeyringOnlySessionTest : public KeyringSessionTest {};

TEST_P(KeyringOnlySessionTest, SealedPasswordsMoveIntoTheKeyringAtTheNextCompletion)
{
    {
        // While NoSessionBus is in scope, the first completion finds no keyring and seals the
        // passwords with the key file. Leaving the block lets the keyring answer again.
        const NoSessionBus none;
        NewProfileWithServers(QStringLiteral("old-Word"));
        profileSession.Complete();
        ASSERT_FALSE(profileSession.IsOpen());
    }
    for (const QString& text : StoredPasswords())
        ASSERT_TRUE(text.startsWith(QStringLiteral("enc1:"))) << text.toStdString();
    profileSession.OpenSelectedProfile();
    // Reopening and completing without edits turns the sealed passwords into keyring items. After
    // that, no file may still hold "enc1:".
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen());
    for (const QString& text : StoredPasswords())
        EXPECT_EQ(LookUp(text), QByteArray("old-Word")) << text.toStdString();
    EXPECT_EQ(FilesHolding(QStringLiteral("enc1:")), QStringList());
}

TEST_P(KeyringOnlySessionTest, FailedCompletionKeepsItsItemsForTheRetryAndCancelLetsThemGo)
{
    NewProfileWithServers(QStringLiteral("retry-Word"));
    CompleteFailingAtTheFirstFile();
    // The failed completion has already put keyring references into the session lists: one for the
    // POP3 server and one for the SMTP server.
    const QStringList made = KeyringReferencesIn((session.IncomingList + session.OutgoingList).join(u'\n'));
    ASSERT_EQ(made.size(), 2);
    profileSession.Complete();
    ASSERT_FALSE(profileSession.IsOpen());
    // The retry must store exactly the references made by the failed run, not new items.
    EXPECT_EQ(StoredPasswords(), made) << "the retry stores the items the failed run made";
    for (const QString& reference : made)
        EXPECT_EQ(LookUp(reference), QByteArray("retry-Word"));

    NewProfileWithServers(QStringLiteral("cancel-Word"));
    CompleteFailingAtTheFirstFile();
    const QStringList orphans = KeyringReferencesIn((session.IncomingList + session.OutgoingList).join(u'\n'));
    ASSERT_EQ(orphans.size(), 2);
    // Cancelling after a failure releases the items that the failed run made, while the items of
    // the profile saved earlier stay.
    profileSession.Cancel();
    for (const QString& reference : orphans)
        EXPECT_EQ(LookUp(reference), std::nullopt) << "named by no file after the cancel";
    for (const QString& reference : made)
        EXPECT_EQ(LookUp(reference), QByteArray("retry-Word")) << "the saved profile keeps its items";
}

INSTANTIATE_TEST_SUITE_P(Stores, KeyringOnlySessionTest, ::testing::Values(true),
                         [](const auto&) { return "LoginKeyring"; });

} // namespace
} // namespace velmora::test
