// velmora-demo: the whole job on this computer without a mail server of your own. Starts a real
// Dovecot (POP3) with about thirty submissions of a demo web form and a real aiosmtpd (SMTP) on free
// loopback ports, writes a demo profile into a data folder of its own, starts Velmora on it and,
// when Velmora ends, stops the servers and removes the demo folder. Every message that Velmora
// sends is kept as an .eml file in the folder printed at the start.
#include "DemoSandbox.h"
#include "DemoProfile.h"

#include "shell/foundation/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    (void)!::write(signalPipe[1], &c, 1);
}

void Say(const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

void Introduce(velmora::demo::DemoSandbox& sandbox)
{
    Say(QStringLiteral(
            "\nVelmora demo\n"
            "  POP3 server (Dovecot):  127.0.0.1:%1, mailbox with %2 messages\n"
            "  SMTP server (aiosmtpd): 127.0.0.1:%3\n"
            "  demo profile:           \"%4\" (%5)\n"
            "  data folder:            %6\n"
            "  mail that Velmora sends lands in:\n      %7\n\n"
            "Try: Profile operator > Receive submissions; open a form; Reply to all forms; Send replies;\n"
            "look at the .eml files in the folder above; then Profile database > search by e-mail or period.\n"
            "Closing Velmora ends the demo and removes its folder.\n")
            .arg(sandbox.pop3Server().plainPort())
            .arg(sandbox.pop3Server().storedMessages().size())
            .arg(sandbox.smtpServer().startTlsPort())
            .arg(QString::fromUtf8(velmora::demo::DemoProfile::Name), sandbox.profileId(), sandbox.dataHome(),
                 sandbox.sentMailFolder()));
}

// Runs the program on the sandbox until it ends, keeping the sent mail as it arrives; its exit
// status, or 1 when it could not start or was killed.
int RunProgram(velmora::demo::DemoSandbox& sandbox, const QString& program)
{
    // Ctrl+C or a closed terminal ends Velmora, and the demo then cleans up as usual.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGHUP, OnSignal);
    }
    QProcess velmora;
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalPipe[0] >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &velmora, [&velmora] {
            char c;
            (void)!::read(signalPipe[0], &c, 1);
            velmora.terminate();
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
    QCoreApplication::exec();
    sandbox.collectSentMail();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-demo-") + velmora::RandomLetters(8));
    int status = 1;
    {
        velmora::demo::DemoSandbox sandbox(root);
        if (sandbox.start()) {
            Introduce(sandbox);
            status = RunProgram(sandbox, program);
            Say(QStringLiteral("velmora-demo: Velmora has ended; stopping the mail servers."));
        } else {
            Say(QStringLiteral("velmora-demo: %1").arg(sandbox.error()));
        }
    } // the servers stop here
    QDir(root).removeRecursively();
    return status;
}
