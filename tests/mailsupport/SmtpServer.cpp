/*
 * Runs a Python SMTP script as a child process that shares a temporary folder with this object,
 * and reads everything the script reports from files in that folder. The options set before
 * start() become command-line flags, and the password is passed in the environment. start() waits
 * for ready.json and reads the three listener ports from it; messages() and clear() work on the
 * numbered JSON files the script leaves there. A hold file asks the script to hold messages, and a
 * held file reports that it is holding one. The destructor ends the child by closing its standard
 * input.
 */
#include "mailsupport/SmtpServer.h"

#include "mailsupport/TestCertificates.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QtCore/qtestsupport_core.h>

namespace velmora::test {

namespace {

// start() sets this variable only in the child's environment, so the password never appears among
// the process arguments.
const char* const kPasswordVariable = "VELMORA_SMTP_FIXTURE_PASSWORD";

QString ScriptPath()
{
    // The script lies beside this source file; the build names that folder.
    return QDir(QStringLiteral(VELMORA_MAILSUPPORT_DIR)).filePath(QStringLiteral("aiosmtpd_server.py"));
}

// Returns an empty object when the file cannot be opened or does not hold a JSON object, so
// callers see missing keys: readPorts() then reads port 0, and messages() fills a message with
// empty fields.
QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

SmtpServer::SmtpServer(QString user, QString password)
    : user_(std::move(user)), password_(std::move(password))
{
}

SmtpServer::~SmtpServer()
{
    // A server that was never started, or has already ended, needs no shutdown.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel(); // the script stops its listeners and ends
    // Gives the script ten seconds to end on its own, then kills it and waits up to five more
    // seconds, so the child does not outlive the object.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SmtpServer::start()
{
    // The shared certificate is made on the first call, which may be this one, and that can take
    // up to a minute of openssl.
    const TestCertificates& certs = TestCertificates::instance();
    if (!certs.isValid()) {
        error_ = QStringLiteral("no test certificate: ") + certs.error();
        return false;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // The script's standard error goes straight to the test's standard error, so start-up failures
    // show in the test log.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The password goes by the environment, which only this user can read: a command line shows
    // in every user's process list.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPasswordVariable), password_);
    process_.setProcessEnvironment(env);
    QStringList args{ScriptPath(), QStringLiteral("--out"), dir_.path(), QStringLiteral("--cert"), certs.certPath(),
                     QStringLiteral("--key"), certs.keyPath(), QStringLiteral("--user"), user_};
    // Each optional flag is added only when its setter ran before start(); calling a setter later
    // has no effect on the running server.
    if (!deliverInto_.isEmpty())
        args << QStringLiteral("--deliver") << deliverInto_;
    if (!introspectionUrl_.isEmpty())
        args << QStringLiteral("--introspect") << introspectionUrl_;
    if (!summaries_)
        args << QStringLiteral("--no-summary");
    // An absolute interpreter path, so which python3 runs does not depend on PATH.
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start: ") + process_.errorString();
        return false;
    }
    // The script writes ready.json once its listeners answer; it ends on any start-up failure.
    const bool ready = QTest::qWaitFor([this] {
        return QFile::exists(dir_.filePath(QStringLiteral("ready.json"))) || process_.state() == QProcess::NotRunning;
    }, 30000);
    // A timeout and a ready file without three non-zero ports both count as failure; a child that
    // is still running is stopped later by the destructor.
    if (!ready || !readPorts()) {
        error_ = QStringLiteral("aiosmtpd did not come up (exit code %1)").arg(process_.exitCode());
        return false;
    }
    return true;
}

qint64 SmtpServer::processId() const
{
    return process_.processId();
}

// toInt() gives 0 for a missing key, so a listener that is not reported makes the result false.
// For example, {"starttls":2525,"tls":2465} leaves plainAuthPort_ at 0.
bool SmtpServer::readPorts()
{
    const QJsonObject ports = ReadJson(dir_.filePath(QStringLiteral("ready.json")));
    startTlsPort_ = static_cast<quint16>(ports.value(QStringLiteral("starttls")).toInt());
    tlsPort_ = static_cast<quint16>(ports.value(QStringLiteral("tls")).toInt());
    plainAuthPort_ = static_cast<quint16>(ports.value(QStringLiteral("plainauth")).toInt());
    return startTlsPort_ != 0 && tlsPort_ != 0 && plainAuthPort_ != 0;
}

QList<ReceivedSmtpMessage> SmtpServer::messages() const
{
    QList<ReceivedSmtpMessage> list;
    const QDir dir(dir_.path());
    // The pattern keeps ready.json and the hold files out. QDir::Name sorts as text, which matches
    // numeric order for fixed-width names such as 0002.json and 0010.json.
    for (const QString& name : dir.entryList({QStringLiteral("0*.json")}, QDir::Files, QDir::Name)) {
        // An unreadable file is not skipped; it becomes a message with empty fields.
        const QJsonObject o = ReadJson(dir.filePath(name));
        ReceivedSmtpMessage m;
        m.listener = o.value(QStringLiteral("listener")).toString();
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue& r : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTos.append(r.toString());
        m.tls = o.value(QStringLiteral("tls")).toBool();
        m.login = o.value(QStringLiteral("login")).toString();
        m.mechanism = o.value(QStringLiteral("mechanism")).toString();
        // The raw bytes travel as base64 because a JSON string cannot carry arbitrary bytes;
        // base64 is ASCII, so toLatin1 loses nothing.
        m.raw = QByteArray::fromBase64(o.value(QStringLiteral("raw")).toString().toLatin1());
        m.summary = o.value(QStringLiteral("summary")).toObject();
        list.append(m);
    }
    return list;
}

void SmtpServer::setHold(bool on)
{
    // The hold is only the presence of an empty file: setting it twice just truncates that file
    // again, and removing a file that is already gone does nothing.
    const QString path = dir_.filePath(QStringLiteral("hold"));
    if (on) {
        QFile hold(path);
        (void)hold.open(QIODevice::WriteOnly);
    } else {
        QFile::remove(path);
    }
}

bool SmtpServer::holding() const
{
    // This checks a different file, held, which nothing in this class creates, so the result
    // reports the other side's state rather than the request made by setHold.
    return QFile::exists(dir_.filePath(QStringLiteral("held")));
}

void SmtpServer::clear()
{
    QDir dir(dir_.path());
    // Only the message files go; ready.json and any hold file stay, so the ports and the hold
    // survive a clear.
    for (const QString& name : dir.entryList({QStringLiteral("0*.json")}, QDir::Files))
        dir.remove(name);
}

} // namespace velmora::test
