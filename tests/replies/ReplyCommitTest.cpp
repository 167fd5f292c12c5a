// The reply commands change repltemp.vdb and submtemp.vdb together or not at all: each counted
// store step of a command fails in turn; the files are then all as before or all as after, the
// lists in memory are what the files hold, the error names the file, and the same command run
// again completes.
#include "ReplyFixture.h"
#include "StoreFaultCheck.h"
#include "mailsupport/QtPrinting.h"

#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <cerrno>
#include <functional>

namespace velmora::test {
namespace {

class ReplyCommitTest : public ReplyFixture {
protected:
    void TearDown() override { StoreFaults::Clear(); }

    void ExpectMemoryMatchesFiles()
    {
        EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
        EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    }

    // arrange: what the user does before the command (choose a form, check items, script the
    // editor's OK); it runs again before every attempt.
    void CheckEachStep(const std::function<void()>& arrange, const QString& command)
    {
        const Files before = Snapshot();
        arrange();
        StoreFaults::Clear();
        ASSERT_TRUE(commands.Run(command));
        const int steps = StoreFaults::Steps();
        const Files after = WithoutRandomReplyIds(Snapshot());
        ASSERT_NE(after, WithoutRandomReplyIds(before)) << "the command changed nothing";
        ExpectMemoryMatchesFiles();
        ASSERT_GT(steps, 8);
        int failures = 0;
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(step);
            RestoreFolder(dataHome.path(), before);
            OpenOperatorMode();
            arrange();
            StoreFaults::FailStep(step, ENOSPC);
            bool failed = false;
            try {
                commands.Run(command);
            } catch (const StoreWriteError& error) {
                failed = true;
                const QString text = QString::fromStdString(error.what());
                EXPECT_TRUE(text.startsWith(QStringLiteral("The file ") + op.ProfileFolder)) << error.what();
                EXPECT_TRUE(text.endsWith(QStringLiteral(" could not be written: No space left on device"))) << error.what();
            }
            StoreFaults::Clear();
            StoreCommit::Recover(op.ProfileFolder); // as the next use of the folder does
            EXPECT_EQ(WithoutRandomReplyIds(Snapshot()), failed ? WithoutRandomReplyIds(before) : after);
            ExpectMemoryMatchesFiles();
            if (!failed)
                continue;
            ++failures;
            arrange();
            ASSERT_TRUE(commands.Run(command));
            EXPECT_EQ(WithoutRandomReplyIds(Snapshot()), after);
            ExpectMemoryMatchesFiles();
        }
        EXPECT_GT(failures, 0);
    }

    // The first and the third form are replied.
    static QList<RMailUnitIn> Forms()
    {
        QList<RMailUnitIn> forms{Form("m1", "ann@example.org", "Ann Lund", "Bergen"),
                                 Form("m2", "bo@example.org", "Bo Ek", "Narvik"),
                                 Form("m3", "cy@example.org", "Cy Moe", "Oslo")};
        forms[0].Replied = forms[2].Replied = QStringLiteral("yes");
        return forms;
    }
    const QList<RMailUnitIn> forms = Forms();
    const QString letter = QStringLiteral("Dear <!=name> from <!=city>");
    static QString Reply(const QString& id, const QString& formId, const QString& email)
    {
        RMailUnitOut reply = DecodeRecord<RMailUnitOut>(ReplyLine(id, formId, email));
        reply.SenderEmail = QStringLiteral("shop@example.org");
        reply.Text = QStringLiteral("Thanks");
        return EncodeRecord(reply);
    }
    const QStringList replies{Reply("m1abc", "m1", "ann@example.org"), Reply("m3abc", "m3", "cy@example.org")};
};

TEST_F(ReplyCommitTest, ReplyToForm)
{
    Open(forms, {TextTemplate("t1", "yes", letter)}, replies);
    CheckEachStep([this] {
        Choose(1);
        EditorOk();
    }, QStringLiteral("actSubmList03"));
}

TEST_F(ReplyCommitTest, ReplyToAllForms)
{
    Open(forms, {TextTemplate("t1", "yes", letter)}, replies);
    CheckEachStep([this] { EditorOk(); }, QStringLiteral("actSubmMain04"));
}

TEST_F(ReplyCommitTest, EditReply)
{
    Open(forms, {}, replies);
    CheckEachStep([this] {
        Choose(2);
        EditorOk(QStringLiteral("Corrected text"));
    }, QStringLiteral("actSubmList04"));
}

TEST_F(ReplyCommitTest, DeleteSelectedRepliesInTheList)
{
    Open(forms, {}, replies);
    CheckEachStep([this] { list.Check({0, 1, 2}); }, QStringLiteral("actSubmList07"));
}

TEST_F(ReplyCommitTest, DeleteTheReplyOfTheFormShown)
{
    Open(forms, {}, replies);
    CheckEachStep([this] {
        Choose(2);
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    }, QStringLiteral("actSubmList07"));
}

} // namespace
} // namespace velmora::test
