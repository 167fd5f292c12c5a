/*
 * Drives a Python authorization server as a child process and talks to it over loopback HTTP.
 * start() passes the Options as command-line arguments and waits for the script to write
 * ready.json naming its port. After that, url() builds every address. browse() sends a request
 * without waiting for it. post() and stats() block in waitForJson(), which runs a local event
 * loop. All requests go through one QNetworkAccessManager. The destructor closes the script's
 * standard input, its signal to stop, before killing it as a last resort.
 */
#include "mailsupport/OAuthServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QtCore/qtestsupport_core.h>

namespace velmora::test {

namespace {

QString ScriptPath()
{
    return QDir(QStringLiteral(VELMORA_MAILSUPPORT_DIR)).filePath(QStringLiteral("oauth_server.py"));
}

} // namespace

OAuthServer::OAuthServer(Options options) : options_(std::move(options)) {}

OAuthServer::~OAuthServer()
{
    // Nothing to stop when start() was never called or the script already ended.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool OAuthServer::start()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // The script's standard error reaches the test output directly; its standard output is not
    // read.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{ScriptPath(), QStringLiteral("--out"), dir_.path(), QStringLiteral("--client"), options_.clientId,
                     QStringLiteral("--user"), options_.user, QStringLiteral("--lifetime"),
                     QString::number(options_.lifetime), QStringLiteral("--token-bytes"),
                     QString::number(options_.tokenBytes)};
    // Without --secret the script hands out tokens to a public client that sends no secret.
    if (!options_.clientSecret.isEmpty())
        args << QStringLiteral("--secret") << options_.clientSecret;
    if (options_.rotate)
        args << QStringLiteral("--rotate");
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start: ") + process_.errorString();
        return false;
    }
    const QString ready = dir_.filePath(QStringLiteral("ready.json"));
    // qWaitFor keeps the event loop running while it waits. A script that dies early also ends the
    // wait, and then the port stays 0 and the error below reports it.
    if (!QTest::qWaitFor([&] { return QFile::exists(ready) || process_.state() == QProcess::NotRunning; }, 30000)) {
        error_ = QStringLiteral("the authorization server did not come up");
        return false;
    }
    QFile file(ready);
    if (file.open(QIODevice::ReadOnly))
        port_ = quint16(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("port")).toInt());
    if (port_ == 0)
        error_ = QStringLiteral("the authorization server named no port");
    return port_ != 0;
}

QString OAuthServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void OAuthServer::browse(const QUrl& address)
{
    ++browsed_;
    lastBrowsed_ = address;
    QNetworkRequest request(address);
    // Redirects are followed unless they would go from https to http. That lets the authorization
    // redirect reach the program's plain loopback listener.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = browser_.get(request);
    // The body is never read; the reply is only freed once the exchange (and any redirect) has
    // finished.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QJsonObject OAuthServer::waitForJson(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 15 s. On time-out the body is usually empty, so callers get an empty object
    // and read false or 0 from it.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished() again, so entering the loop then
    // would wait the full 15 s.
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

QJsonObject OAuthServer::post(const QString& path, const QByteArray& form)
{
    QNetworkRequest request{QUrl(url(path))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return waitForJson(browser_.post(request, form));
}

QJsonObject OAuthServer::stats()
{
    return waitForJson(browser_.get(QNetworkRequest(QUrl(url(QStringLiteral("/stats"))))));
}

bool OAuthServer::isActive(const QString& accessToken)
{
    QUrlQuery form;
    // The token is percent-encoded before it goes into the form, so any reserved characters in it
    // are sent escaped.
    form.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(accessToken)));
    return post(QStringLiteral("/introspect"), form.toString(QUrl::FullyEncoded).toUtf8())
        .value(QStringLiteral("active")).toBool();
}

bool OAuthServer::setLifetime(int seconds)
{
    // True only when the server echoes the lifetime it now uses. For example, setLifetime(2) needs
    // {"lifetime": 2}; a failed request gives 0 and so false.
    return post(QStringLiteral("/control"), "lifetime=" + QByteArray::number(seconds))
               .value(QStringLiteral("lifetime")).toInt() == seconds;
}

bool OAuthServer::revoke(const QString& token)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    // The body of /revoke is ignored. Success means the server's revocation counter rose, which
    // costs two /stats requests around the call.
    const int before = stats().value(QStringLiteral("revocations")).toInt();
    (void)post(QStringLiteral("/revoke"), form.toString(QUrl::FullyEncoded).toUtf8());
    return stats().value(QStringLiteral("revocations")).toInt() > before;
}

} // namespace velmora::test
