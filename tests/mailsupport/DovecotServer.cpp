/*
 * Runs a Dovecot POP3 server for tests inside a temporary folder. start checks the folder and the
 * test certificate, prepares a Maildir with a single passwd-file user, then tries up to three
 * times to pick two free local ports, write the config and launch dovecot. Each attempt ends by
 * waiting until both the plain and the TLS listener accept connections. startSeeded chains the
 * availability check, start and addMessage, and storedMessages reads back what the Maildir holds.
 * stop, also called by the destructor, shuts the server down through doveadm and waits for the
 * master process to exit.
 */
#include "mailsupport/DovecotServer.h"

#include "mailsupport/TestCertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace velmora::test {

namespace {

quint16 freePort()
{
    QTcpServer probe;
    // Listening on port 0 lets the system pick a free port. A result of 0 means no port was found,
    // which start treats as a failed attempt.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool runTool(const QString& program, const QStringList& args, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // The wait lasts up to 60000 ms. A timeout, a crash or a nonzero exit code all count as
    // failure, and the merged stdout and stderr text is returned in every case.
    const bool done = process.waitForFinished(60000);
    output = QString::fromLocal8Bit(process.readAll());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The user and group that own the Maildir and run Dovecot's own processes when it is started by
// an ordinary user.
QString userName()
{
    const passwd* user = getpwuid(::geteuid());
    // A uid with no passwd entry gives an empty name, which unavailableReason reports before any
    // start.
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

QString groupName()
{
    const group* grp = getgrgid(::getegid());
    return grp ? QString::fromLocal8Bit(grp->gr_name) : QString();
}

// As root the Maildir is given to the static uid (nobody); an ordinary user keeps it.
bool chownToNobody(const QString& path)
{
    // An ordinary user has nothing to change here, so this counts as success.
    if (!runningAsRoot())
        return true;
    const passwd* user = getpwnam("nobody");
    const group* grp = getgrnam("nogroup");
    return user && grp && ::chown(QFile::encodeName(path).constData(), user->pw_uid, grp->gr_gid) == 0;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Succeeds only when the whole buffer was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

DovecotServer::DovecotServer() = default;

DovecotServer::~DovecotServer()
{
    stop();
}

QString DovecotServer::unavailableReason()
{
    // Only /usr/sbin and /usr/bin are searched. An empty result means the server can be tried.
    if (QStandardPaths::findExecutable(QStringLiteral("dovecot"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}).isEmpty())
        return QStringLiteral("dovecot is not installed");
    if (!runningAsRoot() && (userName().isEmpty() || groupName().isEmpty()))
        return QStringLiteral("the user or group running the tests has no name");
    return {};
}

QString DovecotServer::maildir() const
{
    return path(QStringLiteral("mail/") + login());
}

bool DovecotServer::start()
{
    if (!dir_.isValid() || !TestCertificates::instance().isValid()) {
        error_ = QStringLiteral("no temporary folder or certificate: ") + TestCertificates::instance().error();
        return false;
    }
    // Adds read and search permission for group and others on the temporary folder, so Dovecot
    // processes running under other users can enter it.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther | QFile::ExeOther
                                           | QFile::ReadGroup | QFile::ExeGroup);
    if (!prepareMaildir())
        return false;
    // The loop stops as soon as one attempt leaves the server running. Each attempt picks fresh
    // ports.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        plainPort_ = freePort();
        tlsPort_ = freePort();
        // A zero port, two equal ports or a failed config write skip this attempt without setting
        // error_.
        if (plainPort_ == 0 || tlsPort_ == 0 || plainPort_ == tlsPort_ || !writeConfig())
            continue;
        QString output;
        if (!runTool(QStringLiteral("dovecot"), {QStringLiteral("-c"), path(QStringLiteral("dovecot.conf"))}, output)) {
            error_ = QStringLiteral("dovecot did not start: ") + output + logText();
            continue;
        }
        // running_ is set before the listener checks so that stop() below really shuts the server
        // down, since stop returns at once when running_ is false.
        running_ = true;
        if (!waitUntilListening(plainPort_) || !waitUntilListening(tlsPort_)) {
            error_ = QStringLiteral("dovecot is not listening: ") + logText();
            // stop clears running_, so the loop goes on to the next attempt.
            stop();
        }
    }
    return running_;
}

bool DovecotServer::prepareMaildir()
{
    const QString box = maildir();
    for (const char* sub : {"new", "cur", "tmp"}) {
        if (!QDir().mkpath(box + QLatin1Char('/') + QLatin1String(sub))) {
            error_ = QStringLiteral("cannot make the Maildir");
            return false;
        }
    }
    for (const QString& p : {path(QStringLiteral("mail")), box, box + QStringLiteral("/new"), box + QStringLiteral("/cur"),
                             box + QStringLiteral("/tmp")}) {
        if (!chownToNobody(p)) {
            error_ = QStringLiteral("cannot give the Maildir to nobody:nogroup");
            return false;
        }
    }
    // The users file holds one line, "login:{PLAIN}password", with the password stored in plain
    // text.
    return writeFile(path(QStringLiteral("users")), (login() + QStringLiteral(":{PLAIN}") + password() + QLatin1Char('\n')).toUtf8());
}

bool DovecotServer::writeConfig()
{
    const QString d = dir_.path();
    const TestCertificates& certs = TestCertificates::instance();
    // As root, the login processes keep the package's unprivileged user and mail belongs to
    // nobody; an ordinary user runs every Dovecot process as itself.
    const QString mailUser = runningAsRoot() ? QStringLiteral("nobody") : userName();
    const QString mailGroup = runningAsRoot() ? QStringLiteral("nogroup") : groupName();
    // Only an ordinary user overrides the login and internal users and group. As root, this text
    // is empty.
    const QString ownUser = runningAsRoot() ? QString()
        : QStringLiteral("default_login_user = %1\ndefault_internal_user = %1\ndefault_internal_group = %2\n")
              .arg(mailUser, mailGroup);
    // OAuth is on only when an introspection URL is set. It then adds two mechanisms at %8, and %9
    // closes the first passdb block and opens an oauth2 passdb, which the template's following "}"
    // closes.
    const bool oauth = !introspectionUrl_.isEmpty();
    const QString config = ownUser + QStringLiteral(
        "base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
        "protocols = pop3\nlisten = 127.0.0.1\n"
        "ssl = yes\nssl_cert = <%2\nssl_key = <%3\n"
        "disable_plaintext_auth = no\nauth_mechanisms = plain login%8\n"
        "first_valid_uid = 0\nmail_location = maildir:%1/mail/%u\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n%9}\n"
        "userdb {\n  driver = static\n  args = uid=%6 gid=%7 home=%1/mail/%u\n}\n"
        "service pop3-login {\n  chroot =\n"
        "  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %4\n  }\n"
        "  inet_listener pop3s {\n    address = 127.0.0.1\n    port = %5\n    ssl = yes\n  }\n}\n"
        "service anvil {\n  chroot =\n}\n")
        .arg(d, certs.certPath(), certs.keyPath(), QString::number(plainPort_), QString::number(tlsPort_), mailUser, mailGroup,
             oauth ? QStringLiteral(" xoauth2 oauthbearer") : QString(),
             oauth ? QStringLiteral("  mechanisms = plain login\n}\npassdb {\n  driver = oauth2\n"
                                    "  mechanisms = xoauth2 oauthbearer\n  args = %1/oauth2.conf.ext\n").arg(d)
                   : QString());
    // The oauth2 database asks the test's authorization server whether a token is active and
    // whose it is (RFC 7662).
    if (oauth && !writeFile(path(QStringLiteral("oauth2.conf.ext")),
                            QStringLiteral("introspection_mode = post\nintrospection_url = %1\n"
                                           "username_attribute = username\nactive_attribute = active\n"
                                           "active_value = true\nforce_introspection = yes\n")
                                .arg(introspectionUrl_).toUtf8()))
        return false;
    // The run and state folders named in the config must exist before dovecot starts.
    return QDir().mkpath(path(QStringLiteral("run"))) && QDir().mkpath(path(QStringLiteral("state")))
        && writeFile(path(QStringLiteral("dovecot.conf")), config.toUtf8());
}

bool DovecotServer::waitUntilListening(quint16 port)
{
    // Waits up to 20 s in total. Each connection attempt waits up to 1 s, with a 50 ms pause
    // between attempts.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(1000))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString DovecotServer::startSeeded(int count, const std::function<QByteArray(int)>& message)
{
    // An empty return means success; any other text is the reason the server is not usable.
    if (QString reason = unavailableReason(); !reason.isEmpty())
        return reason;
    if (!start())
        return error_;
    // Messages are built for indices 0 to count-1, and the first one that cannot be added ends
    // seeding.
    for (int i = 0; i < count; ++i)
        if (!addMessage(message(i)))
            return QStringLiteral("cannot seed the mailbox");
    return {};
}

void DovecotServer::stop()
{
    // This guard makes stop safe to call again, including from the destructor after a failed
    // start.
    if (!running_)
        return;
    running_ = false;
    const QString pidFile = path(QStringLiteral("run/master.pid"));
    QFile file(pidFile);
    // The master pid is read first. A missing pid file gives 0, which skips the wait below.
    const pid_t pid = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    QString output;
    if (!runTool(QStringLiteral("doveadm"), {QStringLiteral("-c"), path(QStringLiteral("dovecot.conf")), QStringLiteral("stop")}, output))
        qWarning("doveadm stop failed: %s", qPrintable(output));
    const QDeadlineTimer deadline(20000);
    // kill with signal 0 only checks whether the process still exists. The loop polls every 20 ms
    // for up to 20 s.
    while (pid > 0 && ::kill(pid, 0) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
}

QString DovecotServer::logText() const
{
    QFile file(path(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool DovecotServer::addMessage(const QByteArray& raw)
{
    ++added_;
    // Dovecot numbers new Maildir files by the time stamp at the start of their names.
    const QString name = QStringLiteral("%1.M%2P1.velmora").arg(1000000000 + added_).arg(added_);
    const QString tmp = maildir() + QStringLiteral("/tmp/") + name;
    const QString target = maildir() + QStringLiteral("/new/") + name;
    // The file is written in tmp and then renamed into new, so the server never sees a partly
    // written message.
    return writeFile(tmp, raw) && chownToNobody(tmp) && QFile::rename(tmp, target);
}

QList<QByteArray> DovecotServer::storedMessages() const
{
    QList<QByteArray> messages;
    // cur is read before new, and each folder is read in name order, so messages come out in the
    // order of their time-stamp prefix within each folder.
    for (const char* sub : {"cur", "new"}) {
        const QDir box(maildir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& name : box.entryList(QDir::Files, QDir::Name)) {
            QFile file(box.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                messages << file.readAll();
        }
    }
    return messages;
}

} // namespace velmora::test
