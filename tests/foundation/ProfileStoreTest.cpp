// The profile store: program and profile folders in the user's data folder, seeding with the
// supplied files, every store file's load and save, appends, password protection on save, and the
// deletion of a profile's store.

#include "RecordSamples.h"
#include "TempStoreEnvironment.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/StoreError.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A ten-character profile id. Its folder is named pro followed by the id.
const QString profileId = QStringLiteral("0512347kqz");

class ProfileStoreTest : public ::testing::Test {
protected:
    // Builds the expected path by hand, not through ProfileFilePath, so the tests check the layout
    // on disk.
    QString profileFile(const char* name) const { return env.dataHome() + "/Velmora/pro0512347kqz/" + name; }
    TempStoreEnvironment env;
};

TEST_F(ProfileStoreTest, ProgramFolderIsTheUsersDataFolderCreatedOnFirstUse)
{
    const QString expected = env.dataHome() + "/Velmora/";
    // The program folder does not exist until ProgramFolder is first called, which creates it.
    // That path ends with a slash, while ProfileFolder's does not.
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(ProgramFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(ProfileFolder(profileId), expected + "pro0512347kqz");
    EXPECT_EQ(ProgramFilePath(StoreFileName::ProfileList), expected + "profilelist.vdb");
    EXPECT_EQ(ProfileFilePath(profileId, StoreFileName::DbMain), expected + "pro0512347kqz/dbmain.vdb");
}

TEST_F(ProfileStoreTest, ProgramFolderHoldsEverySuppliedFile)
{
    const QString folder = ProgramFolder();
    // Every file below the supplied folder, at any depth, must appear at the same relative path in
    // the program folder with equal bytes.
    const QDir supplied(SuppliedFolder());
    QDirIterator it(supplied.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_EQ(FileBytes(folder + supplied.relativeFilePath(file)), FileBytes(file)) << file.toStdString();
    }
}

TEST_F(ProfileStoreTest, SeedingCopiesMissingFilesAndKeepsTheUsers)
{
    // SeedFolder copies from supplied into data. The template the user already has is kept, and
    // the missing manual and the help file in a subfolder are copied.
    const QString supplied = env.root() + "/supplied";
    const QString data = env.root() + "/seeded";
    ASSERT_TRUE(QDir().mkpath(supplied + "/help"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(WriteBytes(supplied + "/webformtmpl.htm", "template"));
    ASSERT_TRUE(WriteBytes(supplied + "/usermanual.htm", "manual"));
    ASSERT_TRUE(WriteBytes(supplied + "/help/index.htm", "help"));
    ASSERT_TRUE(WriteBytes(data + "/webformtmpl.htm", "the user's own"));
    SeedFolder(supplied, data);
    EXPECT_EQ(FileBytes(data + "/webformtmpl.htm"), "the user's own");
    EXPECT_EQ(FileBytes(data + "/usermanual.htm"), "manual");
    EXPECT_EQ(FileBytes(data + "/help/index.htm"), "help");
}

TEST_F(ProfileStoreTest, MissingFilesAreEmptyLists)
{
    // No file has been written, so each loader must give an empty list instead of failing.
    EXPECT_TRUE(LoadAppSettings().lines().isEmpty());
    EXPECT_TRUE(LoadProfileList().isEmpty());
    EXPECT_TRUE(LoadProfileSettings(profileId).lines().isEmpty());
    EXPECT_TRUE(LoadFormStruct(profileId).isEmpty());
    EXPECT_TRUE(LoadPop3List(profileId).isEmpty());
    EXPECT_TRUE(LoadDatabase(profileId).isEmpty());
    EXPECT_TRUE(LoadKeptSubmissions(profileId).isEmpty());
}

TEST_F(ProfileStoreTest, ProgramFilesRoundTrip)
{
    SettingsList settings;
    settings.SetValue(SettingName::IniWidth, "800");
    settings.SetValue(SettingName::ProDefault, profileId);
    ASSERT_TRUE(SaveAppSettings(settings));
    // The profile list keeps an empty line and a malformed line as they are.
    const LineList profiles{EncodeRecord(Sample<RProfileUnit>::record()), "", "malformed"};
    ASSERT_TRUE(SaveProfileList(profiles));
    // GetValue takes lower-case names for the mixed-case keys written, and a key never set gives
    // empty text.
    EXPECT_EQ(LoadAppSettings().GetValue("inidefault"), "");
    EXPECT_EQ(LoadAppSettings().GetValue("prodefault"), profileId);
    EXPECT_EQ(LoadProfileList(), profiles);
    // Settings are written as Name=value lines with CRLF endings, in the order they were set.
    EXPECT_EQ(FileBytes(env.dataHome() + "/Velmora/generalset.vdb"), "IniWidth=800\r\nProDefault=0512347kqz\r\n");
}

using SaveFn = bool (*)(const QString&, const LineList&);
using LoadFn = LineList (*)(const QString&);

// One profile file: its name, its save and load functions, and a sample line for it.
struct ProfileFileCase {
    const char* file;
    SaveFn save;
    LoadFn load;
    QString line;
};

class ProfileFileTest : public ProfileStoreTest, public ::testing::WithParamInterface<ProfileFileCase> {};

TEST_P(ProfileFileTest, SavesIntoItsFileAndLoadsBackUnchanged)
{
    // The sample line appears twice, with an empty and a malformed line between. This checks that
    // lines are kept as they are and in order, duplicates included.
    const LineList lines{GetParam().line, "", "malformed line", GetParam().line};
    // Saving into a profile whose folder was never made fails rather than creating the folder.
    EXPECT_FALSE(GetParam().save(profileId, lines)) << "profile folder does not exist yet";
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    ASSERT_TRUE(GetParam().save(profileId, lines));
    EXPECT_TRUE(QFileInfo::exists(profileFile(GetParam().file)));
    EXPECT_EQ(GetParam().load(profileId), lines);
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileFileTest,
    ::testing::Values(ProfileFileCase{"fstruct.vdb", &SaveFormStruct, &LoadFormStruct, Sample<RFormStructUnit>::line()},
        ProfileFileCase{"pop3.vdb", &SavePop3List, &LoadPop3List, Line("p1|Main|h|110|u||yes|none|")},
        ProfileFileCase{"smtp.vdb", &SaveSmtpList, &LoadSmtpList, Line("s1|Out|h|25|u||Velmora|yes|me@x|none|")},
        ProfileFileCase{"rtlist.vdb", &SaveReplyTemplates, &LoadReplyTemplates, Sample<RReplyUnit>::line()},
        ProfileFileCase{"submtemp.vdb", &SaveSubmissions, &LoadSubmissions, Sample<RMailUnitIn>::line()},
        ProfileFileCase{"repltemp.vdb", &SaveReplies, &LoadReplies, Sample<RMailUnitOut>::line()},
        ProfileFileCase{"dbmain.vdb", &SaveDatabase, &LoadDatabase, Sample<RDatabaseUnit>::line()}),
    [](const auto& info) { return QString::fromLatin1(info.param.file).section('.', 0, 0).toStdString(); });

TEST_F(ProfileStoreTest, ProfileSettingsRoundTrip)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    SettingsList settings;
    settings.SetValue(SettingName::KeepInput, "yes");
    settings.SetValue(SettingName::KeepOutput, "no");
    settings.SetValue(SettingName::DelOrder, "send");
    ASSERT_TRUE(SaveProfileSettings(profileId, settings));
    // Keys are written in the order they were set.
    EXPECT_EQ(FileBytes(profileFile("generalset.vdb")), "KeepInput=yes\r\nKeepOutput=no\r\nDelOrder=send\r\n");
    EXPECT_EQ(LoadProfileSettings(profileId).GetValue("delorder"), "send");
}

TEST_F(ProfileStoreTest, KeptRecordsAreAppended)
{
    // Appending also needs the profile folder. Each call adds one line at the end, so two appends
    // of the same record give two equal lines.
    EXPECT_FALSE(AppendKeptSubmission(profileId, Sample<RMailUnitIn>::record()));
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    ASSERT_TRUE(AppendKeptSubmission(profileId, Sample<RMailUnitIn>::record()));
    ASSERT_TRUE(AppendKeptSubmission(profileId, Sample<RMailUnitIn>::record()));
    ASSERT_TRUE(AppendKeptReply(profileId, Sample<RMailUnitOut>::record()));
    EXPECT_EQ(LoadKeptSubmissions(profileId), (LineList{Sample<RMailUnitIn>::line(), Sample<RMailUnitIn>::line()}));
    EXPECT_EQ(LoadKeptReplies(profileId), LineList{Sample<RMailUnitOut>::line()});
}

TEST_F(ProfileStoreTest, PlainPasswordsAreStoredProtected)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    // The second line is malformed and the third has abc in the port field. Only a line that
    // decodes has its password protected, and the others are written back as they were.
    const LineList pop3{Line("p1|Main|pop.x|110|user|s3cret-pw|yes|"), "malformed", Line("p2|Old|h|abc|u|plainpw|no|")};
    const LineList smtp{Line("s1|Out|smtp.x|25|user|s3cret-pw|Velmora|yes|me@x|")};
    ASSERT_TRUE(SavePop3List(profileId, pop3));
    ASSERT_TRUE(SaveSmtpList(profileId, smtp));
    EXPECT_FALSE(FileBytes(profileFile("pop3.vdb")).contains("s3cret-pw"));
    EXPECT_FALSE(FileBytes(profileFile("smtp.vdb")).contains("s3cret-pw"));

    const LineList storedPop3 = LoadPop3List(profileId);
    ASSERT_EQ(storedPop3.size(), 3);
    const RPOP3Host host = DecodeRecord<RPOP3Host>(storedPop3[0]);
    EXPECT_TRUE(IsProtectedPassword(host.Password));
    EXPECT_EQ(UnprotectPassword(host.Password), "s3cret-pw");
    EXPECT_EQ(host.Name, "Main");
    EXPECT_EQ(storedPop3[1], "malformed");
    EXPECT_EQ(storedPop3[2], pop3[2]) << "a line that cannot be decoded is written as it was";
    const RSMTPHost route = DecodeRecord<RSMTPHost>(LoadSmtpList(profileId).value(0));
    EXPECT_EQ(UnprotectPassword(route.Password), "s3cret-pw");
    EXPECT_EQ(route.SenderEmail, "me@x");
}

TEST_F(ProfileStoreTest, SignInSecretsAreStoredProtected)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    // An OAuth2 entry: no password, a client secret and a refresh token in clear in memory.
    const LineList pop3{Line("p1|Main|pop.x|995|user||yes|tls|oauth2|google|cid|sec-Ret|rt-Refresh-7||||")};
    const LineList smtp{Line("s1|Out|smtp.x|465|user||Velmora|yes|me@x|tls|oauth2|custom|cid||rt-Refresh-8|"
                             "https://id.x/a|https://id.x/t|mail|")};
    ASSERT_TRUE(SavePop3List(profileId, pop3));
    ASSERT_TRUE(SaveSmtpList(profileId, smtp));
    // Each secret is looked for in both files, so none of them appears in clear in either.
    for (const char* secret : {"sec-Ret", "rt-Refresh-7", "rt-Refresh-8"}) {
        EXPECT_FALSE(FileBytes(profileFile("pop3.vdb")).contains(secret)) << secret;
        EXPECT_FALSE(FileBytes(profileFile("smtp.vdb")).contains(secret)) << secret;
    }
    const RPOP3Host host = DecodeRecord<RPOP3Host>(LoadPop3List(profileId).value(0));
    EXPECT_EQ(host.Password, "");
    EXPECT_EQ(UnprotectPassword(host.OAuthClientSecret), "sec-Ret");
    EXPECT_EQ(UnprotectPassword(host.OAuthRefreshToken), "rt-Refresh-7");
    EXPECT_EQ(host.OAuthClientId, "cid");
    const RSMTPHost route = DecodeRecord<RSMTPHost>(LoadSmtpList(profileId).value(0));
    EXPECT_EQ(route.OAuthClientSecret, "") << "an empty secret stays empty";
    EXPECT_EQ(UnprotectPassword(route.OAuthRefreshToken), "rt-Refresh-8");
    EXPECT_EQ(route.OAuthTokenUrl, "https://id.x/t");
    EXPECT_EQ(route.OAuthScope, "mail");
}

TEST_F(ProfileStoreTest, ProtectedPasswordsAreWrittenUnchanged)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    // Saving a loaded list again keeps the sealed value as it was, whereas a fresh seal would
    // differ because each protection takes a new nonce.
    ASSERT_TRUE(SavePop3List(profileId, {Line("p1|Main|pop.x|110|user|pw|yes|")}));
    const LineList once = LoadPop3List(profileId);
    ASSERT_TRUE(SavePop3List(profileId, once));
    EXPECT_EQ(LoadPop3List(profileId), once);
}

TEST_F(ProfileStoreTest, DeleteRemovesEveryFileAndTheFolder)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    ASSERT_TRUE(SaveDatabase(profileId, {"x"}));
    // A hidden file and a file of another name and case must go too.
    ASSERT_TRUE(WriteBytes(profileFile(".hidden"), "h"));
    ASSERT_TRUE(WriteBytes(profileFile("Other.TXT"), "o"));
    EXPECT_TRUE(DeleteProfileStore(profileId));
    EXPECT_FALSE(QFileInfo::exists(ProfileFolder(profileId)));
    // Deleting a store that is already gone counts as success.
    EXPECT_TRUE(DeleteProfileStore(profileId)) << "nothing left to delete";
}

TEST_F(ProfileStoreTest, DeleteReportsARemainingSubFolder)
{
    ASSERT_TRUE(EnsureProfileFolder(profileId));
    ASSERT_TRUE(SaveDatabase(profileId, {"x"}));
    // A subfolder holding a file is not removed, so the delete reports failure even though the
    // store's own files are gone.
    ASSERT_TRUE(QDir().mkpath(profileFile("sub")));
    ASSERT_TRUE(WriteBytes(profileFile("sub/inner.txt"), "i"));
    EXPECT_FALSE(DeleteProfileStore(profileId));
    EXPECT_FALSE(QFileInfo::exists(profileFile("dbmain.vdb")));
    EXPECT_TRUE(QFileInfo::exists(profileFile("sub/inner.txt")));
}

TEST_F(ProfileStoreTest, AProfileFolderThatCannotBeMadeEndsTheCommandNamingIt)
{
    // The first id's folder can be made. For the second id, a plain file takes the folder's path,
    // so making it fails and the StoreWriteError names that path.
    EnsureProfileFolderOrThrow(profileId);
    EXPECT_TRUE(QFileInfo(ProfileFolder(profileId)).isDir());
    const QString other = QStringLiteral("0512347abc");
    ASSERT_TRUE(WriteBytes(ProfileFolder(other), "a file where the folder belongs"));
    try {
        EnsureProfileFolderOrThrow(other);
        ADD_FAILURE() << "no error";
    } catch (const StoreWriteError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), "The folder of the profile could not be created: " + ProfileFolder(other));
    }
}

TEST_F(ProfileStoreTest, UnusableIdsTouchNothing)
{
    // A profile list and a folder named just pro stand by. The empty id would name pro itself, and
    // the other ids climb out of it, yet neither may change.
    ASSERT_TRUE(SaveProfileList({"keep"}));
    ASSERT_TRUE(QDir().mkpath(env.dataHome() + "/Velmora/pro"));
    for (const QString& id : {QString(), QStringLiteral("/.."), QStringLiteral("x/../..")}) {
        EXPECT_FALSE(IsUsableProfileId(id));
        EXPECT_FALSE(DeleteProfileStore(id));
        EXPECT_FALSE(EnsureProfileFolder(id));
        EXPECT_FALSE(SaveDatabase(id, {"x"}));
    }
    EXPECT_EQ(LoadProfileList(), LineList{"keep"});
    EXPECT_TRUE(QFileInfo(env.dataHome() + "/Velmora/pro").isDir());
}

} // namespace
} // namespace velmora::test
