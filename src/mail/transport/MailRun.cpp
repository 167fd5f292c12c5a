#include "mail/transport/MailRun.h"

#include "mail/transport/MailSession.h"
#include <QEventLoop>
#include <QTimer>

namespace velmora {

namespace {

QString seconds(std::chrono::milliseconds wait)
{
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    if (whole > 0 && wait.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(whole);
    return QStringLiteral("%1 s").arg(double(wait.count()) / 1000.0, 0, 'g', 3);
}

QString timeoutText(const MailSession& session, bool connecting, std::chrono::milliseconds wait)
{
    if (connecting)
        return QStringLiteral("%1 could not be reached (no connection within %2).")
            .arg(session.serverDescription(), seconds(wait));
    return QStringLiteral("%1 stopped answering (no reply within %2).").arg(session.serverDescription(), seconds(wait));
}

} // namespace

MailResult MailRun::run(MailSession& session) const
{
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool connecting = true;
    LineSocket& socket = session.socket();

    std::chrono::milliseconds wait = timeouts_.connect;
    const auto restartForReply = [&] {
        connecting = false;
        wait = session.replyWait(timeouts_.reply);
        idle.start(wait);
    };
    QObject::connect(&socket, &LineSocket::connected, &idle, restartForReply);
    QObject::connect(&socket, &LineSocket::lineReceived, &idle, restartForReply);
    QObject::connect(&socket, &LineSocket::tlsStarted, &idle, restartForReply);
    // Bytes still flowing out (a large message being uploaded) count as activity too.
    QObject::connect(&socket, &LineSocket::bytesSent, &idle, [&] {
        if (!connecting)
            restartForReply();
    });
    QObject::connect(&idle, &QTimer::timeout, &session, [&] {
        session.abort(MailResult{MailErrorKind::Timeout, timeoutText(session, connecting, wait), {}});
    });
    QObject::connect(&session, &MailSession::finished, &loop, &QEventLoop::quit);

    idle.start(wait);
    session.start();
    if (!session.isFinished())
        loop.exec();
    idle.stop();
    return session.result();
}

} // namespace velmora
