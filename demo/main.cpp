// velmora-demo: the whole job on this computer without a mail server of your own. Starts a real
// Dovecot (POP3) with about thirty submissions of a demo web form and a real aiosmtpd (SMTP) on free
// loopback ports, writes a demo profile into a data folder of its own, serves the profile's web form
// through the form handler on a loopback lighttpd (its mail lands in the Dovecot mailbox), prints
// the form's address, starts Velmora on it and,
// when Velmora ends, stops the servers and removes the demo folder. Every message that Velmora
// sends is kept as an .eml file in the folder printed at the start.
//
// Ctrl+C (or SIGTERM, or a closed terminal) at any moment stops the demo the same way: Velmora
// ends, the servers stop, the folders go, "Demo stopped; folders removed." is printed and the
// exit status is 0, also under `make demo` (see ForegroundJob).
#include "DemoSandbox.h"
#include "DemoProfile.h"

#include "foundation/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int)
{
    stopRequested = 1;
    const char c = 1;
    (void)!::write(signalPipe[1], &c, 1);
}

// From here on a stop signal only sets stopRequested and wakes the event loop through the pipe.
void CatchStopSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

// Makes the demo the terminal's foreground job while it runs. Ctrl+C then reaches the demo, the
// program and the SMTP server (which leaves the stop to the demo), but not a `make` that started
// the demo: make would report its interrupted recipe as "Error" and end by the signal itself, even
// after a clean stop. Ctrl+Z is ignored, since make, in the background meanwhile, could not be
// resumed with it. The terminal goes back to the job that started the demo when it ends.
class ForegroundJob {
public:
    ForegroundJob()
    {
        terminal_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (terminal_ < 0)
            return; // no terminal: nothing to do
        const pid_t foreground = ::tcgetpgrp(terminal_);
        if (foreground != ::getpgrp() || ::getpgrp() == ::getpid())
            return; // started in the background, or already a job of its own
        if (::setpgid(0, 0) != 0)
            return;
        if (handOver(::getpgrp())) {
            previous_ = foreground;
            std::signal(SIGTSTP, SIG_IGN);
        } else {
            (void)::setpgid(0, foreground);
        }
    }
    ~ForegroundJob()
    {
        if (previous_ > 0)
            (void)handOver(previous_);
        if (terminal_ >= 0)
            ::close(terminal_);
    }
    ForegroundJob(const ForegroundJob&) = delete;
    ForegroundJob& operator=(const ForegroundJob&) = delete;

private:
    // A job not in the foreground may hand the terminal over only with SIGTTOU blocked.
    bool handOver(pid_t group) const
    {
        sigset_t block;
        sigset_t old;
        sigemptyset(&block);
        sigaddset(&block, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &block, &old);
        const bool done = ::tcsetpgrp(terminal_, group) == 0;
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        return done;
    }

    int terminal_ = -1;
    pid_t previous_ = -1;
};

void Say(const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The form line of the introduction: its address, or why there is none.
QString FormLine(const velmora::demo::DemoSandbox& sandbox, const QString& formError)
{
    if (sandbox.formUrl().isEmpty())
        return QStringLiteral("  web form:               not served (%1)\n").arg(formError);
    return QStringLiteral("  web form:               %1\n"
                          "      open it in a browser, fill it in and press Send; then, in Velmora,\n"
                          "      Receive submissions shows it (the handler is velmora-formmail behind lighttpd)\n")
        .arg(sandbox.formUrl());
}

void Introduce(velmora::demo::DemoSandbox& sandbox, const QString& formError)
{
    Say(QStringLiteral(
            "\nVelmora demo\n"
            "  POP3 server (Dovecot):  127.0.0.1:%1, mailbox with %2 messages\n"
            "  SMTP server (aiosmtpd): 127.0.0.1:%3\n"
            "  demo profile:           \"%4\" (%5)\n"
            "  data folder:            %6\n"
            "  mail that Velmora sends lands in:\n      %7\n%8\n"
            "Try: Profile operator > Receive submissions; open a form; Reply to all forms; Send replies;\n"
            "look at the .eml files in the folder above; then Profile database > search by e-mail or period.\n"
            "Closing Velmora or pressing Ctrl+C here ends the demo and removes its folder.\n")
            .arg(sandbox.pop3Server().plainPort())
            .arg(sandbox.pop3Server().storedMessages().size())
            .arg(sandbox.smtpServer().startTlsPort())
            .arg(QString::fromUtf8(velmora::demo::DemoProfile::Name), sandbox.profileId(), sandbox.dataHome(),
                 sandbox.sentMailFolder(), FormLine(sandbox, formError)));
}

// Runs the program on the sandbox until it ends or a stop signal ends it, keeping the sent mail
// as it arrives; its exit status, or 1 when it could not start or was killed.
int RunProgram(velmora::demo::DemoSandbox& sandbox, const QString& program)
{
    QProcess velmora;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &velmora, &QProcess::kill);
    if (signalPipe[0] >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &velmora, [&velmora, &killer] {
            char c;
            (void)!::read(signalPipe[0], &c, 1);
            velmora.terminate();
            killer.start(10000); // a program that ignores the request is ended all the same
        });
    }
    QTimer collector;
    QObject::connect(&collector, &QTimer::timeout, [&sandbox] {
        if (const int n = sandbox.collectSentMail())
            Say(QStringLiteral("velmora-demo: %1 message(s) sent, kept in %2").arg(n).arg(sandbox.sentMailFolder()));
    });
    collector.start(1000);
    int status = 1;
    QObject::connect(&velmora, &QProcess::finished, [&status](int code, QProcess::ExitStatus how) {
        status = how == QProcess::NormalExit ? code : 1;
        QCoreApplication::quit();
    });
    velmora.setProcessEnvironment(sandbox.programEnvironment());
    velmora.setProcessChannelMode(QProcess::ForwardedChannels);
    velmora.start(program, {});
    if (!velmora.waitForStarted(30000)) {
        Say(QStringLiteral("velmora-demo: %1 did not start").arg(program));
        return 1;
    }
    if (stopRequested == 0)
        QCoreApplication::exec();
    if (velmora.state() != QProcess::NotRunning) { // stopped before the loop ran
        velmora.terminate();
        if (!velmora.waitForFinished(10000))
            velmora.kill();
        velmora.waitForFinished(5000);
    }
    sandbox.collectSentMail();
    return status;
}

// The demo from start to end; its exit status.
int RunDemo(const QString& program, const QString& handler)
{
    const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-demo-") + velmora::RandomLetters(8));
    int status = 1;
    {
        velmora::demo::DemoSandbox sandbox(root);
        if (sandbox.start()) {
            const QString formError = sandbox.serveForm(handler) ? QString() : sandbox.error();
            if (stopRequested == 0) {
                Introduce(sandbox, formError);
                status = RunProgram(sandbox, program);
            }
            Say(QStringLiteral("velmora-demo: stopping the mail servers."));
        } else if (stopRequested == 0) {
            Say(QStringLiteral("velmora-demo: %1").arg(sandbox.error()));
        }
    } // the servers stop here and their own folders go with them
    const bool removed = QDir(root).removeRecursively() && !QFileInfo::exists(root);
    if (stopRequested == 0)
        return status;
    if (!removed) {
        Say(QStringLiteral("Demo stopped; the folder %1 could not be removed.").arg(root));
        return 1;
    }
    Say(QStringLiteral("Demo stopped; folders removed."));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CatchStopSignals();
    const ForegroundJob job;
    const QString reason = velmora::demo::DemoSandbox::unavailableReason();
    if (!reason.isEmpty()) {
        Say(QStringLiteral("velmora-demo cannot start its mail servers: %1").arg(reason));
        return 1;
    }
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora"));
    if (!QFileInfo(program).isExecutable()) {
        Say(QStringLiteral("velmora-demo: %1 is missing; build it first").arg(program));
        return 1;
    }
    return RunDemo(program, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora-formmail")));
}
