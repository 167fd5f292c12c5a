// "Send replies" never sends a reply twice and never loses one that went out: every reply the
// server accepts is journalled durably before the next message; a journal line that cannot be
// written stops the run; the filing is one store commit, and what it could not file (a failed
// step, a full disk, a crash) is filed once at the next opening or before the next send. The
// real aiosmtpd tells what went out.
#include "SendFixture.h"
#include "StoreFaultCheck.h"
#include "mailsupport/QtPrinting.h"

#include "mail/agents/MailAgent.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "submissions/replies/SentReplyJournal.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace {

namespace T = ReplyTexts;

// The counted store steps of one journal line.
// The counted store steps of one journal line: the first line of a journal (which creates the
// file and so also syncs its folder), or a later one.
int StepsOfAJournalLine(bool first = false)
{
    QTemporaryDir scratch;
    SentReplyJournal journal(scratch.path());
    if (!first)
        EXPECT_TRUE(journal.Append(QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    StoreFaults::Clear();
    EXPECT_TRUE(journal.Append(QStringLiteral("c"), QStringLiteral("d")).isEmpty());
    const int steps = StoreFaults::Steps();
    StoreFaults::Clear();
    return steps;
}

QString NoSpace()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

class SendJournalTest : public SendFixture {
protected:
    void TearDown() override { StoreFaults::Clear(); }

    // count forms, a reply to each in the outbox, KeepInput and KeepOutput "yes", an archive of
    // one record; the files are written, operator mode is not opened yet.
    void WriteStore(int count)
    {
        WriteUsableProfile();
        UseServerRoute();
        Keep("yes", "yes");
        forms = Forms(count);
        for (RMailUnitIn& form : forms)
            form.Replied = QStringLiteral("yes");
        WriteSubmissions(forms);
        for (const RMailUnitIn& form : forms) {
            RMailUnitOut reply = DecodeRecord<RMailUnitOut>(ReplyLine(QStringLiteral("x") + form.Id, form.Id, form.Email));
            reply.SenderEmail = QStringLiteral("shop@example.org");
            replyLines.append(EncodeRecord(reply));
        }
        WriteProfileFile(StoreFileName::ReplTemp, replyLines);
        WriteProfileFile(StoreFileName::DbMain, {EncodeRecord(RDatabaseUnit{"d0", {}, "a@b", "A", {}})});
    }
    void Prepare(int count)
    {
        WriteStore(count);
        OpenOperatorMode();
    }
    [[nodiscard]] SentReplyJournal Journal() const { return SentReplyJournal(ProfileFolder(ProfileId)); }

    // The recipient of every message the server got, in order.
    [[nodiscard]] QStringList Received() const
    {
        QStringList recipients;
        for (const ReceivedSmtpMessage& m : server.messages())
            recipients.append(m.rcptTos.join(u','));
        return recipients;
    }
    // What the server received once it is done with a message that was in flight when the
    // program died: the list stays the same for half a second (at most ten seconds are waited).
    [[nodiscard]] QStringList SettledReceived() const
    {
        QStringList last = Received();
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer unchanged;
        unchanged.start();
        while (waited.elapsed() < 10000 && unchanged.elapsed() < 500) {
            QThread::msleep(50);
            const QStringList now = Received();
            if (now != last) {
                last = now;
                unchanged.restart();
            }
        }
        return last;
    }
    [[nodiscard]] QStringList Emails(const QList<int>& indices) const
    {
        QStringList emails;
        for (const int i : indices)
            emails.append(forms.at(i).Email);
        return emails;
    }
    [[nodiscard]] QStringList AllEmails() const
    {
        QStringList emails;
        for (const RMailUnitIn& form : forms)
            emails.append(form.Email);
        return emails;
    }

    // The indices of the filed replies; checks that the five files agree on every reply: it is
    // in the outbox with its form pending, or gone with exactly one record, one kept form and
    // one kept reply.
    [[nodiscard]] QList<int> Filed() const
    {
        QStringList outbox, pending, records, keptForms, keptReplies;
        for (const RMailUnitOut& r : StoredReplies())
            outbox.append(r.Id);
        for (const RMailUnitIn& s : StoredSubmissions())
            pending.append(s.Id);
        for (const RDatabaseUnit& d : StoredDatabase())
            records.append(d.Id);
        for (const RMailUnitIn& s : DecodeRecords<RMailUnitIn>(StoredLines(StoreFileName::SubmPerm)))
            keptForms.append(s.Id);
        for (const RMailUnitOut& r : DecodeRecords<RMailUnitOut>(StoredLines(StoreFileName::ReplPerm)))
            keptReplies.append(r.Id);
        EXPECT_EQ(records.value(0), QStringLiteral("d0"));
        QList<int> filed;
        for (int i = 0; i < forms.size(); ++i) {
            const QString id = forms.at(i).Id;
            const bool gone = !outbox.contains(QStringLiteral("x") + id);
            EXPECT_EQ(pending.contains(id), !gone) << id.toStdString();
            EXPECT_EQ(records.count(id), gone ? 1 : 0) << id.toStdString();
            EXPECT_EQ(keptForms.count(id), gone ? 1 : 0) << id.toStdString();
            EXPECT_EQ(keptReplies.count(QStringLiteral("x") + id), gone ? 1 : 0) << id.toStdString();
            if (gone)
                filed.append(i);
        }
        return filed;
    }
    [[nodiscard]] QList<int> Journalled() const
    {
        QList<int> indices;
        for (const SentReplyJournal::Entry& entry : Journal().Entries()) {
            const auto at = std::find_if(forms.begin(), forms.end(), [&](const RMailUnitIn& f) { return f.Id == entry.submissionId; });
            EXPECT_EQ(entry.replyId, QStringLiteral("x") + entry.submissionId);
            indices.append(static_cast<int>(at - forms.begin()));
        }
        return indices;
    }
    void ExpectMemoryMatchesFiles()
    {
        EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
        EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    }
    // Sends; the text of the store error it ended with, empty when none.
    QString SendReplies()
    {
        try {
            commands.Run(QStringLiteral("actSubmMain03"));
        } catch (const StoreWriteError& error) {
            return QString::fromStdString(error.what());
        }
        return {};
    }
    static QList<int> Sorted(QList<int> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    QList<RMailUnitIn> forms;
    LineList replyLines;
};

// Every counted step of a run (the journal lines, the filing commit) fails in turn. Afterwards
// the five files agree on every reply, the server got exactly the replies that are filed or
// journalled, and the next opening and "Send replies" complete the store: every visitor has
// been answered exactly once and the files are byte-equal to those of a clean run.
TEST_F(SendJournalTest, EachFailingStepOfARunSendsNothingTwiceAndLosesNothing)
{
    Prepare(3);
    const Files before = Snapshot();
    StoreFaults::Clear();
    ASSERT_TRUE(SendReplies().isEmpty());
    const int steps = StoreFaults::Steps();
    const Files after = Snapshot();
    ASSERT_EQ(Received(), AllEmails());
    ASSERT_GT(steps, 3 * StepsOfAJournalLine() + 8);
    int failures = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        RestoreFolder(dataHome.path(), before);
        server.clear();
        OpenOperatorMode();
        StoreFaults::FailStep(step, ENOSPC);
        const QString error = SendReplies();
        StoreFaults::Clear();
        StoreCommit::Recover(op.ProfileFolder);
        ExpectMemoryMatchesFiles();
        const QList<int> filed = Filed();
        const QList<int> journalled = Journalled();
        if (error.isEmpty()) {
            EXPECT_EQ(Snapshot(), after);
            continue;
        }
        ++failures;
        EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + op.ProfileFolder)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral(" could not be written: ") + NoSpace())) << error.toStdString();
        EXPECT_TRUE(filed.isEmpty() || journalled.isEmpty()); // a journal stays only when nothing was filed
        EXPECT_EQ(Received(), Emails(Sorted(filed + journalled)));

        OpenOperatorMode();
        ASSERT_TRUE(SendReplies().isEmpty());
        EXPECT_EQ(Received(), AllEmails()); // over both runs: each visitor once
        EXPECT_EQ(Snapshot(), after);
        ExpectMemoryMatchesFiles();
    }
    EXPECT_GT(failures, 0);
}

// The second reply's journal line cannot be written: the third message never goes out; the two
// that did are filed at once (the second although its line is missing), and the error names
// the journal. The next "Send replies" sends only the rest.
TEST_F(SendJournalTest, AJournalLineThatCannotBeWrittenStopsTheRunBeforeTheNextMessage)
{
    const int firstLine = StepsOfAJournalLine(true);
    Prepare(4);
    StoreFaults::FailStep(firstLine + 1, ENOSPC);
    const QString error = SendReplies();
    StoreFaults::Clear();
    EXPECT_EQ(error, FileNotWrittenText(Journal().Path(), NoSpace()) + QStringLiteral("\r\n")
                         + SendRepliesController::SentCountText(2, 4));
    EXPECT_EQ(Received(), Emails({0, 1}));
    EXPECT_EQ(Filed(), (QList<int>{0, 1}));
    EXPECT_FALSE(Journal().Exists());
    ExpectMemoryMatchesFiles();

    ASSERT_TRUE(SendReplies().isEmpty());
    EXPECT_EQ(Received(), AllEmails());
    EXPECT_EQ(Filed(), (QList<int>{0, 1, 2, 3}));
}

// The disk refuses to flush the first reply's journal line: that flush overlaps the second
// message, so the run stops before the third. Both replies that went out are filed at once, the
// error names the journal, and the next "Send replies" sends only the rest.
TEST_F(SendJournalTest, AFlushThatFailsStopsTheRunBeforeTheMessageAfterTheNext)
{
    Prepare(4);
    StoreFaults::FailStep(2, EIO); // the first line's write is step 1, its flush step 2
    const QString error = SendReplies();
    StoreFaults::Clear();
    EXPECT_EQ(error, FileNotWrittenText(Journal().Path(), QString::fromLocal8Bit(std::strerror(EIO)))
                         + QStringLiteral("\r\n") + SendRepliesController::SentCountText(2, 4));
    EXPECT_EQ(Received(), Emails({0, 1}));
    EXPECT_EQ(Filed(), (QList<int>{0, 1}));
    EXPECT_FALSE(Journal().Exists());
    ExpectMemoryMatchesFiles();

    ASSERT_TRUE(SendReplies().isEmpty());
    EXPECT_EQ(Received(), AllEmails());
    EXPECT_EQ(Filed(), (QList<int>{0, 1, 2, 3}));
}

// Lines are readable as soon as they are written, before any flush; a flush covers every line
// written before it, and the worker flushes what is written before it ends.
TEST(SentReplyJournalWriterTest, WrittenLinesAreListedAtOnceAndDurableOnceWaitedFor)
{
    QTemporaryDir folder;
    const SentReplyJournal journal(folder.path());
    StoreFaults::Clear();
    {
        SentReplyJournalWriter writer(journal);
        EXPECT_TRUE(writer.WaitDurable(0).isEmpty());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer.Append(QStringLiteral("r%1").arg(i), QStringLiteral("s%1").arg(i)).isEmpty());
        EXPECT_EQ(journal.Entries().size(), 5);
        EXPECT_TRUE(writer.WaitDurable(5).isEmpty());
        EXPECT_EQ(writer.Written(), 5);
    }
    // Five writes, a flush for at least the first line and the folder of the new file, and never
    // more flushes than lines.
    EXPECT_GE(StoreFaults::Steps(), 5 + 2);
    EXPECT_LE(StoreFaults::Steps(), 5 + 5 + 1);
    using E = SentReplyJournal::Entry;
    EXPECT_EQ(journal.Entries().first(), (E{"r0", "s0"}));
    EXPECT_EQ(journal.Entries().last(), (E{"r4", "s4"}));
    StoreFaults::Clear();
}

TEST(SentReplyJournalWriterTest, AFailedFlushIsReportedAndNothingMoreIsWritten)
{
    QTemporaryDir folder;
    const SentReplyJournal journal(folder.path());
    SentReplyJournalWriter writer(journal);
    StoreFaults::FailStep(2, ENOSPC); // the flush of the first line
    ASSERT_TRUE(writer.Append(QStringLiteral("r0"), QStringLiteral("s0")).isEmpty());
    const QString expected = FileNotWrittenText(journal.Path(), NoSpace());
    EXPECT_EQ(writer.WaitDurable(1), expected);
    EXPECT_EQ(writer.Append(QStringLiteral("r1"), QStringLiteral("s1")), expected);
    StoreFaults::Clear();
    EXPECT_EQ(journal.Entries().size(), 1);
}

// The program dies while the second accepted reply's journal line is being flushed: every reply
// that went out is listed in the journal (a line is written before the next message goes out;
// only a reply whose acceptance the program had not yet heard could be missing) and the outbox is
// as it was. The next opening files exactly the listed replies, once; the next "Send replies"
// sends the others, so every visitor is answered, and none twice but that one in flight.
TEST_F(SendJournalTest, ACrashWhileALineIsFlushedLosesNoReplyThatWentOut)
{
    const int twoLines = StepsOfAJournalLine(true) + StepsOfAJournalLine();
    Prepare(4);
    const Files before = Snapshot();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StoreFaults::CrashAtStep(twoLines);
        try {
            commands.Run(QStringLiteral("actSubmMain03"));
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 86) << "the run did not reach the second journal line's flush";
    const QList<int> journalled = Journalled();
    const QStringList received = SettledReceived();
    ASSERT_GE(journalled.size(), 2);
    EXPECT_EQ(journalled.mid(0, 2), (QList<int>{0, 1}));
    const QList<int> heard = received.size() > journalled.size() ? journalled + QList<int>{int(journalled.size())} : journalled;
    EXPECT_EQ(received, Emails(heard));
    EXPECT_LE(received.size(), journalled.size() + 1);
    Files left = Snapshot();
    left.remove(QDir(dataHome.path()).relativeFilePath(Journal().Path()));
    EXPECT_EQ(left, before);

    OpenOperatorMode();
    EXPECT_EQ(Filed(), journalled);
    EXPECT_FALSE(Journal().Exists());
    ExpectMemoryMatchesFiles();
    EXPECT_EQ(Received(), received);

    ASSERT_TRUE(SendReplies().isEmpty());
    EXPECT_EQ(Filed(), (QList<int>{0, 1, 2, 3}));
    QStringList once = Received();
    once.removeDuplicates();
    EXPECT_EQ(once.size(), forms.size());
    EXPECT_EQ(Received().size() - once.size(), received.size() - journalled.size());
}

// A small tmpfs mounted over the profile folder for one test; unmounted when it ends.
class SmallDisk {
public:
    explicit SmallDisk(QString folder) : folder_(std::move(folder))
    {
        const Files files = FolderSnapshot(folder_);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=64k") == 0;
        if (mounted_)
            RestoreFolder(folder_, files);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    [[nodiscard]] bool mounted() const { return mounted_; }

    // Fills the disk up to one free block.
    [[nodiscard]] bool FillAllButOneBlock()
    {
        struct statvfs info {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &info) != 0 || info.f_bavail < 2)
            return false;
        QFile filler(FillerPath());
        return filler.open(QIODevice::WriteOnly)
            && filler.write(QByteArray(qsizetype((info.f_bavail - 1) * info.f_bsize), 'f')) == qint64((info.f_bavail - 1) * info.f_bsize)
            && filler.flush();
    }
    [[nodiscard]] bool Free() { return QFile::remove(FillerPath()); }

private:
    [[nodiscard]] QString FillerPath() const { return QDir(folder_).filePath(QStringLiteral("filler.bin")); }

    QString folder_;
    bool mounted_ = false;
};

// A full disk: the journal's lines still fit in its one free block, the filing does not. Every
// reply goes out once, the failure is told, nothing is filed and the journal lists them all;
// once there is room again "Send replies" first files them and then has nothing left to send.
TEST_F(SendJournalTest, AFullDiskFilesNothingAndTheNextSendFilesWhatWentOutFirst)
{
    WriteStore(3);
    SmallDisk disk(ProfileFolder(ProfileId));
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    OpenOperatorMode();
    ASSERT_TRUE(disk.FillAllButOneBlock());
    const LineList outbox = op.ReplyList;

    const QString error = SendReplies();
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + op.ProfileFolder)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" could not be written: ") + NoSpace())) << error.toStdString();
    EXPECT_EQ(Received(), AllEmails());
    EXPECT_TRUE(Filed().isEmpty());
    EXPECT_EQ(Journalled(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(op.ReplyList, outbox);
    ExpectMemoryMatchesFiles();

    ASSERT_TRUE(disk.Free());
    messages.calls.clear();
    ASSERT_TRUE(SendReplies().isEmpty());
    EXPECT_EQ(MessageTexts(), QStringList{T::NothingToSend});
    EXPECT_EQ(Received(), AllEmails());
    EXPECT_EQ(Filed(), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(Journal().Exists());
    ExpectMemoryMatchesFiles();
    EXPECT_TRUE(list.rows.isEmpty());
}

// A journal that is there but cannot be read is never taken for an empty one: the run does not
// start, so nothing it lists can go out a second time.
TEST_F(SendJournalTest, AJournalThatCannotBeReadStopsTheRunBeforeItConnects)
{
    Prepare(2);
    ASSERT_TRUE(QDir().mkpath(Journal().Path()));
    const Files before = Snapshot();
    EXPECT_THROW(commands.Run(QStringLiteral("actSubmMain03")), StoreReadError);
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_EQ(Snapshot(), before);
}

// A mail agent reports the whole list at once; the replies it sent are journalled all the same,
// so a filing that fails does not make the next "Send replies" send them a second time.
TEST_F(SendJournalTest, RepliesAMailAgentSentAreNotSentAgainAfterAFailedFiling)
{
    WriteStore(2);
    agents.SetInstalled(MailAgent::MsOutlook, true);
    RSMTPHost route;
    route.Id = QStringLiteral("msoutlook");
    route.Name = QStringLiteral("MS Outlook");
    route.Default = QStringLiteral("yes");
    WriteProfileFile(StoreFileName::Smtp, {EncodeRecord(route)});
    OpenOperatorMode();
    const LineList archive = StoredLines(StoreFileName::DbMain);
    ASSERT_TRUE(QFile::remove(op.DbMainPath));
    ASSERT_TRUE(QDir().mkpath(op.DbMainPath)); // the archive cannot be appended to

    EXPECT_THROW(commands.Run(QStringLiteral("actSubmMain03")), StoreWriteError);
    EXPECT_EQ(agents.Outlook().sent.size(), 2u);
    EXPECT_EQ(Journalled(), (QList<int>{0, 1}));
    ExpectMemoryMatchesFiles();

    ASSERT_TRUE(QDir().rmdir(op.DbMainPath));
    WriteProfileFile(StoreFileName::DbMain, archive);
    messages.calls.clear();
    commands.Run(QStringLiteral("actSubmMain03"));
    EXPECT_EQ(MessageTexts(), QStringList{T::NothingToSend});
    EXPECT_EQ(agents.Outlook().sent.size(), 2u);
    EXPECT_EQ(Filed(), (QList<int>{0, 1}));
}

TEST(SentReplyJournalTest, ReadsWholeLinesOnlyAndLinesOfReplyIdsAlone)
{
    QTemporaryDir folder;
    const SentReplyJournal journal(folder.path());
    EXPECT_FALSE(journal.Exists());
    EXPECT_TRUE(journal.Entries().isEmpty());
    QFile file(journal.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("r1\x03" "s1\r\n" "old\r\n" "\r\n" "r2\x03" "s2\r\n" "r3\x03" "s");
    file.close();
    using E = SentReplyJournal::Entry;
    EXPECT_EQ(journal.Entries(), (QList<E>{{"r1", "s1"}, {"old", ""}, {"r2", "s2"}}));
    EXPECT_TRUE(journal.Exists());
}

} // namespace
} // namespace velmora::test
