// A writer process killed (SIGKILL) at many moments of large saves never leaves a torn file: the
// store file always holds exactly one of the two complete contents.

#include "KillWriterContent.h"
#include "TempStoreEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

QByteArray Serialised(const LineList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

class AtomicSaveKillTest : public ::testing::TestWithParam<int> {};

TEST_P(AtomicSaveKillTest, KilledWriterLeavesOldOrNewContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dbmain.vdb");
    const QByteArray contentA = Serialised(KillWriterContent('A'));
    const QByteArray contentB = Serialised(KillWriterContent('B'));
    ASSERT_TRUE(SaveLineList(path, KillWriterContent('B')));

    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + "/velmora_kill_writer", {path});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(60000));
    // Kill at a different moment of the save cycle in each case: after some whole saves and a
    // varying part of the next one.
    const qsizetype saves = GetParam() / 4;
    qsizetype seen = writer.readAll().count("saved");
    while (seen < saves && writer.waitForReadyRead(60000))
        seen += writer.readAll().count("saved");
    QThread::msleep(unsigned(GetParam() % 4) * 7 + unsigned(GetParam()));
    writer.kill(); // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own";

    const QByteArray found = FileBytes(path);
    EXPECT_TRUE(found == contentA || found == contentB)
        << "torn file: " << found.size() << " bytes (complete contents have " << contentA.size() << ")";
    EXPECT_EQ(LoadLineList(path).size(), KillWriterLineCount);
}

INSTANTIATE_TEST_SUITE_P(Moments, AtomicSaveKillTest, ::testing::Range(0, 24, 1));

} // namespace
} // namespace velmora::test
