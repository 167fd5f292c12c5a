// The profile editing session: opening for a new or an existing profile, the completion checks in
// their order, the files completion writes, and cancellation.
#include "ProfileFixture.h"

#include "replies/StoreFaultCheck.h"

#include "foundation/PasswordVault.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::test {
namespace {

// The byte that separates the fields of each encoded record, used to spell out expected file
// contents; every line then ends in CR LF.
const QByteArray ETX("\x03");

// Adds a stored profile, default server routes and a raw-file reader to ProfileFixture; the state,
// session, page, view, commands, messages and editing objects all come from that fixture.
class ProfileSessionTest : public ProfileFixture {
protected:
    // One stored profile "p1" with the files of a completed session.
    void StoredProfile(const QStringList& settings)
    {
        // p1 sits at index 1 behind p0 and carries the comment "Orders", which later tests expect
        // to survive editing.
        state.ProfileList = {ProfileLine("p0", "Other"), ProfileLine("p1", "Shop", "Orders")};
        WriteProfileFile("p1", StoreFileName::GeneralSet, settings);
        // Three fields, the last with a third value of "no"; opening p1 must load all three.
        WriteProfileFile("p1", StoreFileName::FormStruct,
                         {FieldLine("email", "E-mail"), FieldLine("name", "Name"), FieldLine("city", "City", "no")});
        // One incoming and one outgoing route, each marked default with "yes", so an opened p1
        // already passes both route checks.
        WriteProfileFile("p1", StoreFileName::Pop3, {Pop3Line("in1", "yes")});
        WriteProfileFile("p1", StoreFileName::Smtp, {SmtpLine("out1", "yes")});
        // An empty templates file still exists, and opening reads it as an empty list.
        WriteProfileFile("p1", StoreFileName::ReplyTemplates, {});
        state.CurrentProfileIndex = 1;
    }
    // Routes carrying passwords, each marked default, so Complete gets past its incoming and
    // outgoing checks.
    void AddDefaultRoutes()
    {
        session.IncomingList.append(Pop3Line("in1", "yes", QStringLiteral("secret-in")));
        session.OutgoingList.append(SmtpLine("out1", "yes", QStringLiteral("secret-out")));
    }
    [[nodiscard]] QByteArray ProfileBytes(const QString& id, const QString& fileName) const
    {
        return FileBytes(ProfileFilePath(id, fileName));
    }
};

TEST_F(ProfileSessionTest, NewProfileStartsWithTwoFieldsAndDefaultChoices)
{
    // Leftovers from an earlier session, which opening a new profile must discard.
    session.FormStructure = {QStringLiteral("left over")};
    session.TemplateIndex = 4;
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Add")));
    EXPECT_EQ(state.CurrentMode, "profile-addnew");
    EXPECT_EQ(view.page, 1);
    EXPECT_EQ(view.title, "GENERAL SETTINGS");
    EXPECT_EQ(view.group, "panProfileSet");
    EXPECT_EQ(view.controlBar, true);
    EXPECT_EQ(view.topMenu, TopMenu::ProfileSettings);
    // A 10-character ID is made at once, yet no folder exists for it until completion.
    EXPECT_EQ(state.CurrentProfile.Id.size(), 10);
    EXPECT_TRUE(state.CurrentProfile.Name.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ProfileFolder(state.CurrentProfile.Id)));
    EXPECT_EQ(session.FormStructure, (QStringList{FieldLine("email", "E-mail"), FieldLine("name", "Name")}));
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_EQ(session.TemplateIndex, -1);
    EXPECT_TRUE(session.ProfileSettings.lines().isEmpty());
    // Both list checks run with argument 0 here, while opening a stored profile runs them with 1.
    EXPECT_EQ(commandsRun, (QStringList{"actCheckPOP3List:0", "actCheckSMTPList:0"}));
    // A new profile's defaults: primary ticked, deletion after receiving, incoming forms kept,
    // replies not.
    GeneralPageValues expected;
    expected.primary = true;
    expected.deletion = DeletionChoice::AfterReceiving;
    expected.keepForms = true;
    EXPECT_EQ(page.values, expected);
    EXPECT_TRUE(editing.IsOpen());
}

TEST_F(ProfileSessionTest, CompletingANewProfileWritesEveryFileExactly)
{
    state.ProfileList = {ProfileLine("p0", "Other")};
    // An unrelated setting already present, so the check below shows ProDefault appended after it
    // rather than replacing the lines.
    state.AppSettings.SetValue(QStringLiteral("IniWidth"), QStringLiteral("800"));
    editing.OpenNewProfile();
    const QString id = state.CurrentProfile.Id;
    // Name and comment are padded with spaces and newlines; the profile-list line below holds them
    // trimmed, as "Shop orders" and "Spring campaign".
    page.values.name = QStringLiteral("  Shop orders  ");
    page.values.comments = QStringLiteral("\n Spring campaign \n");
    AddDefaultRoutes();
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileOK")));
    EXPECT_TRUE(messages.calls.isEmpty()) << MessageTexts().join(u'|').toStdString();

    // Exactly the two default fields, one record per line, with a CR LF after the last line too.
    EXPECT_EQ(ProfileBytes(id, StoreFileName::FormStruct),
              "email" + ETX + "E-mail" + ETX + ETX + ETX + "\r\nname" + ETX + "Name" + ETX + ETX + ETX + "\r\n");
    // Keys come in the order KeepInput, KeepOutput, DelOrder; the AfterReceiving default is
    // written as "read" and the unticked reply box as "no".
    EXPECT_EQ(ProfileBytes(id, StoreFileName::GeneralSet), "KeepInput=yes\r\nKeepOutput=no\r\nDelOrder=read\r\n");
    EXPECT_EQ(ProfileBytes(id, StoreFileName::ReplyTemplates), QByteArray());
    // The old line stays first and the new one is appended: its ID, the trimmed name and comment,
    // then four empty fields.
    EXPECT_EQ(FileBytes(ProgramFilePath(StoreFileName::ProfileList)),
              (ProfileLine("p0", "Other") + "\r\n" + id + "\x03Shop orders\x03Spring campaign\x03\x03\x03\x03\r\n").toUtf8());
    // Server passwords reach the disk protected only.
    const QByteArray pop3 = ProfileBytes(id, StoreFileName::Pop3);
    const QByteArray smtp = ProfileBytes(id, StoreFileName::Smtp);
    EXPECT_FALSE(pop3.contains("secret-in"));
    EXPECT_FALSE(smtp.contains("secret-out"));
    // Reading back through the store and UnprotectPassword returns the typed passwords, and the
    // default flag survives.
    const RPOP3Host in = DecodeRecord<RPOP3Host>(LoadPop3List(id).value(0));
    EXPECT_EQ(UnprotectPassword(in.Password), "secret-in");
    EXPECT_EQ(in.Default, "yes");
    EXPECT_EQ(UnprotectPassword(DecodeRecord<RSMTPHost>(LoadSmtpList(id).value(0)).Password), "secret-out");

    // Appended, selected, primary in memory only, back on the start page with lists released.
    EXPECT_EQ(state.CurrentProfileIndex, 1);
    EXPECT_EQ(listView.selected, 1);
    // ProDefault is added after IniWidth in memory, while the program's settings file is not
    // created.
    EXPECT_EQ(state.AppSettings.lines(), (QStringList{"IniWidth=800", "ProDefault=" + id}));
    EXPECT_FALSE(QFileInfo::exists(ProgramFilePath(StoreFileName::GeneralSet)));
    // The view returns to the listing page with its menu and without the control bar.
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.title, "PROFILE LISTING");
    EXPECT_EQ(view.group, "panMainMenu");
    EXPECT_EQ(view.controlBar, false);
    EXPECT_EQ(view.topMenu, TopMenu::Control);
    EXPECT_TRUE(session.FormStructure.isEmpty());
    EXPECT_TRUE(session.IncomingList.isEmpty());
    EXPECT_FALSE(editing.IsOpen());
}

TEST_F(ProfileSessionTest, CompletionChecksRunInOrderAndKeepTheSessionOpen)
{
    editing.OpenNewProfile();
    // Clearing the two default fields makes the form-structure check fail once the name is fixed.
    session.FormStructure.clear();
    commandsRun.clear();
    struct Step {
        QString text;
        QString pageShown; // command run after the message
        std::function<void()> fix;
    };
    // The route fixes show the default need not be the first entry, since only "b" is marked
    // "yes".
    const QList<Step> steps{
        {"You have not entered a name for the profile.", "page 1", [this] { page.values.name = QStringLiteral("Shop"); }},
        {"You have not created a web form structure for the current profile.", "page 2",
         [this] { session.FormStructure.append(FieldLine("email", "E-mail")); }},
        {"You have not chosen a mail program or a POP3 server as your default for receiving submitted forms.",
         "actProfileSet05", [this] { session.IncomingList = {Pop3Line("a", "no"), Pop3Line("b", "yes")}; }},
        {"You have not chosen a mail program or a SMTP server as your default for sending out replies.",
         "actProfileSet06", [this] { session.OutgoingList = {SmtpLine("c", "yes"), SmtpLine("d", "Yes")}; }},
    };
    // Each Complete stops at the first failing check, in the order name, form structure, incoming,
    // outgoing; the step's fix then lets the next run get one check further.
    for (const Step& step : steps) {
        messages.calls.clear();
        commandsRun.clear();
        // Resetting the page lets the test tell a page change apart from a command run.
        view.page.reset();
        editing.Complete();
        ASSERT_EQ(MessageTexts(), QStringList{step.text});
        EXPECT_EQ(messages.calls.at(0).kind, "mistake");
        EXPECT_EQ(messages.calls.at(0).caption, "OPERATION RESTRICTED");
        // The checks that show a page set view.page; the route checks instead run a command, taken
        // from the first entry of commandsRun.
        const QString shown = view.page ? QStringLiteral("page %1").arg(*view.page) : commandsRun.value(0);
        EXPECT_EQ(shown, step.pageShown);
        EXPECT_TRUE(editing.IsOpen());
        // A refused completion writes nothing, so the profile folder still does not exist.
        EXPECT_FALSE(QFileInfo::exists(ProfileFolder(state.CurrentProfile.Id)));
        step.fix();
    }
    // With all four fixed, completion shows no message, closes the session and creates the form
    // structure file.
    messages.calls.clear();
    editing.Complete();
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_FALSE(editing.IsOpen());
    EXPECT_TRUE(QFileInfo::exists(ProfileFilePath(state.CurrentProfile.Id, StoreFileName::FormStruct)));
}

TEST_F(ProfileSessionTest, NewProfileWithoutServersFailsOnIncomingFirst)
{
    editing.OpenNewProfile();
    page.values.name = QStringLiteral("Shop");
    // A new profile already has its two fields, so with a name set the incoming route is the first
    // check left to fail.
    editing.Complete();
    EXPECT_EQ(MessageTexts(), QStringList{"You have not chosen a mail program or a POP3 server as your default for "
                                          "receiving submitted forms."});
}

// One stored settings file and the page values it must produce; label names the instance.
struct StoredSettingsCase {
    const char* label;
    QStringList settings;
    DeletionChoice choice;
    bool keepForms;
    bool keepReplies;
};

class OpenExistingTest : public ProfileSessionTest, public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(OpenExistingTest, PageShowsTheStoredSettings)
{
    const StoredSettingsCase& c = GetParam();
    StoredProfile(c.settings);
    // Another profile is primary, so the opened page has primary unticked.
    state.AppSettings.SetValue(SettingName::ProDefault, QStringLiteral("p0"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Edit")));
    EXPECT_EQ(state.CurrentMode, "profile-edit");
    EXPECT_EQ(page.values.name, "Shop");
    EXPECT_EQ(page.values.comments, "Orders");
    EXPECT_EQ(page.values.deletion, c.choice);
    EXPECT_EQ(page.values.keepForms, c.keepForms);
    EXPECT_EQ(page.values.keepReplies, c.keepReplies);
    EXPECT_FALSE(page.values.primary);
}

// Key names match in any case ("delorder=send"), but values must be lower case: "READ" gives
// DeletionChoice::None and "YES" leaves keepForms false. A missing key gives None or false.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenExistingTest,
    ::testing::Values(
        StoredSettingsCase{"No", {"DelOrder=no", "KeepInput=yes", "KeepOutput=yes"}, DeletionChoice::DontDelete, true, true},
        StoredSettingsCase{"Read", {"DelOrder=read", "KeepInput=no"}, DeletionChoice::AfterReceiving, false, false},
        StoredSettingsCase{"Send", {"delorder=send", "keepoutput=yes"}, DeletionChoice::AfterReplies, false, true},
        StoredSettingsCase{"Missing", {"KeepInput=YES"}, DeletionChoice::None, false, false},
        StoredSettingsCase{"Unknown", {"DelOrder=READ"}, DeletionChoice::None, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileSessionTest, OpeningLoadsTheListsBeforeTheirChecks)
{
    StoredProfile({"DelOrder=no"});
    // p1 itself is primary here, so the page shows primary ticked.
    state.AppSettings.SetValue(SettingName::ProDefault, QStringLiteral("p1"));
    // Stale indexes, which opening must reset to -1.
    session.FieldIndex = 2;
    session.IncomingIndex = 0;
    editing.OpenSelectedProfile();
    // Both checks run with 1, after the lists they check have been loaded.
    EXPECT_EQ(commandsRun, (QStringList{"actCheckPOP3List:1", "actCheckSMTPList:1"}));
    EXPECT_EQ(session.FormStructure.size(), 3);
    EXPECT_EQ(session.ProfileSettings.lines(), QStringList{"DelOrder=no"});
    EXPECT_TRUE(session.TemplateList.isEmpty());
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_EQ(session.IncomingIndex, -1);
    EXPECT_EQ(state.CurrentProfile.Id, "p1");
    EXPECT_TRUE(page.values.primary);
}

TEST_F(ProfileSessionTest, EditingReplacesTheLineAndKeepsSettingsInPlace)
{
    // An unknown key sits between known ones. Completion rewrites known keys where they stand,
    // keeps the unknown line and appends a missing KeepInput at the end: DelOrder=no becomes send,
    // KeepOutput=yes becomes no, then KeepInput=no is added.
    StoredProfile({"DelOrder=no", "DefaultReturnUrl=https://example.org/thanks", "KeepOutput=yes"});
    state.AppSettings.SetValue(SettingName::ProDefault, QStringLiteral("p1"));
    editing.OpenSelectedProfile();
    // Saved trimmed as "Shop 2", with p1's comment "Orders" kept in its line.
    page.values.name = QStringLiteral(" Shop 2 ");
    page.values.deletion = DeletionChoice::AfterReplies;
    page.values.keepReplies = false;
    page.values.primary = false; // unticking keeps the primary profile primary
    editing.Complete();
    EXPECT_TRUE(messages.calls.isEmpty()) << MessageTexts().join(u'|').toStdString();
    EXPECT_EQ(ProfileBytes("p1", StoreFileName::GeneralSet),
              "DelOrder=send\r\nDefaultReturnUrl=https://example.org/thanks\r\nKeepOutput=no\r\nKeepInput=no\r\n");
    EXPECT_EQ(state.ProfileList, (QStringList{ProfileLine("p0", "Other"), ProfileLine("p1", "Shop 2", "Orders")}));
    EXPECT_EQ(state.CurrentProfileIndex, 1);
    EXPECT_EQ(state.AppSettings.GetValue(SettingName::ProDefault), "p1");
    EXPECT_EQ(LoadProfileList(), state.ProfileList);
}

TEST_F(ProfileSessionTest, NoDeletionChoiceWritesNoDelOrder)
{
    // No DelOrder is stored, so the page opens with None and completion writes no DelOrder line;
    // KeepInput=yes round-trips and KeepOutput=no is added.
    StoredProfile({"KeepInput=yes"});
    editing.OpenSelectedProfile();
    ASSERT_EQ(page.values.deletion, DeletionChoice::None);
    editing.Complete();
    EXPECT_EQ(ProfileBytes("p1", StoreFileName::GeneralSet), "KeepInput=yes\r\nKeepOutput=no\r\n");
}

TEST_F(ProfileSessionTest, CancelLeavesEveryFileAsItWas)
{
    StoredProfile({"DelOrder=no", "KeepInput=yes"});
    // The program-level list and settings files are written too, so the snapshot covers them.
    ASSERT_TRUE(SaveProfileList(state.ProfileList));
    ASSERT_TRUE(SaveLineList(ProgramFilePath(StoreFileName::GeneralSet), {QStringLiteral("ProDefault=p0")}));
    const auto before = Snapshot();
    editing.OpenSelectedProfile();
    // The changes touch the page, the primary flag, form structure, routes and templates, so each
    // has to be discarded.
    page.values.name = QStringLiteral("Renamed");
    page.values.primary = true;
    session.FormStructure.append(FieldLine("phone", "Phone", "no"));
    session.IncomingList.append(Pop3Line("in2", "yes"));
    session.TemplateList.append(QStringLiteral("template"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileCancel")));
    // Every file, program and profile alike, is byte for byte as before.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(session.FormStructure.isEmpty());
    EXPECT_TRUE(session.IncomingList.isEmpty());
    EXPECT_TRUE(session.TemplateList.isEmpty());
    // The in-memory line keeps the old name, and the list selection returns to p1's row.
    EXPECT_EQ(state.ProfileList.at(1), ProfileLine("p1", "Shop", "Orders"));
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(listView.selected, 1);
    EXPECT_FALSE(editing.IsOpen());
}

// answer is the scripted reply to the question; written says whether the profile must end up
// saved.
struct BackCase {
    const char* label;
    QString answer;
    bool written;
};

class BackToBeginningTest : public ProfileSessionTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackToBeginningTest, AsksThenCompletesOrCancels)
{
    editing.OpenNewProfile();
    page.values.name = QStringLiteral("Shop");
    AddDefaultRoutes();
    session.TemplateList.append(QStringLiteral("template"));
    // "ok" saves as Complete would, with a folder and a one-line list; "cancel" leaves neither.
    // Either way the session closes, templates are cleared and the listing page returns.
    messages.answers = {GetParam().answer};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet01")));
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls.at(0).kind, "question");
    EXPECT_EQ(messages.calls.at(0).caption, "CONFIRMATION REQUIRED");
    EXPECT_EQ(messages.calls.at(0).text, "Do you want to save the changes you have made?");
    EXPECT_EQ(QFileInfo::exists(ProfileFolder(state.CurrentProfile.Id)), GetParam().written);
    EXPECT_EQ(state.ProfileList.size(), GetParam().written ? 1 : 0);
    EXPECT_FALSE(editing.IsOpen());
    EXPECT_TRUE(session.TemplateList.isEmpty());
    EXPECT_EQ(view.page, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, BackToBeginningTest,
                         ::testing::Values(BackCase{"Yes", "ok", true}, BackCase{"No", "cancel", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileSessionTest, GeneralSettingsPageKeepsWhatWasTyped)
{
    editing.OpenNewProfile();
    page.values.name = QStringLiteral("typed");
    // Going to page 2 and back re-shows the general page without resetting what was typed or
    // leaving add mode.
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet03")));
    EXPECT_EQ(view.page, 2);
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet02")));
    EXPECT_EQ(view.page, 1);
    EXPECT_EQ(view.title, "GENERAL SETTINGS");
    EXPECT_EQ(view.controlBar, true);
    EXPECT_EQ(page.values.name, "typed");
    EXPECT_EQ(state.CurrentMode, "profile-addnew");
}

// "Complete editing" changes the profile's five files together: with each counted store step
// failing in turn, the profile's files are all as before (the session stays open) or all as
// after. The list of profiles, kept in the program folder, is written after them; when it fails
// the session stays open too. Pressing "Complete editing" again then saves it all.
TEST_F(ProfileSessionTest, CompletionIsAllOrNothingAtEveryFailingStep)
{
    StoredProfile({"KeepInput=yes"});
    ASSERT_TRUE(SaveProfileList(state.ProfileList));
    const Files start = Snapshot();
    const LineList listBefore = state.ProfileList;
    // Changes the name, deletion choice, form structure and outgoing routes, so several profile
    // files and the list line differ after a save.
    const auto edit = [&] {
        editing.OpenSelectedProfile();
        page.values.name = QStringLiteral("Shop 2");
        page.values.deletion = DeletionChoice::DontDelete;
        session.FormStructure.append(FieldLine("phone", "Phone"));
        session.OutgoingList.append(SmtpLine("out2", "no"));
    };
    // Keeps only snapshot entries whose key contains a slash, that is files in a subfolder such as
    // the profile's, and leaves out program-folder files.
    const auto profileFiles = [&](const Files& files) {
        Files mine;
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it.key().contains(QStringLiteral("/")))
                mine.insert(it.key(), it.value());
        }
        return mine;
    };
    edit();
    // A clean run with no fault counts the store steps completion takes.
    StoreFaults::Clear();
    editing.Complete();
    const int steps = StoreFaults::Steps();
    // The loop below only means something if there are many steps and the save really changes the
    // profile files.
    ASSERT_GT(steps, 8);
    const Files after = Snapshot();
    ASSERT_NE(profileFiles(after), profileFiles(start));
    const LineList listAfter = state.ProfileList;

    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        // Disk and memory are reset before each run, so every step starts from the same files and
        // list.
        RestoreFolder(dataHome.path(), start);
        state.ProfileList = listBefore;
        state.CurrentProfileIndex = 1;
        edit();
        // Fails only the given step with EIO; Clear afterwards lets the retry run without faults.
        StoreFaults::FailStep(step, EIO);
        bool failed = false;
        try {
            editing.Complete();
        } catch (const StoreWriteError&) {
            failed = true;
        }
        StoreFaults::Clear();
        if (!failed) { // the fault hit a clean-up after the commit point: done all the same
            EXPECT_FALSE(editing.IsOpen());
            StoreCommit::Recover(ProfileFolder("p1"));
            EXPECT_EQ(Snapshot(), after);
            continue;
        }
        // On a thrown failure the session stays open, and the profile list is unchanged both in
        // memory and on disk.
        EXPECT_TRUE(editing.IsOpen());
        EXPECT_EQ(state.ProfileList, listBefore);
        EXPECT_EQ(LoadProfileList(), listBefore);
        // A record left by a failed clean-up is finished by the folder's next use.
        StoreCommit::Recover(ProfileFolder("p1"));
        // After recovery the profile files are wholly the start state or wholly the after state,
        // never a mix.
        const Files now = profileFiles(Snapshot());
        EXPECT_TRUE(now == profileFiles(start) || now == profileFiles(after));
        editing.Complete(); // the same completion again
        EXPECT_FALSE(editing.IsOpen());
        // The retry ends in the same files and list as the clean run.
        EXPECT_EQ(Snapshot(), after);
        EXPECT_EQ(state.ProfileList, listAfter);
    }
}

TEST_F(ProfileSessionTest, UnusableKeyStopsCompletionBeforeAnythingIsWrittenAndKeepsThePasswords)
{
    StoredProfile({"KeepInput=yes"});
    const QByteArray pop3Before = ProfileBytes("p1", StoreFileName::Pop3);
    const QByteArray settingsBefore = ProfileBytes("p1", StoreFileName::GeneralSet);
    editing.OpenSelectedProfile();
    page.values.deletion = DeletionChoice::DontDelete;
    // A plain typed password, which completion can only protect with a usable key.
    session.IncomingList = {Pop3Line("in1", "yes", QStringLiteral("typed-secret"))};
    // A damaged key file, which is never replaced behind the user's back.
    ASSERT_TRUE(QDir().mkpath(configHome.path() + "/Velmora"));
    QFile key(PasswordKeyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // Five bytes written over the key file make it unusable.
    key.write("short");
    key.close();

    // Completion must throw StoreWriteError whose text names the key file; FAIL marks a run that
    // finished instead.
    try {
        editing.Complete();
        FAIL() << "completion went on without a usable key";
    } catch (const StoreWriteError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(PasswordKeyPath()));
    }
    // Neither file changed, the session stays open and the in-memory password is still the typed
    // text.
    EXPECT_EQ(ProfileBytes("p1", StoreFileName::Pop3), pop3Before);
    EXPECT_EQ(ProfileBytes("p1", StoreFileName::GeneralSet), settingsBefore);
    EXPECT_TRUE(editing.IsOpen());
    EXPECT_EQ(DecodeRecord<RPOP3Host>(session.IncomingList.value(0)).Password, "typed-secret");

    // The store itself refuses as well rather than writing the password away.
    EXPECT_FALSE(SavePop3List("p1", session.IncomingList));
    EXPECT_EQ(ProfileBytes("p1", StoreFileName::Pop3), pop3Before);
}

} // namespace
} // namespace velmora::test
