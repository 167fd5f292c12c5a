/*
 * Sends one HTTP request and blocks in a local event loop until the reply finishes, then returns
 * the status, Location, Content-Type and body in an HttpAnswer. Because redirects are set to
 * manual, a test sees a 3xx status and its Location exactly as the server sent them.
 */
#pragma once
// A blocking HTTP request for the tests: redirects are not followed, so a 303 is seen as such.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace velmora::formmail::test {

struct HttpAnswer {
    int status = 0;
    QByteArray location;
    QByteArray contentType;
    QByteArray body;
};

inline HttpAnswer Http(const QString& url, const QByteArray& method, const QByteArray& body = {},
                       const QByteArray& contentType = "application/x-www-form-urlencoded", const QByteArray& accept = "text/html")
{
    // One manager serves every call. As a function-local static, it is built on the first call.
    static QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Accept", accept);
    // A two-minute transfer timeout aborts a stalled request, so the loop below still ends.
    request.setTransferTimeout(120000);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished before the connect would never emit finished again. Waiting only while
    // it still runs keeps the loop from hanging.
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.location = reply->rawHeader("Location");
    answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reply->readAll();
    // The reply is freed later by the event loop, after all its data has been read into the
    // answer.
    reply->deleteLater();
    return answer;
}

} // namespace velmora::formmail::test
