// Operator commands are all or nothing. Each counted I/O step of remove, move to database (list
// and form view) and e-mail correction fails in turn: the files are all as before or all as
// after, memory equals what the files say, a failure names the file and the cause and leaves the
// screen as it was, and the same command with the same selection then completes. The process also
// dies before each step in turn, and the next opening finishes or drops what it left.
#include "OperatorFixture.h"

#include "mailsupport/DovecotServer.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/SubmissionIntake.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace operator_commit_test {

using Files = QMap<QString, QByteArray>;

// What the user sees of operator mode.
struct Screen {
    QList<SubmissionRow> rows;
    QList<int> checked;
    int selected = -1;
    QString listEmail;
    int currentForm = -1;
    std::optional<int> page;
    QString title;
    QString mode;
    QString formEmail;
    QString formText;
    bool operator==(const Screen&) const = default;
};

struct CommandCase {
    const char* name;
    std::function<void(class OperatorCommitTest&)> prepare; // the selection, the dialog's answer
    const char* command;
    std::function<void(class OperatorCommitTest&)> again = {}; // what the user does again to retry
};

// The data folder put back to earlier files, what is on screen, and memory against the files.
class CommitFixture : public OperatorFixture {
public:
    void Restore(const Files& files) const
    {
        for (const QString& name : Snapshot().keys()) {
            if (!files.contains(name)) {
                ASSERT_TRUE(QFile::remove(QDir(dataHome.path()).filePath(name))) << name.toStdString();
            }
        }
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(QDir(dataHome.path()).filePath(it.key()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(it.value()), it.value().size());
        }
        ASSERT_EQ(Snapshot(), files);
    }
    [[nodiscard]] Screen Shown() const
    {
        return {list.rows, list.CheckedSubmissionRows(), list.selected, list.email, op.CurrentFormIndex, view.page,
                view.title.value_or(QString()), state.CurrentMode, form.email, form.Text()};
    }
    // Memory holds what the files hold.
    void ExpectMemoryEqualsFiles() const
    {
        EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
        EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
        EXPECT_TRUE(op.DatabaseList.isEmpty());
    }

    Files start;
};

class OperatorCommitTest : public CommitFixture, public ::testing::WithParamInterface<CommandCase> {
public:
    void SetUp() override
    {
        WriteUsableProfile();
        QList<RMailUnitIn> forms;
        // m2 and m4 have replies and are stored as replied, so memory equals the files at once.
        for (int i = 1; i <= 4; ++i)
            forms.append(Submission(QStringLiteral("m%1").arg(i), QStringLiteral("v%1@x.org").arg(i), QStringLiteral("V%1").arg(i),
                                    i % 2 == 0 ? QStringLiteral("yes") : QStringLiteral("no")));
        WriteSubmissions(forms);
        WriteProfileFile(StoreFileName::ReplTemp, {ReplyLine(QStringLiteral("r1"), QStringLiteral("m2"), QStringLiteral("v2@x.org")),
                                                   ReplyLine(QStringLiteral("r2"), QStringLiteral("m4"), QStringLiteral("v4@x.org")),
                                                   ReplyLine(QStringLiteral("r3"), QStringLiteral("m2"), QStringLiteral("v2@x.org"))});
        WriteProfileFile(StoreFileName::DbMain, {QStringLiteral("old1\x03\x03o@x.org\x03O\x03" "1/2/2025\x03")});
        start = Snapshot();
    }
    void TearDown() override { StoreFaults::Clear(); }

    // The selections the cases make.
    void CheckRows(const QSet<int>& rows) { list.Check(rows); }
    void ChooseRow(int row) { Choose(row); }
    void AnswerDialog(const QString& typed) { emailDialog.answers = {typed}; }
    void ShowForm(int index)
    {
        Choose(index);
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    }

    // The data folder back to the starting files, operator mode opened afresh on them, the
    // case's selection made.
    void Begin(const CommandCase& c)
    {
        Restore(start);
        OpenOperatorMode();
        c.prepare(*this);
        messages.calls.clear();
    }
    // Runs the command; the error's text when it failed.
    std::optional<QString> Run(const CommandCase& c)
    {
        try {
            commands.Run(QString::fromLatin1(c.command));
        } catch (const StoreWriteError& error) {
            return QString::fromStdString(error.what());
        }
        return std::nullopt;
    }
};

TEST_P(OperatorCommitTest, EachFailingStepLeavesAllBeforeOrAllAfterAndTheCommandRunsAgain)
{
    const CommandCase& c = GetParam();
    Begin(c);
    StoreFaults::Clear();
    ASSERT_FALSE(Run(c));
    const int steps = StoreFaults::Steps();
    const Files after = Snapshot();
    ASSERT_NE(after, start);
    ASSERT_GT(steps, 8);
    int failures = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        Begin(c);
        const Screen screen = Shown();
        const LineList submissions = op.SubmissionList;
        const LineList replies = op.ReplyList;

        StoreFaults::FailStep(step, ENOSPC);
        const std::optional<QString> error = Run(c);
        StoreFaults::Clear();

        ExpectMemoryEqualsFiles();
        if (error) {
            ++failures;
            EXPECT_TRUE(error->startsWith(QStringLiteral("The file ") + op.ProfileFolder + QStringLiteral("/"))) << error->toStdString();
            EXPECT_TRUE(error->endsWith(QStringLiteral(" could not be written: ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << error->toStdString();
            EXPECT_EQ(Snapshot(), start);
            EXPECT_EQ(op.SubmissionList, submissions);
            EXPECT_EQ(op.ReplyList, replies);
            EXPECT_EQ(Shown(), screen);
            if (c.again)
                c.again(*this);
            ASSERT_FALSE(Run(c)); // the same selection, once more
            ExpectMemoryEqualsFiles();
        }
        StoreCommit::Recover(op.ProfileFolder);
        EXPECT_EQ(Snapshot(), after);
    }
    EXPECT_GT(failures, 0);
}

// The process dies before each counted step in turn: the next opening of operator mode finishes
// the command or drops it, never leaves half of it, and shows what the files hold.
TEST_P(OperatorCommitTest, ACrashBeforeAnyStepIsFinishedOrDroppedByTheNextOpening)
{
    const CommandCase& c = GetParam();
    Begin(c);
    StoreFaults::Clear();
    ASSERT_FALSE(Run(c));
    const int steps = StoreFaults::Steps();
    const Files after = Snapshot();
    int sawBefore = 0;
    int sawAfter = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        Begin(c);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StoreFaults::CrashAtStep(step);
            try {
                commands.Run(QString::fromLatin1(c.command));
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 86);

        OpenOperatorMode();
        ExpectMemoryEqualsFiles();
        const Files now = Snapshot();
        sawBefore += now == start;
        sawAfter += now == after;
        EXPECT_TRUE(now == start || now == after);
    }
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OperatorCommitTest,
    ::testing::Values(
        CommandCase{"RemoveChecked", [](OperatorCommitTest& t) { t.CheckRows({1, 2}); }, "actSubmList05"},
        CommandCase{"ArchiveChecked", [](OperatorCommitTest& t) { t.CheckRows({0, 1, 3}); }, "actSubmList06"},
        CommandCase{"RemoveInFormView", [](OperatorCommitTest& t) { t.ShowForm(1); }, "actSubmList05"},
        CommandCase{"ArchiveInFormView", [](OperatorCommitTest& t) { t.ShowForm(1); }, "actSubmList06"},
        CommandCase{"CorrectEmail",
                    [](OperatorCommitTest& t) {
                        t.ChooseRow(1);
                        t.AnswerDialog(QStringLiteral("new@x.org"));
                    },
                    "actDBEmail_List", [](OperatorCommitTest& t) { t.AnswerDialog(QStringLiteral("new@x.org")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Receiving with "read" from a real Dovecot while each counted step of the store fails in turn: a
// failed store shows the error naming submtemp.vdb, changes no file, list or screen, and deletes
// nothing at the server; receiving again stores the forms and deletes them.
class ReceiveCommitTest : public CommitFixture {
protected:
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(server.start()) << qPrintable(server.error());
        WriteUsableProfile();
        RPOP3Host row = DecodeRecord<RPOP3Host>(
            Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"), QStringLiteral("127.0.0.1"), server.plainPort()));
        row.Login = DovecotServer::login();
        row.Password = DovecotServer::password();
        WriteProfileFile(StoreFileName::Pop3, {EncodeRecord(row)});
        WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=read")});
        for (int i = 0; i < 3; ++i)
            forms.append(Mail(QStringLiteral("<f%1@site.example>").arg(i), QStringLiteral("<!tbID>%1</!tbID><!email>v%2@x.org</!email>").arg(ProfileId).arg(i)));
        ASSERT_TRUE(server.addMessage(Mail(QStringLiteral("<other@site.example>"), QStringLiteral("<!tbID>9999999zzz</!tbID>"))));
        SeedForms();
        start = Snapshot();
    }
    static QByteArray Mail(const QString& id, const QString& body)
    {
        return QStringLiteral("From: Form <form@site.example>\r\nDate: Mon, 14 Dec 2026 09:30:00 +0000\r\nMessage-Id: %1\r\n"
                              "Subject: Order\r\n\r\n%2\r\n").arg(id, body).toUtf8();
    }
    void SeedForms()
    {
        for (const QByteArray& raw : forms)
            ASSERT_TRUE(server.addMessage(raw));
    }
    void Receive()
    {
        messages.calls.clear();
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    }

    QString PendingDeletionsPath() const
    {
        return JoinPath(op.ProfileFolder, QString::fromLatin1(SubmissionIntake::PendingDeletionsFile));
    }

    DovecotServer server;
    QList<QByteArray> forms;
};

TEST_F(ReceiveCommitTest, EachFailingStepOfTheStoreDeletesNothingAtTheServer)
{
    const QString done = QStringLiteral("You have 3 new submissions.");
    OpenOperatorMode();
    StoreFaults::Clear();
    Receive();
    const int steps = StoreFaults::Steps();
    ASSERT_EQ(MessageTexts(), QStringList{done});
    ASSERT_EQ(server.storedMessages().size(), 1);
    const Files after = Snapshot();
    ASSERT_GT(steps, 4);
    int failures = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        Restore(start);
        SeedForms();
        OpenOperatorMode();
        const Screen screen = Shown();

        StoreFaults::FailStep(step, ENOSPC);
        Receive();
        StoreFaults::Clear();

        ExpectMemoryEqualsFiles();
        if (messages.calls.value(0).kind == QLatin1String("mistake")) {
            ++failures;
            // The store commit writes submtemp.vdb and the list of forms awaiting deletion.
            const QString cause = QString::fromLocal8Bit(std::strerror(ENOSPC));
            EXPECT_TRUE(MessageTexts() == QStringList{FileNotWrittenText(op.SubmTempPath, cause)}
                        || MessageTexts() == QStringList{FileNotWrittenText(PendingDeletionsPath(), cause)})
                << MessageTexts().join(u'|').toStdString();
            EXPECT_EQ(server.storedMessages().size(), 4);
            EXPECT_EQ(Snapshot(), start);
            EXPECT_EQ(Shown(), screen);
            Receive();
        }
        EXPECT_EQ(MessageTexts(), QStringList{done});
        ExpectMemoryEqualsFiles();
        // A step of emptying the list of forms awaiting deletion failed: the list stays (it names
        // only stored forms) and the next receive, which finds nothing new, empties it.
        if (QFileInfo::exists(PendingDeletionsPath()))
            Receive();
        StoreCommit::Recover(op.ProfileFolder);
        EXPECT_EQ(Snapshot(), after);
        EXPECT_EQ(server.storedMessages().size(), 1);
    }
    EXPECT_GT(failures, 0);
}

// A store file that exists but cannot be read ends the opening with the read error; nothing is
// taken for an empty list and the mode on screen stays.
TEST_F(OperatorFixture, OpeningOnAStoreFileThatCannotBeReadShowsTheReadError)
{
    WriteUsableProfile();
    for (const QLatin1String name : {StoreFileName::SubmTemp, StoreFileName::ReplTemp, StoreFileName::FormStruct}) {
        SCOPED_TRACE(name.data());
        const QString path = ProfileFilePath(ProfileId, name);
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));
        const std::optional<int> page = view.page;
        try {
            commands.Run(QStringLiteral("actMainWork01"));
            ADD_FAILURE() << "no error";
        } catch (const StoreReadError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), FileNotReadText(path, QStringLiteral("it is a folder")));
        }
        EXPECT_FALSE(op.IsOpen);
        EXPECT_EQ(view.page, page);
        ASSERT_TRUE(QDir().rmdir(path));
    }
    WriteUsableProfile();
    OpenOperatorMode();
}

} // namespace
} // namespace velmora::test
