/*
 * Runs lighttpd as a child process for a test. start() writes a configuration into the temporary
 * folder and launches lighttpd in the foreground on a probed loopback port. It then polls that
 * port until it connects, and makes another attempt on a new port if the server exits or never
 * answers. The error log and the CGI standard-error log share that folder with the configuration
 * and the document root, so cgiLog() reads what the CGI program wrote. The destructor terminates
 * the process and kills it if it lingers.
 */
#include "LighttpdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace velmora::test {

namespace {

QString LighttpdPath()
{
    // Looks only in the two system folders, not in PATH; an empty result makes unavailableReason()
    // non-empty.
    return QStandardPaths::findExecutable(QStringLiteral("lighttpd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

quint16 FreePort()
{
    // The probe closes its port when it goes out of scope, so another process can take the port
    // before lighttpd binds it; start() retries for that reason. Returns 0 when even the probe
    // cannot listen.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

QString Quoted(const QString& text)
{
    QString t = text;
    // Backslashes are escaped before quotes so the backslashes added for quotes are not doubled:
    // a\b"c becomes "a\\b\"c".
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

LighttpdServer::LighttpdServer(QString cgiProgram, QMap<QString, QString> environment)
    : cgiProgram_(std::move(cgiProgram)), environment_(std::move(environment))
{
}

LighttpdServer::~LighttpdServer()
{
    // Asks politely first and waits up to 10 s, then kills and waits up to 5 s more so no server
    // outlives the test.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString LighttpdServer::unavailableReason()
{
    return LighttpdPath().isEmpty() ? QStringLiteral("lighttpd is not installed (scripts/install-deps)") : QString();
}

QString LighttpdServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString LighttpdServer::cgiLog() const
{
    QFile file(dir_.filePath(QStringLiteral("cgi.log")));
    // Empty until the CGI program has written to standard error, because the file does not exist
    // before then.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool LighttpdServer::start()
{
    if (!unavailableReason().isEmpty()) {
        error_ = unavailableReason();
        return false;
    }
    // lighttpd needs the document root to exist; the served pages are copied into it by the
    // caller.
    QDir().mkpath(documentRoot());
    QStringList env;
    // Each environment entry becomes one "key" => "value" pair of setenv.add-environment, both
    // sides escaped with Quoted().
    for (auto it = environment_.cbegin(); it != environment_.cend(); ++it)
        env.append(Quoted(it.key()) + QStringLiteral(" => ") + Quoted(it.value()));
    // Up to five tries; a failed try leaves lighttpd's own output in error_, so the last try's
    // output is what the caller sees.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        const QString config = QStringLiteral(
            "server.document-root = %1\nserver.port = %2\nserver.bind = \"127.0.0.1\"\n"
            "server.modules = (\"mod_alias\", \"mod_cgi\", \"mod_setenv\")\n"
            "server.errorlog = %3\nserver.breakagelog = %4\nserver.max-worker = 0\n"
            "server.max-request-size = 20480\n"
            "mimetype.assign = (\".htm\" => \"text/html; charset=utf-8\", \".html\" => \"text/html; charset=utf-8\")\n"
            "index-file.names = (\"webform.htm\")\n"
            "alias.url = (\"/cgi-bin/velmora-formmail\" => %5)\n"
            "$HTTP[\"url\"] =~ \"^/cgi-bin/\" { cgi.assign = (\"\" => \"\") }\n"
            "setenv.add-environment = (%6)\n")
            .arg(Quoted(documentRoot())).arg(port_)
            .arg(Quoted(dir_.filePath(QStringLiteral("error.log"))), Quoted(dir_.filePath(QStringLiteral("cgi.log"))),
                 Quoted(cgiProgram_), env.join(QStringLiteral(", ")));
        QFile file(dir_.filePath(QStringLiteral("lighttpd.conf")));
        // Truncate matters on a retry: the configuration of the previous port must not remain.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0) {
            error_ = QStringLiteral("cannot write the configuration");
            return false;
        }
        file.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // -D keeps lighttpd in the foreground so QProcess tracks the real server and not a parent
        // that exits at once.
        process_.start(LighttpdPath(), {QStringLiteral("-D"), QStringLiteral("-f"), file.fileName()});
        if (!process_.waitForStarted(10000)) {
            error_ = QStringLiteral("lighttpd did not start");
            return false;
        }
        const QDeadlineTimer deadline(10000);
        // Also stops early when lighttpd exits, for example when another process took the port, so
        // the next attempt begins at once.
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(20);
        }
        process_.kill();
        process_.waitForFinished(5000);
        // Standard output and error are merged, so this holds lighttpd's complaint about its
        // configuration or port.
        error_ = QString::fromUtf8(process_.readAll());
    }
    return false;
}

} // namespace velmora::test
