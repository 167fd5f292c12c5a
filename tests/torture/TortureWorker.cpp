// The kill test's worker (velmora_torture_worker): opens operator or database mode headless on
// the profile of the data folder it was started with and runs one command, reporting what it
// plans and what it saw. The driver kills it at some moment and checks the store afterwards.
//
//   velmora_torture_worker --command receive|send|move|delete|bulk|open --report FILE
//                          [--seed N] [--crash-step N]
//
// --crash-step ends the process (as a crash would) just before the N-th counted store step of the
// command (StoreFaults::CrashAtStep).

#include "TortureProtocol.h"
#include "WorkerStack.h"

#include "foundation/RecordCodec.h"
#include "foundation/StoreIo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::torture {
namespace {

// The report file: each line goes out in one write, so a kill never loses a written line.
class ReportFile {
public:
    // Appends to the file and keeps the descriptor out of child processes; when the open fails fd_
    // stays -1, IsOpen reports false, and main ends with the usage code before any command runs.
    explicit ReportFile(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
    {
    }
    ~ReportFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    // Tabs, carriage returns and newlines inside a value become spaces, so each value stays one
    // field and each event one line; e.g. a message box text "Saved\n3 forms" is written as "Saved
    // 3 forms". The keyword goes first, and the whole line goes out in a single write call.
    void Line(const QString& keyword, QStringList values) const
    {
        for (QString& value : values)
            value.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        values.prepend(keyword);
        const QByteArray bytes = values.join(u'\t').toUtf8() + '\n';
        (void)!::write(fd_, bytes.constData(), size_t(bytes.size()));
    }

private:
    int fd_;
};

class Worker {
public:
    Worker(WorkerStack& stack, const ReportFile& report, quint32 seed, int crashStep)
        : s_(stack), report_(report), random_(seed), crashStep_(crashStep)
    {
    }

    // The done line is written only when the command ran to its end. A nonzero code (usage, not
    // opened) skips it. An exception also skips it: its text becomes an error line and the exit
    // code is Exit::Error. The done line holds the milliseconds since Ready and the store steps
    // counted since then.
    int Run(const QString& command)
    {
        try {
            const int code = RunCommand(command);
            if (code != 0)
                return code;
        } catch (const std::exception& e) {
            report_.Line(Report::Error, {QString::fromUtf8(e.what())});
            return Exit::Error;
        }
        report_.Line(Report::Done, {QString::number(clock_.elapsed()), QString::number(StoreFaults::Steps())});
        return 0;
    }

private:
    // Receive, send, move, delete and bulk open their mode first and call Ready only afterwards,
    // so an opening failure returns before "ready" is printed and the opening's own store steps
    // are left out of the count; open is the one command whose timed span is the openings
    // themselves.
    int RunCommand(const QString& command)
    {
        if (command == Command::Open)
            return OpenBoth();
        if (command == Command::Receive || command == Command::Send || command == Command::Move) {
            if (const int code = OpenOperator(); code != 0)
                return code;
            Ready();
            if (command == Command::Receive)
                s_.commands.Run(QStringLiteral("actSubmMain02"));
            else if (command == Command::Send)
                ReplyToAllAndSend();
            else
                MoveSomeForms();
            return 0;
        }
        if (command == Command::Delete || command == Command::Bulk) {
            if (const int code = OpenDatabase(); code != 0)
                return code;
            Ready();
            if (command == Command::Delete)
                DeleteSomeRecords();
            else
                SendBulkMessage();
            return 0;
        }
        return Exit::Usage;
    }

    // The command starts now: store steps are counted from here, and a planned crash armed.
    void Ready()
    {
        StoreFaults::Clear();
        // A crash step of zero or below arms nothing; main leaves it at 0 when --crash-step is not
        // given.
        if (crashStep_ > 0)
            StoreFaults::CrashAtStep(crashStep_);
        // The clock starts before "ready" goes out. The line is written by one unbuffered write to
        // the descriptor, so the driver can read it at once and no stdio buffer holds it back when
        // the kill comes.
        clock_.start();
        (void)!::write(STDOUT_FILENO, "ready\n", 6);
    }

    int OpenBoth()
    {
        // Ready comes first here, so the killable span covers the operator opening and then the
        // database one; a failed operator opening returns before the database is tried.
        Ready();
        if (const int code = OpenOperator(); code != 0)
            return code;
        return OpenDatabase();
    }

    int OpenOperator()
    {
        // The opened line carries the counts of forms and replies in memory. Both lists are then
        // compared with their files, so the report shows whether the opening holds in memory what
        // the files say.
        s_.commands.Run(QStringLiteral("actMainWork01"));
        if (!s_.op.IsOpen)
            return Exit::NotOpened;
        report_.Line(Report::Opened, {QStringLiteral("operator"), QString::number(s_.op.SubmissionList.size()),
                                      QString::number(s_.op.ReplyList.size())});
        ReportMismatch(s_.op.SubmissionList, s_.op.SubmTempPath);
        ReportMismatch(s_.op.ReplyList, s_.op.ReplTempPath);
        return 0;
    }

    // Tells where the list in memory first differs from its file (the command still runs).
    void ReportMismatch(const LineList& memory, const QString& path) const
    {
        const LineList file = LoadLineList(path);
        if (memory == file)
            return;
        qsizetype at = 0;
        while (at < memory.size() && at < file.size() && memory.at(at) == file.at(at))
            ++at;
        const auto shown = [](const LineList& lines, qsizetype i) {
            return i < lines.size() ? QString(lines.at(i)).replace(QChar(0x03), u'|').left(160) : QStringLiteral("(none)");
        };
        report_.Line(Report::Mismatch, {QFileInfo(path).fileName(), QStringLiteral("%1 lines in memory, %2 in the file").arg(memory.size()).arg(file.size()),
                                        QStringLiteral("line %1 in memory: %2").arg(at + 1).arg(shown(memory, at)),
                                        QStringLiteral("in the file: %1").arg(shown(file, at))});
    }

    int OpenDatabase()
    {
        s_.commands.Run(QStringLiteral("actMainWork04"));
        if (!s_.database.IsOpen())
            return Exit::NotOpened;
        report_.Line(Report::Opened, {QStringLiteral("database")});
        return 0;
    }

    // Up to five distinct rows of n, in ascending order.
    QList<int> SomeRows(qsizetype n)
    {
        QList<int> rows;
        if (n <= 0)
            return rows;
        // wanted is between 1 and min(n, 5); e.g. n = 3 gives bounded(3), so 1 to 3 rows. The loop
        // ends because wanted never exceeds the n distinct rows available, and sorting keeps the
        // plan in list order.
        const int wanted = 1 + int(random_.bounded(quint32(std::min<qsizetype>(n, 5))));
        while (rows.size() < wanted) {
            const int row = int(random_.bounded(quint32(n)));
            if (!rows.contains(row))
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void ReplyToAllAndSend()
    {
        // With no forms, a plan line with the command name alone is still written, so the report
        // always has one, and nothing is run.
        if (s_.op.SubmissionList.isEmpty()) {
            report_.Line(Report::Plan, {Command::Send});
            return;
        }
        // The queued step lets the reply editor go on only when the editing check returns no text.
        // The plan is built from the outbox list after replying to all and written before the
        // send, so it is in the report even when the kill hits during sending.
        s_.replyEditor.steps.append([this] { return s_.editing.CheckOk().isEmpty(); });
        s_.commands.Run(QStringLiteral("actSubmMain04"));
        QStringList plan{Command::Send};
        for (const QString& line : s_.op.ReplyList)
            plan.append(DecodeRecord<RMailUnitOut>(line).SubmissionId);
        report_.Line(Report::Plan, plan);
        if (!s_.op.ReplyList.isEmpty())
            s_.commands.Run(QStringLiteral("actSubmMain03"));
    }

    void MoveSomeForms()
    {
        QStringList plan{Command::Move};
        // Each chosen row is checked in the list and its form's Id added to the plan; plan.size()
        // > 1 means at least one row was checked, so an empty list runs no move.
        for (const int row : SomeRows(s_.op.SubmissionList.size())) {
            s_.list.CheckRow(row);
            plan.append(DecodeRecord<RMailUnitIn>(s_.op.SubmissionList.at(row)).Id);
        }
        report_.Line(Report::Plan, plan);
        if (plan.size() > 1)
            s_.commands.Run(QStringLiteral("actSubmList06"));
    }

    // Searches all records (duplicates shown); the rows checked, with the values planned on.
    QList<int> FindAndCheckSome(QStringList& plan, QByteArrayView RecordPieces::*value)
    {
        // The search lists every record, duplicates included, so the random rows can fall on any
        // stored line. Rows are checked by setting state.Checked directly. The member pointer
        // picks which piece goes to the plan: the Id for delete, the e-mail for bulk.
        SearchCriteria all;
        all.avoidDuplicates = false;
        s_.search.outcomes.append(all);
        s_.commands.Run(QStringLiteral("actDBmain02"));
        DatabaseState& state = s_.database.State();
        const QList<int> rows = SomeRows(state.ResultList.size());
        for (const int row : rows) {
            state.Checked.at(size_t(row)) = 1;
            plan.append(RecordLines::BytesToText(state.ResultList.Pieces(row).*value));
        }
        report_.Line(Report::Plan, plan);
        return rows;
    }

    void DeleteSomeRecords()
    {
        QStringList plan{Command::Delete};
        if (!FindAndCheckSome(plan, &RecordPieces::id).isEmpty())
            s_.commands.Run(QStringLiteral("actDBmain04"));
    }

    void SendBulkMessage()
    {
        QStringList plan{Command::Bulk};
        if (FindAndCheckSome(plan, &RecordPieces::email).isEmpty())
            return;
        // Runs only when at least one record was checked; the two commands run in this order.
        s_.commands.Run(QStringLiteral("actDBmain07"));
        s_.commands.Run(QStringLiteral("actDBmain08"));
    }

    WorkerStack& s_;
    const ReportFile& report_;
    QRandomGenerator random_;
    int crashStep_;
    QElapsedTimer clock_;
};

} // namespace
} // namespace velmora::torture

int main(int argc, char** argv)
{
    using namespace velmora::torture;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QString command, reportPath;
    quint32 seed = 1;
    int crashStep = 0;
    const QStringList args = QCoreApplication::arguments();
    // Arguments are read as name/value pairs from index 1; an unknown name is skipped with its
    // value, and a trailing name without a value is ignored. The seed is 1 when none is given.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const QString& value = args.at(i + 1);
        if (name == QLatin1String("--command"))
            command = value;
        else if (name == QLatin1String("--report"))
            reportPath = value;
        else if (name == QLatin1String("--seed"))
            seed = value.toUInt();
        else if (name == QLatin1String("--crash-step"))
            crashStep = value.toInt();
    }
    // A known command and a report path are both required, and the report must open before
    // anything else is done.
    if (!Command::All.contains(command) || reportPath.isEmpty())
        return Exit::Usage;
    const ReportFile report(reportPath);
    if (!report.IsOpen())
        return Exit::Usage;
    WorkerStack stack;
    // Every message box shown during the run becomes a message line with its kind and text.
    stack.messages.listener = [&report](const QString& kind, const QString& text) {
        report.Line(Report::Message, {kind, text});
    };
    stack.LoadProgramFiles();
    // The worker's result is the process exit code.
    return Worker(stack, report, seed, crashStep).Run(command);
}
