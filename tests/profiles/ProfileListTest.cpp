// The profile list: refill rules for CurrentProfileIndex and the primary picture, clicks, delete
// with the profile's folder, and "Set as primary".
#include "ProfileFixture.h"

#include "foundation/StoreError.h"
#include "shell/core/ShellPicture.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::test {
namespace {

namespace P = ShellPicture;

// Profile list tests over the shared fixture; the row commands' state is checked against their
// pictures.
class ProfileListTest : public ProfileFixture {
protected:
    // Profiles a, b, c (ids "a1", "b2", "c3").
    void ThreeProfiles(const QString& primaryId = QString())
    {
        // ProDefault is written only when an id is given, so a plain call leaves the list with no
        // primary profile.
        state.ProfileList = {ProfileLine("a1", "Alpha"), ProfileLine("b2", "Beta"), ProfileLine("c3", "Gamma")};
        if (!primaryId.isEmpty())
            state.AppSettings.SetValue(SettingName::ProDefault, primaryId);
    }
    [[nodiscard]] bool RowCommandsEnabled() const
    {
        bool all = true;
        // Every row command must exist and its enabled flag must agree with its picture index.
        // Mismatches are reported without stopping the test, and the result is true only if all
        // are enabled.
        for (const QString& name : ProfileListController::RowCommands()) {
            const CommandInfo* info = commands.Find(name);
            EXPECT_NE(info, nullptr);
            // A disabled link also loses its picture (raised by 500).
            EXPECT_EQ(info->enabled, info->imageIndex < CommandRegistry::DisabledPictureOffset) << name.toStdString();
            all = all && info->enabled;
        }
        return all;
    }
};

TEST_F(ProfileListTest, EmptyListDisablesRowCommandsAndForgetsTheIndex)
{
    // The stale index 2 and the stale row must both go: an empty list clears the view, resets the
    // index to -1 and disables every row command.
    state.CurrentProfileIndex = 2;
    listView.rows = {{"stale", "x", 1}};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_lvList")));
    EXPECT_TRUE(listView.rows.isEmpty());
    EXPECT_EQ(state.CurrentProfileIndex, -1);
    EXPECT_FALSE(RowCommandsEnabled());
    // A disabled command does nothing, whoever runs it.
    EXPECT_FALSE(commands.Run(QStringLiteral("actProList_Delete")));
    EXPECT_TRUE(messages.calls.isEmpty());
}

TEST_F(ProfileListTest, RowsShowNameIdAndThePrimaryPicture)
{
    ThreeProfiles("b2");
    // The links are disabled first so that the later check shows Refill turning them back on for a
    // non-empty list.
    commands.DisableLinks(ProfileListController::RowCommands());
    list.Refill();
    // Only b2's row gets the primary picture, and b2 is also stored in PrimaryProfileId and chosen
    // as the selected row.
    const QList<ProfileListRow> expected{{"Alpha", "a1", P::Profile}, {"Beta", "b2", P::PrimaryProfile},
                                         {"Gamma", "c3", P::Profile}};
    EXPECT_EQ(listView.rows, expected);
    EXPECT_EQ(state.PrimaryProfileId, "b2");
    EXPECT_EQ(listView.selected, 1);
    EXPECT_EQ(listView.focusCount, 1);
    EXPECT_TRUE(RowCommandsEnabled());
}

// The ids to store, the ProDefault value, the index before Refill, and the index and per-row
// pictures expected after it.
struct RefillCase {
    const char* label;
    QStringList ids;
    QString primaryId;
    int indexBefore;
    int expectedIndex;
    QList<int> expectedPictures;
};

class RefillIndexTest : public ProfileFixture, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(RefillIndexTest, ChoosesTheSelectedRow)
{
    const RefillCase& c = GetParam();
    for (const QString& id : c.ids)
        state.ProfileList.append(ProfileLine(id, QStringLiteral("Profile ") + id));
    // ProDefault is set even when empty, so the case with no primary still has the setting
    // present.
    state.AppSettings.SetValue(SettingName::ProDefault, c.primaryId);
    state.CurrentProfileIndex = c.indexBefore;
    list.Refill();
    EXPECT_EQ(state.CurrentProfileIndex, c.expectedIndex);
    EXPECT_EQ(listView.selected, c.expectedIndex);
    QList<int> pictures;
    for (const ProfileListRow& row : std::as_const(listView.rows))
        pictures.append(row.picture);
    EXPECT_EQ(pictures, c.expectedPictures);
}

// A valid index is kept; otherwise Refill goes to the primary row, or to row 0 when there is none.
// Index 3 of three rows is out of range, so it lands on c at 2. When two rows share the primary
// id, both get the picture and the later row, 2, is chosen. Ids must match exactly, so "ABC" marks
// only the second row, and an empty setting marks no row, even one with an empty id.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefillIndexTest,
    ::testing::Values(
        RefillCase{"NoneChosenNoPrimary", {"a", "b", "c"}, "", -1, 0, {P::Profile, P::Profile, P::Profile}},
        RefillCase{"NoneChosenGoesToPrimary", {"a", "b", "c"}, "b", -1, 1, {P::Profile, P::PrimaryProfile, P::Profile}},
        RefillCase{"PastTheEndGoesToPrimary", {"a", "b", "c"}, "c", 3, 2, {P::Profile, P::Profile, P::PrimaryProfile}},
        RefillCase{"ValidIndexIsKept", {"a", "b", "c"}, "c", 1, 1, {P::Profile, P::Profile, P::PrimaryProfile}},
        RefillCase{"LaterSharedPrimaryCounts", {"a", "b", "a"}, "a", -1, 2,
                   {P::PrimaryProfile, P::Profile, P::PrimaryProfile}},
        RefillCase{"PrimaryIdMatchesExactly", {"abc", "ABC"}, "ABC", -1, 1, {P::Profile, P::PrimaryProfile}},
        RefillCase{"NoPrimaryMarksNoEmptyId", {"", "b"}, "", -1, 0, {P::Profile, P::Profile}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileListTest, ClickFollowsTheSelection)
{
    ThreeProfiles();
    list.Refill();
    // The click alone sets the index and the row commands, without a refill.
    list.OnListClicked(2);
    EXPECT_EQ(state.CurrentProfileIndex, 2);
    EXPECT_TRUE(RowCommandsEnabled());
    list.OnListClicked(-1);
    EXPECT_EQ(state.CurrentProfileIndex, -1);
    EXPECT_FALSE(RowCommandsEnabled());
    // The refill that follows keeps nothing chosen only until it picks the primary or first row.
    list.Refill();
    EXPECT_EQ(state.CurrentProfileIndex, 0);
}

TEST_F(ProfileListTest, DeleteRemovesLineFolderAndPrimarySetting)
{
    ThreeProfiles("b2");
    // IniWidth shows that only the ProDefault line is removed when the primary profile is deleted,
    // while other settings keep their lines.
    state.AppSettings.SetValue(QStringLiteral("IniWidth"), QStringLiteral("800"));
    // b2's folder gets two files so the test can show the whole folder goes, while c3's folder is
    // left in place.
    WriteProfileFile("b2", StoreFileName::FormStruct, {FieldLine("email", "E-mail")});
    WriteProfileFile("b2", StoreFileName::SubmTemp, {QStringLiteral("x")});
    WriteProfileFile("c3", StoreFileName::FormStruct, {FieldLine("email", "E-mail")});
    list.Refill();
    ASSERT_EQ(state.CurrentProfileIndex, 1);
    messages.answers = {QStringLiteral("ok")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Delete")));
    EXPECT_EQ(MessageTexts(), QStringList{"This profile will be deleted. Do you want to proceed?"});
    EXPECT_EQ(messages.calls.at(0).kind, "question");
    EXPECT_EQ(messages.calls.at(0).caption, "CONFIRMATION REQUIRED");
    EXPECT_EQ(state.ProfileList, (QStringList{ProfileLine("a1", "Alpha"), ProfileLine("c3", "Gamma")}));
    EXPECT_EQ(state.AppSettings.lines(), QStringList{"IniWidth=800"});
    EXPECT_FALSE(QFileInfo::exists(ProfileFolder("b2")));
    EXPECT_TRUE(QFileInfo::exists(ProfileFilePath("c3", StoreFileName::FormStruct)));
    // The index stays: the row that took the deleted one's place is selected.
    EXPECT_EQ(state.CurrentProfileIndex, 1);
    EXPECT_EQ(listView.selected, 1);
    EXPECT_EQ(listView.rows.at(1).id, "c3");
    // Changes stay in memory: the program folder's files are not written.
    EXPECT_FALSE(QFileInfo::exists(ProgramFilePath(StoreFileName::GeneralSet)));
    EXPECT_FALSE(QFileInfo::exists(ProgramFilePath(StoreFileName::ProfileList)));
}

TEST_F(ProfileListTest, DeleteAnsweredNoChangesNothing)
{
    ThreeProfiles("b2");
    WriteProfileFile("b2", StoreFileName::FormStruct, {FieldLine("email", "E-mail")});
    state.CurrentProfileIndex = 1;
    const QStringList before = state.ProfileList;
    // Snapshot holds the bytes of every file under the data folder, so comparing it afterwards
    // proves nothing on disk changed.
    const auto files = Snapshot();
    messages.answers = {QStringLiteral("cancel")};
    list.DeleteProfile();
    EXPECT_EQ(state.ProfileList, before);
    EXPECT_EQ(state.AppSettings.GetValue(SettingName::ProDefault), "b2");
    EXPECT_EQ(Snapshot(), files);
}

struct LastRowCase {
    const char* label;
    QString primaryId;
    int expectedIndex;
};

class DeleteLastRowTest : public ProfileFixture, public ::testing::WithParamInterface<LastRowCase> {};

TEST_P(DeleteLastRowTest, SelectionMovesToPrimaryOrFirstRow)
{
    state.ProfileList = {ProfileLine("a1", "Alpha"), ProfileLine("b2", "Beta"), ProfileLine("c3", "Gamma")};
    state.AppSettings.SetValue(SettingName::ProDefault, GetParam().primaryId);
    // Removing the last of three rows leaves index 2 out of range. The list then chooses the
    // primary row b2 at 1, otherwise row 0, including when the deleted row c3 was itself the
    // primary.
    state.CurrentProfileIndex = 2;
    list.DeleteProfile();
    EXPECT_EQ(state.ProfileList.size(), 2);
    EXPECT_EQ(state.CurrentProfileIndex, GetParam().expectedIndex);
    EXPECT_EQ(listView.selected, GetParam().expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteLastRowTest,
                         ::testing::Values(LastRowCase{"ToPrimary", "b2", 1}, LastRowCase{"ToFirst", "", 0},
                                           LastRowCase{"DeletedPrimaryToFirst", "c3", 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProfileListTest, DeletingTheOnlyProfileEmptiesTheList)
{
    // With one profile, removing it leaves an empty list: the index goes to -1 and every row
    // command is disabled.
    state.ProfileList = {ProfileLine("a1", "Alpha")};
    state.CurrentProfileIndex = 0;
    list.DeleteProfile();
    EXPECT_TRUE(state.ProfileList.isEmpty());
    EXPECT_EQ(state.CurrentProfileIndex, -1);
    EXPECT_FALSE(RowCommandsEnabled());
}

TEST_F(ProfileListTest, ProfileWithoutFolderIsDeletedWithoutError)
{
    ThreeProfiles();
    state.CurrentProfileIndex = 0;
    // The profile has no folder at all, and deleting it must not raise an error.
    ASSERT_FALSE(QFileInfo::exists(ProfileFolder("a1")));
    EXPECT_NO_THROW(list.DeleteProfile());
    EXPECT_EQ(state.ProfileList.size(), 2);
    EXPECT_EQ(MessageTexts().size(), 1); // the question only
}

TEST_F(ProfileListTest, FolderThatCannotBeRemovedIsReportedAfterTheRefill)
{
    ThreeProfiles();
    WriteProfileFile("a1", StoreFileName::FormStruct, {FieldLine("email", "E-mail")});
    // A subfolder is added inside a1's folder, and the delete must then throw StoreWriteError. By
    // then the line is already gone and the view has been refilled exactly once, so the list
    // matches the state when the error arrives.
    ASSERT_TRUE(QDir().mkpath(JoinPath(ProfileFolder("a1"), QStringLiteral("kept"))));
    state.CurrentProfileIndex = 0;
    const int fillsBefore = listView.fills;
    EXPECT_THROW(list.DeleteProfile(), StoreWriteError);
    EXPECT_EQ(state.ProfileList, (QStringList{ProfileLine("b2", "Beta"), ProfileLine("c3", "Gamma")}));
    EXPECT_EQ(listView.fills, fillsBefore + 1);
    EXPECT_EQ(listView.rows.size(), 2);
}

TEST_F(ProfileListTest, IdThatNamesNoFolderOfItsOwnLeavesOtherFoldersAlone)
{
    // An id with a path in it came from an edited file; it must not reach outside the store.
    const QString outside = JoinPath(dataHome.path(), QStringLiteral("outside"));
    // A file is placed in a folder of the data directory that the odd id's path text points
    // toward; it must still exist after the delete.
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(SaveLineList(JoinPath(outside, QStringLiteral("keep.txt")), {QStringLiteral("x")}));
    state.ProfileList = {ProfileLine("/../../outside", "Odd")};
    state.CurrentProfileIndex = 0;
    EXPECT_NO_THROW(list.DeleteProfile());
    EXPECT_TRUE(state.ProfileList.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(JoinPath(outside, QStringLiteral("keep.txt"))));
}

TEST_F(ProfileListTest, SetAsPrimaryWithoutSelectionDoesNothing)
{
    ThreeProfiles("a1");
    list.Refill();
    // The state still holds a chosen profile, but the view reports no selection. The command still
    // runs and returns true, yet changes no setting, does not refill and shows no message.
    listView.selected = -1;
    const int fills = listView.fills;
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Default")));
    EXPECT_EQ(state.AppSettings.GetValue(SettingName::ProDefault), "a1");
    EXPECT_EQ(listView.fills, fills);
    EXPECT_TRUE(messages.calls.isEmpty());
}

struct PrimaryCase {
    const char* label;
    QStringList settingsBefore;
    QStringList settingsAfter;
};

class SetPrimaryTest : public ProfileFixture, public ::testing::WithParamInterface<PrimaryCase> {};

TEST_P(SetPrimaryTest, StoresTheSelectedRowsId)
{
    state.ProfileList = {ProfileLine("a1", "Alpha"), ProfileLine("b2", "Beta"), ProfileLine("c3", "Gamma")};
    // Selection is split on purpose: the state's index is 0 while the view selects row 2.
    // MakePrimary follows the view, and the refill it triggers keeps the state's index.
    state.AppSettings = SettingsList(GetParam().settingsBefore);
    state.CurrentProfileIndex = 0;
    list.Refill();
    listView.selected = 2;
    list.MakePrimary();
    EXPECT_EQ(state.AppSettings.lines(), GetParam().settingsAfter);
    EXPECT_EQ(state.PrimaryProfileId, "c3");
    EXPECT_EQ(listView.rows.at(2).picture, P::PrimaryProfile);
    EXPECT_EQ(listView.rows.at(0).picture, P::Profile);
    // The refill keeps the chosen profile.
    EXPECT_EQ(state.CurrentProfileIndex, 0);
    EXPECT_FALSE(QFileInfo::exists(ProgramFilePath(StoreFileName::GeneralSet)));
}

// A missing ProDefault line is appended after the other settings, while an existing one is
// rewritten where it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPrimaryTest,
    ::testing::Values(PrimaryCase{"Appended", {"IniWidth=700"}, {"IniWidth=700", "ProDefault=c3"}},
                      PrimaryCase{"ReplacedInPlace", {"ProDefault=a1", "IniWidth=700"}, {"ProDefault=c3", "IniWidth=700"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
