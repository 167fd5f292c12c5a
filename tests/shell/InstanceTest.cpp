// The real program started twice with the same data folder: the second copy ends at once with
// exit code 0 while the first keeps running; once the first is gone a new copy takes over.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets its own temporary data folder, so lock files and started copies never mix between
// tests.
class InstanceTest : public ::testing::Test {
protected:
    ~InstanceTest() override
    {
        // Copies still running at the end of a test, even after a failed assertion, are killed and
        // awaited before the temporary folder goes.
        for (auto& process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    QProcess& Start()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Every copy started by one fixture sees the same data folder, so they all meet the same
        // lock file.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setProgram(QStringLiteral(VELMORA_PROGRAM));
        process->start();
        // EXPECT rather than ASSERT, so a copy that failed to start is still kept and later
        // cleaned up.
        EXPECT_TRUE(process->waitForStarted(30000));
        started.push_back(std::move(process));
        // The reference stays valid as more copies are pushed, since only the owning pointers
        // move.
        return *started.back();
    }

    // The process id written in the lock file, or 0.
    [[nodiscard]] qint64 LockHolder() const
    {
        QFile lock(dataHome.filePath(QStringLiteral("Velmora/velmora.lock")));
        if (!lock.open(QIODevice::ReadOnly))
            return 0;
        // Text that is not a number also gives 0, e.g. "4512\n" gives 4512 but "x" gives 0.
        return lock.readLine().trimmed().toLongLong();
    }

    QTemporaryDir dataHome;
    std::vector<std::unique_ptr<QProcess>> started;
};

TEST_F(InstanceTest, SecondStartEndsAtOnceAndLeavesTheFirstRunning)
{
    QProcess& first = Start();
    // The second copy starts only once the first has written its id, so the two never race for the
    // lock.
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(), first.processId(), 30000);

    QProcess& second = Start();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(LockHolder(), first.processId());
}

TEST_F(InstanceTest, AfterTheFirstHasDiedANewStartRuns)
{
    QProcess& first = Start();
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(), first.processId(), 30000);
    // A kill runs none of the program's own cleanup, so the new copy must take over a lock left
    // behind.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));

    QProcess& next = Start();
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(), next.processId(), 30000);
    EXPECT_EQ(next.state(), QProcess::Running);
}

} // namespace
