/*
 * Runs a mail session to its end inside a local event loop, watched by one idle timer. The timer
 * first allows the connect timeout; each connection, received line or TLS start then restarts it
 * with the reply timeout. If it fires, the session is aborted with a timeout error whose text
 * tells whether the server was ever reached.
 */
#include "mail/MailRun.h"

#include "mail/MailSession.h"
#include <QEventLoop>
#include <QTimer>

namespace velmora {

namespace {

QString timeoutText(bool connecting)
{
    return connecting ? QStringLiteral("The mail server could not be reached in time.")
                      : QStringLiteral("The mail server stopped answering.");
}

} // namespace

MailResult MailRun::run(MailSession& session) const
{
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool connecting = true;
    LineSocket& socket = session.socket();

    const auto restartForReply = [&] {
        connecting = false;
        idle.start(timeouts_.reply);
    };
    QObject::connect(&socket, &LineSocket::connected, &idle, restartForReply);
    QObject::connect(&socket, &LineSocket::lineReceived, &idle, restartForReply);
    QObject::connect(&socket, &LineSocket::tlsStarted, &idle, restartForReply);
    QObject::connect(&idle, &QTimer::timeout, &session, [&] {
        session.abort(MailResult{MailErrorKind::Timeout, timeoutText(connecting), {}});
    });
    QObject::connect(&session, &MailSession::finished, &loop, &QEventLoop::quit);

    idle.start(timeouts_.connect);
    session.start();
    // start may finish the session at once, and then finished has already been emitted, so the
    // loop is not entered.
    if (!session.isFinished())
        loop.exec();
    idle.stop();
    return session.result();
}

} // namespace velmora
