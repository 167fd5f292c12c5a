#include "mail/transport/MailRun.h"

#include "mail/transport/MailSession.h"
#include <QElapsedTimer>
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

    // Activity only moves a deadline; the timer is re-armed when the deadline comes earlier than
    // it is set for, or when it fires before the deadline. So a line costs no timer restart.
    QElapsedTimer clock;
    clock.start();
    std::chrono::milliseconds wait = timeouts_.connect;
    qint64 lastActivity = 0; // on clock, ms
    qint64 armedUntil = 0;   // when the timer fires, on clock
    const auto arm = [&](qint64 in) {
        armedUntil = clock.elapsed() + in;
        idle.start(std::chrono::milliseconds(in));
    };
    const auto activity = [&] {
        connecting = false;
        wait = session.replyWait(timeouts_.reply);
        lastActivity = clock.elapsed();
        if (lastActivity + wait.count() < armedUntil)
            arm(wait.count());
    };
    QObject::connect(&socket, &LineSocket::connected, &idle, activity);
    QObject::connect(&socket, &LineSocket::lineReceived, &idle, activity);
    QObject::connect(&socket, &LineSocket::tlsStarted, &idle, activity);
    // Bytes still flowing out (a large message being uploaded) count as activity too.
    QObject::connect(&socket, &LineSocket::bytesSent, &idle, [&] {
        if (!connecting)
            activity();
    });
    QObject::connect(&idle, &QTimer::timeout, &session, [&] {
        if (!connecting) {
            // The wait may have changed since the last activity (the final reply of DATA).
            wait = session.replyWait(timeouts_.reply);
            if (const qint64 left = lastActivity + wait.count() - clock.elapsed(); left > 0)
                return arm(left);
        } else if (const qint64 left = wait.count() - clock.elapsed(); left > 0) {
            return arm(left);
        }
        session.abort(MailResult{MailErrorKind::Timeout, timeoutText(session, connecting, wait), {}});
    });
    QObject::connect(&session, &MailSession::finished, &loop, &QEventLoop::quit);

    arm(wait.count());
    session.start();
    if (!session.isFinished())
        loop.exec();
    idle.stop();
    return session.result();
}

} // namespace velmora
