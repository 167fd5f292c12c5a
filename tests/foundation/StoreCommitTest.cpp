// A command's files change together or not at all: every counted step of a commit fails in turn,
// the process dies before every step in turn, and a file that cannot be read is an error.

#include "common/UnreadableFiles.h"
#include "TempStoreEnvironment.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace {

using Files = std::map<QString, QByteArray>;

class StoreCommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteBytes(path("submtemp.vdb"), "a\x03\r\nb\x03\r\nc\x03\r\n"));
        ASSERT_TRUE(WriteBytes(path("dbmain.vdb"), "old1\x03\r\nold2\x03\r\n"));
        ASSERT_TRUE(WriteBytes(path("replsent.vdb"), "r1\r\n"));
        before = Snapshot();
    }
    void TearDown() override { StoreFaults::Clear(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Every file of the folder with its bytes.
    Files Snapshot() const
    {
        Files files;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files[name] = FileBytes(path(name));
        return files;
    }

    // The command of the tests: one file replaced, one appended to, one removed.
    void RunCommand() const
    {
        StoreCommit commit(dir.path());
        commit.ReplaceLines(path("submtemp.vdb"), {"b\x03"});
        commit.AppendLines(path("dbmain.vdb"), {"a\x03", "c\x03"});
        commit.Remove(path("replsent.vdb"));
        commit.Commit();
    }

    Files After() const
    {
        Files files = before;
        files["submtemp.vdb"] = "b\x03\r\n";
        files["dbmain.vdb"] = "old1\x03\r\nold2\x03\r\na\x03\r\nc\x03\r\n";
        files.erase("replsent.vdb");
        return files;
    }

    int StepsOfACleanCommit()
    {
        QTemporaryDir other;
        const Files saved = before;
        StoreFaults::Clear();
        RunCommand();
        const int steps = StoreFaults::Steps();
        // back to the starting files for the test itself
        for (const auto& [name, bytes] : saved)
            EXPECT_TRUE(WriteBytes(path(name), bytes));
        EXPECT_EQ(Snapshot(), saved);
        return steps;
    }

    QTemporaryDir dir;
    Files before;
};

TEST_F(StoreCommitTest, ChangesEveryFileAndLeavesNothingBeside)
{
    RunCommand();
    EXPECT_EQ(Snapshot(), After());
}

TEST_F(StoreCommitTest, AnEmptyCommitTouchesNothing)
{
    StoreCommit commit(dir.path());
    EXPECT_TRUE(commit.IsEmpty());
    commit.Commit();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StoreCommitTest, AMissingFolderIsAnErrorNamingTheFile)
{
    StoreCommit commit(path("gone"));
    commit.ReplaceLines(path("gone/submtemp.vdb"), {"x"});
    try {
        commit.Commit();
        FAIL() << "no error";
    } catch (const StoreWriteError& error) {
        EXPECT_EQ(QString::fromStdString(error.what()),
                  FileNotWrittenText(path("gone/submtemp.vdb"), QStringLiteral("its folder does not exist")));
    }
}

// Each step (write, fsync, rename, truncate, unlink, folder fsync) fails in turn: the files are
// all as before (and an error names a file of the folder and the cause) or all as after, and the
// same command run again completes.
TEST_F(StoreCommitTest, EachFailingStepLeavesAllBeforeOrAllAfter)
{
    const int steps = StepsOfACleanCommit();
    ASSERT_GT(steps, 8);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        StoreFaults::FailStep(step, ENOSPC);
        bool failed = false;
        try {
            RunCommand();
        } catch (const StoreWriteError& error) {
            failed = true;
            const QString text = QString::fromStdString(error.what());
            EXPECT_TRUE(text.startsWith(QStringLiteral("The file ") + dir.path())) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("could not be written: No space left on device"))) << text.toStdString();
        }
        StoreFaults::Clear();
        StoreCommit::Recover(dir.path());
        const Files now = Snapshot();
        if (failed)
            EXPECT_EQ(now, before);
        else
            EXPECT_EQ(now, After());
        if (failed)
            RunCommand();
        EXPECT_EQ(Snapshot(), After());
        for (const auto& [name, bytes] : before)
            ASSERT_TRUE(WriteBytes(path(name), bytes));
        ASSERT_EQ(Snapshot(), before);
    }
}

// The process dies right before each step in turn (a crash between two files included); the next
// Recover leaves the files all as before or all as after, never a mixture.
TEST_F(StoreCommitTest, ACrashBeforeAnyStepIsRecoveredToAllBeforeOrAllAfter)
{
    const int steps = StepsOfACleanCommit();
    int sawBefore = 0;
    int sawAfter = 0;
    for (int step = 1; step <= steps + 1; ++step) {
        SCOPED_TRACE(step);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StoreFaults::CrashAtStep(step);
            try {
                RunCommand();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), step <= steps ? 86 : 0);
        StoreCommit::Recover(dir.path());
        const Files now = Snapshot();
        if (now == before)
            ++sawBefore;
        else
            EXPECT_EQ(now, After());
        if (now == After())
            ++sawAfter;
        for (const auto& [name, bytes] : before)
            ASSERT_TRUE(WriteBytes(path(name), bytes));
        for (const auto& [name, bytes] : Snapshot())
            if (!before.count(name))
                QFile::remove(path(name));
    }
    // the commit point lies inside the run: both outcomes happened
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

TEST_F(StoreCommitTest, ALeftoverRecordIsFinishedBeforeTheNextCommit)
{
    const int steps = StepsOfACleanCommit();
    // Die right after the commit point (the record's rename and its folder fsync) but before
    // anything was applied: find that step by looking for the record.
    int crashStep = 0;
    for (int step = 1; step <= steps && crashStep == 0; ++step) {
        const pid_t child = fork();
        if (child == 0) {
            StoreFaults::CrashAtStep(step);
            RunCommand();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (QFileInfo::exists(path(QString::fromLatin1(StoreCommit::RecordName))) && FileBytes(path("submtemp.vdb")) == before["submtemp.vdb"])
            crashStep = step;
        else {
            StoreCommit::Recover(dir.path());
            for (const auto& [name, bytes] : before)
                ASSERT_TRUE(WriteBytes(path(name), bytes));
        }
    }
    ASSERT_GT(crashStep, 0);
    // The next command of the folder first finishes the interrupted one.
    StoreCommit next(dir.path());
    next.AppendLines(path("dbmain.vdb"), {"z\x03"});
    next.Commit();
    Files expected = After();
    expected["dbmain.vdb"] += "z\x03\r\n";
    EXPECT_EQ(Snapshot(), expected);
}

TEST_F(StoreCommitTest, ATornRecordIsDroppedWithItsStagedFiles)
{
    ASSERT_TRUE(WriteBytes(path("submtemp.vdb.new"), "half"));
    ASSERT_TRUE(WriteBytes(path("dbmain.vdb.add"), "x\x03\r\n"));
    ASSERT_TRUE(WriteBytes(path(StoreCommit::RecordName), "velmora store commit 1\nreplace\tsubmtemp.vdb\n"));
    StoreCommit::Recover(dir.path());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StoreCommitTest, ARecordCannotReachOutsideItsFolder)
{
    ASSERT_TRUE(WriteBytes(path(StoreCommit::RecordName), "velmora store commit 1\nremove\t../x\nend\t1\n"));
    StoreCommit::Recover(dir.path());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(StoreCommitTest, AFolderInAFilesPlaceFailsBeforeTheCommitPoint)
{
    ASSERT_TRUE(QFile::remove(path("submtemp.vdb")));
    ASSERT_TRUE(QDir().mkdir(path("submtemp.vdb")));
    before = Snapshot();
    try {
        RunCommand();
        FAIL() << "committed over a folder";
    } catch (const StoreWriteError& error) {
        EXPECT_EQ(QString::fromStdString(error.what()), FileNotWrittenText(path("submtemp.vdb"), QStringLiteral("it is a folder")));
    }
    EXPECT_FALSE(QFileInfo::exists(path(StoreCommit::RecordName)));
    EXPECT_EQ(Snapshot(), before);
    // the folder is usable again for the next command once the file is back
    ASSERT_TRUE(QDir().rmdir(path("submtemp.vdb")));
    RunCommand();
}

TEST_F(StoreCommitTest, AnAppendEndsALastLineThatHasNoLineEnd)
{
    ASSERT_TRUE(WriteBytes(path("dbmain.vdb"), "old1\x03\r\nhand-edited\x03"));
    StoreCommit commit(dir.path());
    commit.AppendLines(path("dbmain.vdb"), {"a\x03"});
    commit.Commit();
    EXPECT_EQ(FileBytes(path("dbmain.vdb")), QByteArray("old1\x03\r\nhand-edited\x03\r\na\x03\r\n"));
}

struct UnreadableCase {
    const char* name;
    void (*make)(const QString& path);
};


class UnreadableFileTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFileTest, IsAnErrorNamingTheFileNeverAnEmptyList)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dbmain.vdb"));
    GetParam().make(file);
    try {
        (void)LoadLineList(file);
        FAIL() << "read as a list";
    } catch (const StoreReadError& error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).startsWith(QStringLiteral("The file %1 could not be read: ").arg(file)))
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableFileTest,
                         ::testing::Values(UnreadableCase{"Folder", MakeFolder}, UnreadableCase{"Fifo", MakeFifo},
                                           UnreadableCase{"Socket", MakeSocket}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::test
