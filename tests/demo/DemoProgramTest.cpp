// velmora-demo as a user runs it, headless (the program on the offscreen platform): the demo's
// SMTP password is in no process's command line, the program runs with the browser engine's
// logging off, and Ctrl+C (SIGINT to the whole job, as a terminal sends it) stops the program and
// the servers, removes every folder and ends with status 0 and "Demo stopped; folders removed.",
// also when `make demo` started it on a terminal: make then ends with status 0 too, no "Error".
#include "DemoSandbox.h"
#include "formmail/HttpClient.h"
#include "mailsupport/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace {

const QString kReady = QStringLiteral("pressing Ctrl+C here ends the demo");
const QString kStopped = QStringLiteral("Demo stopped; folders removed.");

QByteArray ProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<qint64> AllProcesses()
{
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            pids.append(pid);
    }
    return pids;
}

qint64 ParentOf(qint64 pid)
{
    for (const QByteArray& line : ProcFile(pid, "status").split('\n'))
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    return -1;
}

// The child of parent whose command line contains the text, or 0.
qint64 ChildRunning(qint64 parent, const QByteArray& text)
{
    for (const qint64 pid : AllProcesses())
        if (ParentOf(pid) == parent && ProcFile(pid, "cmdline").contains(text))
            return pid;
    return 0;
}

// Processes whose command line holds the text (the demo's Dovecot names its folder there).
QList<qint64> ProcessesNaming(const QByteArray& text)
{
    QList<qint64> found;
    for (const qint64 pid : AllProcesses())
        if (pid != ::getpid() && ProcFile(pid, "cmdline").contains(text))
            found.append(pid);
    return found;
}

class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString reason = demo::DemoSandbox::unavailableReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(tmp_.isValid());
    }
    // The environment of a user who set nothing about logging; every folder goes below tmp_.
    QProcessEnvironment UserEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_LOGGING_RULES", "QTWEBENGINE_CHROMIUM_FLAGS", "VELMORA_DEMO_VERBOSE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TMPDIR"), tmp_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (::geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return env;
    }
    // Nothing of the demo is left: no folder, no server.
    void ExpectNothingLeft() const
    {
        EXPECT_TRUE(QDir(tmp_.path()).isEmpty()) << QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([this] { return ProcessesNaming(tmp_.path().toUtf8()).isEmpty(); }, 20000));
    }

    QTemporaryDir tmp_;
};

TEST_F(DemoProgramTest, NoPasswordInTheProcessListQuietBrowserEngineAndCtrlCEndsWithStatusZero)
{
    QProcess demo;
    demo.setProcessEnvironment(UserEnvironment());
    demo.setChildProcessModifier([] { ::setpgid(0, 0); }); // a job of its own, as a shell starts it
    demo.start(QStringLiteral(VELMORA_DEMO_PROGRAM), {});
    ASSERT_TRUE(demo.waitForStarted(30000));
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += demo.readAllStandardOutput();
        return out.contains(kReady.toUtf8()) || demo.state() == QProcess::NotRunning;
    }, 180000)) << out.toStdString();
    ASSERT_TRUE(out.contains(kReady.toUtf8())) << out.toStdString() << demo.readAllStandardError().toStdString();

    qint64 program = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (program = ChildRunning(demo.processId(), QByteArray("/velmora\0", 9))) != 0; }, 30000));
    const qint64 smtp = ChildRunning(demo.processId(), "aiosmtpd_server.py");
    ASSERT_NE(smtp, 0);
    for (const qint64 pid : AllProcesses())
        EXPECT_FALSE(ProcFile(pid, "cmdline").contains(demo::DemoSandbox::smtpPassword().toUtf8())) << pid;
    // The form address printed serves the generated form through the handler.
    if (LighttpdServer::unavailableReason().isEmpty()) {
        const QRegularExpressionMatch form =
            QRegularExpression(QStringLiteral("web form: +(http://127\\.0\\.0\\.1:\\d+/webform\\.htm)\n")).match(QString::fromUtf8(out));
        ASSERT_TRUE(form.hasMatch()) << out.toStdString();
        const formmail::test::HttpAnswer page = formmail::test::Http(form.captured(1), "GET");
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.contains("action=\"/cgi-bin/velmora-formmail\"")) << page.body.toStdString();
    }
    const QList<QByteArray> environment = ProcFile(program, "environ").split('\0');
    EXPECT_TRUE(environment.contains("QT_LOGGING_RULES=qt.webengine*=false;js=false"));
    EXPECT_TRUE(environment.contains("QTWEBENGINE_CHROMIUM_FLAGS=--disable-logging --log-level=3"));

    ASSERT_EQ(::kill(-pid_t(demo.processId()), SIGINT), 0); // Ctrl+C reaches the whole job
    ASSERT_TRUE(demo.waitForFinished(60000));
    out += demo.readAllStandardOutput();
    const QByteArray err = demo.readAllStandardError();
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.endsWith((kStopped + u'\n').toUtf8())) << out.toStdString();
    EXPECT_FALSE(err.contains("Traceback") || err.contains("KeyboardInterrupt")) << err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(program), 0) != 0 && ::kill(pid_t(smtp), 0) != 0; }, 20000));
    ExpectNothingLeft();
}

// `make demo` on a terminal (a pseudo-terminal here), Ctrl+C typed once the demo runs.
TEST_F(DemoProgramTest, CtrlCOnTheTerminalEndsMakeDemoWithStatusZero)
{
    // Everything the child needs is made before the fork: after it only exec may follow.
    std::vector<QByteArray> strings;
    const QProcessEnvironment env = UserEnvironment();
    for (const QString& name : env.keys())
        strings.push_back((name + u'=' + env.value(name)).toLocal8Bit());
    std::vector<char*> environment;
    for (QByteArray& s : strings)
        environment.push_back(s.data());
    environment.push_back(nullptr);
    // configure (install-deps, cmake) is done: the build folder exists
    QByteArray buildDir("BUILD_DIR=" VELMORA_BUILD_DIR);
    char* const argv[] = {const_cast<char*>("make"), const_cast<char*>("-s"), const_cast<char*>("-o"),
                          const_cast<char*>("configure"), const_cast<char*>("demo"), buildDir.data(), nullptr};
    int terminal = -1;
    const pid_t make = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(make, 0);
    if (make == 0) {
        if (::chdir(VELMORA_SOURCE_DIR) == 0)
            ::execvpe("make", argv, environment.data());
        ::_exit(127);
    }
    QByteArray seen;
    bool interrupted = false;
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        if (::poll(&p, 1, 180000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break; // the terminal closed: make and everything below it ended
        seen.append(buffer, n);
        if (!interrupted && seen.contains(kReady.toUtf8())) {
            ASSERT_EQ(::write(terminal, "\x03", 1), 1);
            interrupted = true;
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(make, &status, 0), make);
    ::close(terminal);
    EXPECT_TRUE(interrupted) << seen.toStdString();
    ASSERT_TRUE(WIFEXITED(status)) << "make ended by signal " << WTERMSIG(status) << ": " << seen.toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen.toStdString();
    EXPECT_TRUE(seen.contains(kStopped.toUtf8())) << seen.toStdString();
    EXPECT_FALSE(seen.contains("make:")) << seen.toStdString(); // "make: *** [...] Error 1" or "Interrupt"
    ExpectNothingLeft();
}

} // namespace
} // namespace velmora::test
