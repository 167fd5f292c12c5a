/*
 * Runs a worker program as a child process, kills it at a planned moment and gathers how it ended
 * together with the lines of its report file. A planned kill can come a delay after the worker
 * prints "ready", or after a number of files land in a watched folder. A kill at the k-th store
 * step is instead passed to the worker as "--crash-step", and the worker ends itself. RunAndKill
 * loops on Watch::Poll, which drains the worker's standard output pipe and an inotify descriptor,
 * and on a non-blocking waitpid until the child is reaped. WaitForClosedSessions polls the
 * kernel's TCP tables until no server socket on the given ports is still held by a session.
 */
#include "KillRun.h"

#include "TortureProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::torture {

QString KillKindName(KillPlan::Kind kind)
{
    switch (kind) {
    case KillPlan::Kind::None: return QStringLiteral("none");
    case KillPlan::Kind::Delay: return QStringLiteral("random moment");
    case KillPlan::Kind::FileEvent: return QStringLiteral("k-th file landed");
    case KillPlan::Kind::StoreStep: return QStringLiteral("k-th store step");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

namespace {

// Closes its descriptor at the end of the scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The worker's standard output ("ready"), its report and the events of the watched folder.
class Watch {
public:
    Watch(const KillPlan& plan, KillRunResult& result) : plan_(plan), result_(result) {}

    // One round of waiting; true when the planned kill is due now.
    bool Poll(int outFd, int eventFd, qint64 now)
    {
        // poll waits at most 1 ms, so the caller's loop also gets to check waitpid and the time
        // limit even when nothing arrives.
        pollfd fds[2] = {{outFd, POLLIN, 0}, {eventFd, POLLIN, 0}};
        (void)::poll(fds, 2, 1);
        ReadOutput(outFd, now);
        ReadEvents(eventFd);
        // No kill is due before "ready" has been seen, and ReadEvents counts no file events before
        // then either.
        if (!result_.ready)
            return false;
        switch (plan_.kind) {
        // The delay is counted from the moment "ready" was read, not from the spawn. For example,
        // with delayMs 50 and ready seen at 1200 ms, the kill is due once now reaches 1250.
        case KillPlan::Kind::Delay: return now - readyAt_ >= plan_.delayMs;
        case KillPlan::Kind::FileEvent:
            // With afterMark set, only files that landed since the latest "mark" line count, and
            // nothing is due before the first mark.
            return plan_.afterMark ? marks_ > 0 && result_.eventsAfterMark >= plan_.count : result_.events >= plan_.count;
        default: return false;
        }
    }

private:
    void ReadOutput(int fd, qint64 now)
    {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            output_.append(buffer, n);
        // output_ keeps everything the worker has printed, so a "ready" line split across two
        // reads is still found.
        if (!result_.ready && output_.contains("ready\n")) {
            result_.ready = true;
            readyAt_ = now;
        }
        // The marks are recounted over the whole output, and each new mark restarts the count of
        // events after a mark from zero.
        if (const qsizetype marks = output_.count("mark\n"); marks > marks_) {
            marks_ = marks;
            result_.eventsAfterMark = 0;
        }
    }
    void ReadEvents(int fd)
    {
        // inotify records vary in length (a header plus len name bytes), and the alignment lets
        // each record be read through the header type.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Only files closed after writing or renamed into the folder count, which matches
                // the mask the watch was added with.
                if (result_.ready && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) {
                    ++result_.events;
                    if (marks_ > 0)
                        ++result_.eventsAfterMark;
                }
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

    const KillPlan& plan_;
    KillRunResult& result_;
    QByteArray output_;
    qint64 readyAt_ = 0;
    qsizetype marks_ = 0;
};

// storage keeps the argument bytes alive so the argv pointers stay valid until posix_spawn
// returns. posix_spawn does not search PATH, so program must be a path. The function returns -1 if
// the spawn fails.
pid_t Spawn(const QString& program, const QStringList& args, int outFd, const QString& errorLog)
{
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray logPath = errorLog.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file action clears close-on-exec on the duplicate, so the pipe stays as the worker's
    // standard output even though pipe2 opened it with O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

KillRunResult RunAndKill(const QString& program, QStringList args, const QString& workFolder,
                         const QString& watchFolder, const KillPlan& plan, int timeLimitMs)
{
    KillRunResult result;
    const QString reportPath = QDir(workFolder).filePath(QStringLiteral("report.txt"));
    // A report left over from an earlier run would otherwise be read as this run's report.
    QFile::remove(reportPath);
    args << QStringLiteral("--report") << reportPath;
    // In this mode RunAndKill never sends a signal; only the worker's exit code shows that it
    // stopped at the step.
    if (plan.kind == KillPlan::Kind::StoreStep)
        args << QStringLiteral("--crash-step") << QString::number(plan.count);

    // The watch is added before the spawn so that files written early are not missed. If it fails,
    // no events arrive and a FileEvent plan can only end through the time limit.
    Fd events{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
    (void)::inotify_add_watch(events.fd, watchFolder.toLocal8Bit().constData(), IN_CLOSE_WRITE | IN_MOVED_TO);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    Fd readEnd{pipeFds[0]};
    const pid_t pid = Spawn(program, args, pipeFds[1], QDir(workFolder).filePath(QStringLiteral("worker-stderr.log")));
    ::close(pipeFds[1]);
    if (pid < 0)
        return result;
    (void)::fcntl(readEnd.fd, F_SETFL, O_NONBLOCK);

    Watch watch(plan, result);
    QElapsedTimer clock;
    clock.start();
    bool killSent = false;
    int status = 0;
    for (;;) {
        const bool due = watch.Poll(readEnd.fd, events.fd, clock.elapsed());
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        // The kill is sent at most once, and the loop then keeps going until waitpid reaps the
        // child. hung marks a kill forced by the time limit rather than by the plan.
        if (!killSent && (due || clock.elapsed() > timeLimitMs)) {
            result.hung = !due;
            ::kill(pid, SIGKILL);
            killSent = true;
        }
    }
    result.elapsedMs = clock.elapsed();
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    // A run counts as killed only when the plan's own SIGKILL is what ended the process, or when
    // the worker reports the store-step crash through its exit code.
    result.killed = (killSent && !result.hung && result.signal == SIGKILL)
        || (plan.kind == KillPlan::Kind::StoreStep && result.exitCode == Exit::StoreCrash);
    QFile report(reportPath);
    if (report.open(QIODevice::ReadOnly))
        result.report = QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (result.killed && result.Reported(Report::Done)) {
        // The kill came after the command had ended, while the process was closing down.
        result.killed = false;
        result.signal = 0;
        result.exitCode = 0;
    }
    return result;
}

// A report line matches when it equals the keyword or starts with the keyword followed by a tab,
// so a line with extra text after a tab still matches, but a longer word does not.
bool KillRunResult::Reported(const QString& keyword) const
{
    for (const QString& line : report)
        if (line == keyword || line.startsWith(keyword + u'\t'))
            return true;
    return false;
}

namespace {

// Server-side sockets on these ports that a session still holds (established, or closed by the
// peer but not yet by the server).
int OpenSessions(const QList<quint16>& ports)
{
    int open = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Starts at 1 to skip the table's header row.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 4)
                continue;
            const QByteArray local = fields.at(1);
            // The local address is hexadecimal "address:port". For example, "0100007F:1F90" gives
            // port 0x1F90, which is 8080.
            const quint16 port = quint16(local.mid(local.lastIndexOf(':') + 1).toUInt(nullptr, 16));
            const QByteArray state = fields.at(3);
            // In these tables the state is hexadecimal: 01 is established and 08 is close-wait.
            if (ports.contains(port) && (state == "01" || state == "08"))
                ++open;
        }
    }
    return open;
}

} // namespace

// Checks every 2 ms and returns false only once the timeout has passed with a session still open.
// A table that cannot be opened counts as having no sessions.
bool WaitForClosedSessions(const QList<quint16>& ports, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (OpenSessions(ports) > 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace velmora::torture
