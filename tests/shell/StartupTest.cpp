// Start of a session (the first mode, the first window size) and its end through the exit
// command, against real store files in a temporary data folder.
#include "ShellFixture.h"

#include "foundation/StoreFile.h"

#include <QDir>
#include <QFile>

namespace velmora::test {
namespace {

class StartupTest : public ShellFixture {
protected:
    // Replaces "Profile operator" so the test sees which profile it was asked to open.
    void RecordOperatorMode(bool opens)
    {
        // Records the profile index current at the moment operator mode is asked for. It enters
        // the operator list only when opens is true, so the test can see the start-up fallback
        // when it does not.
        commands.SetHandler(QStringLiteral("actMainWork01"), [this, opens] {
            operatorOpenedFor.append(state.CurrentProfileIndex);
            if (opens)
                shell.EnterOperatorList(true);
        });
    }
    QList<int> operatorOpenedFor;
};

TEST_F(StartupTest, WithoutFilesTheListManagerOpensAtTheMinimumSizeCentred)
{
    startup.StartSession();
    EXPECT_EQ(shell.ActiveMode(), ShellMode::ProfileListManager);
    // Default screen 1920 x 1080 and the minimum window 600 x 465 give the centred top-left (660,
    // 307).
    EXPECT_EQ(view.geometry, QRect(660, 307, 600, 465));
    ASSERT_TRUE(view.shownProfiles.has_value());
    EXPECT_TRUE(view.shownProfiles->isEmpty());
    // -1 means that no profile is selected.
    EXPECT_EQ(state.CurrentProfileIndex, -1);
    EXPECT_TRUE(messages.calls.isEmpty());
}

TEST_F(StartupTest, PrimaryIdDifferingOnlyInLetterCaseOpensTheListManager)
{
    // The primary id differs from the stored id only in letter case, and this test expects no
    // match.
    WriteStore({"ProDefault=ABC123"}, {ProfileLine("abc123", "Shop")});
    RecordOperatorMode(true);
    startup.StartSession();
    EXPECT_TRUE(operatorOpenedFor.isEmpty());
    EXPECT_EQ(shell.ActiveMode(), ShellMode::ProfileListManager);
    EXPECT_EQ(state.CurrentProfileIndex, -1);
}

TEST_F(StartupTest, OfTwoLinesCarryingThePrimaryIdTheLaterOneIsOpened)
{
    // Id p1 is at index 0 and index 2. The later line, index 2 ("Third"), is expected to be
    // opened.
    WriteStore({"ProDefault=p1"},
               {ProfileLine("p1", "First"), ProfileLine("q2", "Other"), ProfileLine("p1", "Third"),
                ProfileLine("r3", "Last")});
    RecordOperatorMode(true);
    startup.StartSession();
    EXPECT_EQ(operatorOpenedFor, QList<int>{2});
    EXPECT_EQ(state.CurrentProfile.Name, "Third");
    EXPECT_EQ(state.PrimaryProfileId, "p1");
    EXPECT_EQ(shell.ActiveMode(), ShellMode::OperatorList);
    // The title uses the opened profile's name in upper case.
    EXPECT_EQ(view.title, "THIRD : List of submissions");
}

TEST_F(StartupTest, WhenOperatorModeDoesNotOpenTheListManagerIsShown)
{
    WriteStore({"ProDefault=p1"}, {ProfileLine("p1", "Shop")});
    RecordOperatorMode(false);
    startup.StartSession();
    // Operator mode was asked for with index 0 but did not open, so start-up falls back to the
    // list manager.
    EXPECT_EQ(operatorOpenedFor, QList<int>{0});
    EXPECT_EQ(shell.ActiveMode(), ShellMode::ProfileListManager);
}

// errorCount is the number of "mistake" messages mentioning "whole number" that start-up is
// expected to show.
struct StoredSizeCase {
    const char* label;
    QStringList settings;
    QSize expected;
    int errorCount;
};

class StoredSizeTest : public StartupTest, public ::testing::WithParamInterface<StoredSizeCase> {};

TEST_P(StoredSizeTest, WindowTakesTheStoredSizeHeldToTheMinimum)
{
    const StoredSizeCase& c = GetParam();
    WriteStore(c.settings, {});
    // An odd screen size checks the centring. For example, 1000 x 700 must sit at ((1600 - 1000) /
    // 2, (1200 - 700) / 2) = (300, 250).
    view.screen = QSize(1600, 1200);
    startup.StartSession();
    ASSERT_TRUE(view.geometry.has_value());
    EXPECT_EQ(view.geometry->size(), c.expected);
    EXPECT_EQ(view.geometry->topLeft(), QPoint((1600 - c.expected.width()) / 2, (1200 - c.expected.height()) / 2));
    int errors = 0;
    for (const auto& call : messages.calls)
        errors += call.kind == "mistake" && call.text.contains("whole number") ? 1 : 0;
    EXPECT_EQ(errors, c.errorCount);
    EXPECT_EQ(shell.ActiveMode(), ShellMode::ProfileListManager) << "start-up goes on after a bad value";
}

// Each bad dimension falls back to its own minimum with one error, while the other dimension keeps
// its stored value. "wide" gives width 600 but keeps height 700, and 512.5 is rejected to 465.
// Values that are too small are raised to 600 x 465 with no error, and key names match in any
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StoredSizeTest,
    ::testing::Values(StoredSizeCase{"defaults", {}, QSize(600, 465), 0},
                      StoredSizeCase{"stored", {"IniWidth=1000", "IniHeight=700"}, QSize(1000, 700), 0},
                      StoredSizeCase{"names_any_case", {"iniwidth=900", "INIHEIGHT=650"}, QSize(900, 650), 0},
                      StoredSizeCase{"too_small", {"IniWidth=300", "IniHeight=200"}, QSize(600, 465), 0},
                      StoredSizeCase{"width_not_a_number", {"IniWidth=wide", "IniHeight=700"}, QSize(600, 700), 1},
                      StoredSizeCase{"height_fraction", {"IniWidth=800", "IniHeight=512.5"}, QSize(800, 465), 1},
                      StoredSizeCase{"both_bad", {"IniWidth=8oo", "IniHeight=x"}, QSize(600, 465), 2}),
    [](const auto& info) { return std::string(info.param.label); });

class QuitTest : public StartupTest {
protected:
    void StartWithOneProfile()
    {
        // ProDefault=zz matches no stored id, so start-up ends in the list manager. The files are
        // removed afterwards so each quit test can tell whether exiting writes them.
        WriteStore({"ProDefault=zz", "WebSiteUrl=https://example.org/"}, {ProfileLine("p1", "Shop")});
        startup.StartSession();
        ASSERT_TRUE(QFile::remove(ProgramFilePath(StoreFileName::GeneralSet)));
        ASSERT_TRUE(QFile::remove(ProgramFilePath(StoreFileName::ProfileList)));
        // Cleared so only the messages from exiting are counted.
        messages.calls.clear();
    }
};

TEST_F(QuitTest, AnsweredNoWritesNothingAndKeepsTheMode)
{
    StartWithOneProfile();
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Help")));
    // Set by hand so the test can check that cancelling leaves it unchanged.
    state.CurrentMode = QStringLiteral("subm-list");
    messages.answers = {"cancel"};

    ASSERT_TRUE(commands.Run(QStringLiteral("actMainExit")));

    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, "question");
    EXPECT_EQ(messages.calls[0].caption, "CONFIRMATION REQUIRED");
    EXPECT_EQ(messages.calls[0].text, "The program will exit. Do you want to proceed?");
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::GeneralSet)));
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::ProfileList)));
    EXPECT_EQ(view.closeCount, 0);
    EXPECT_EQ(shell.ActiveMode(), ShellMode::StartPage);
    EXPECT_EQ(state.CurrentMode, "subm-list");
}

TEST_F(QuitTest, AnsweredYesWritesSizeSettingsAndProfileListThenCloses)
{
    StartWithOneProfile();
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Help")));
    // Added only in memory. The written profile list must include it, so exiting writes
    // state.ProfileList rather than the file read at start.
    state.ProfileList.append(ProfileLine("n2", "Added in memory"));
    // Expected to appear as IniWidth=1034 and IniHeight=777, appended after the settings loaded at
    // start.
    view.outerSize = QSize(1034, 777);
    messages.answers = {"ok"};

    ASSERT_TRUE(commands.Run(QStringLiteral("actMainExit")));

    EXPECT_EQ(LoadLineList(ProgramFilePath(StoreFileName::GeneralSet)),
              QStringList({"ProDefault=zz", "WebSiteUrl=https://example.org/", "IniWidth=1034", "IniHeight=777"}));
    EXPECT_EQ(LoadLineList(ProgramFilePath(StoreFileName::ProfileList)),
              QStringList({ProfileLine("p1", "Shop"), ProfileLine("n2", "Added in memory")}));
    EXPECT_EQ(view.closeCount, 1);
}

TEST_F(QuitTest, WhenTheSettingsCannotBeWrittenTheWindowStaysOpen)
{
    StartWithOneProfile();
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Help")));
    // A folder where the settings file should be: it cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(ProgramFilePath(StoreFileName::GeneralSet)));
    messages.answers = {"ok"};

    ASSERT_TRUE(commands.Run(QStringLiteral("actMainExit")));

    EXPECT_EQ(view.closeCount, 0);
    // Two messages are expected: first the exit confirmation, then the mistake reporting the
    // failed write.
    ASSERT_EQ(messages.calls.size(), 2);
    EXPECT_EQ(messages.calls[1].kind, "mistake");
    EXPECT_EQ(messages.calls[1].caption, "OPERATION RESTRICTED");
}

} // namespace
} // namespace velmora::test
