/*
 * Fakes a LineSocket entirely in memory from a script. Client calls (write, startTls, close)
 * become rows in clientAction(). That method logs each row and compares it with the expected
 * script row, advancing the shared index next_. After a match it schedules playServerRows(), which
 * emits the following server rows as received lines. Server rows always play from zero-delay
 * timers, never inside the client's call, so the client sees replies arrive as they would from a
 * network.
 */
#include "mailsupport/ScriptedLineSocket.h"

#include <QTimer>

namespace velmora::test {

namespace {
bool isServerRow(const QString& row)
{
    // "[drop]" counts as a server row so playServerRows() can act on it; "wait" does not, which
    // stops playback there.
    return row.startsWith(QLatin1String("S: ")) || row == QLatin1String("[drop]");
}
} // namespace

ScriptedLineSocket::ScriptedLineSocket(QStringList script, QObject* parent)
    : LineSocket(parent), script_(std::move(script))
{
}

void ScriptedLineSocket::connectToHost(const ConnectionSettings& settings)
{
    settings_ = settings;
    log_ << QStringLiteral("[connect]");
    open_ = true;
    encrypted_ = settings.security == TransportSecurity::Tls;
    // Deferred like a real connect. The open_ check skips it when the client closed before the
    // event loop ran.
    QTimer::singleShot(0, this, [this] {
        if (!open_)
            return;
        emit connected();
        playServerRows();
    });
}

void ScriptedLineSocket::write(const QByteArray& data)
{
    pending_.append(data);
    qsizetype end = 0;
    // Only complete CRLF lines become rows. A trailing partial line stays in pending_ for the next
    // write, and close() reports it if still left.
    while ((end = pending_.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 2);
        clientAction(QStringLiteral("C: ") + line);
    }
}

void ScriptedLineSocket::startTls()
{
    clientAction(QStringLiteral("[STARTTLS]"));
    QTimer::singleShot(0, this, [this] {
        if (!open_)
            return;
        encrypted_ = true;
        emit tlsStarted();
        playServerRows();
    });
}

void ScriptedLineSocket::close()
{
    if (!pending_.isEmpty())
        problems_ << QStringLiteral("unterminated write before close: ") + QString::fromUtf8(pending_);
    pending_.clear();
    if (!open_)
        return;
    clientAction(QStringLiteral("[close]"));
    open_ = false;
}

void ScriptedLineSocket::clientAction(const QString& row)
{
    log_ << row;
    // A client action ends a "wait", so the row after it (often "[close]") is matched against this
    // action.
    if (next_ < script_.size() && script_[next_] == QLatin1String("wait"))
        ++next_; // the silence is over: the client acted (e.g. gave up)
    if (next_ >= script_.size()) {
        problems_ << QStringLiteral("after the end of the script: ") + row;
        return;
    }
    if (script_[next_] != row) {
        problems_ << QStringLiteral("expected '%1', got '%2'").arg(script_[next_], row);
        // The disconnect is deferred so the client is not re-entered from inside its own write()
        // or close().
        next_ = script_.size(); // one mismatch spoils the rest: hang up so the client ends soon
        QTimer::singleShot(0, this, [this] {
            if (!open_)
                return;
            open_ = false;
            emit disconnected();
        });
        return;
    }
    ++next_;
    // startTls() plays the server rows itself after tlsStarted(), and nothing follows a close.
    if (row != QLatin1String("[STARTTLS]") && row != QLatin1String("[close]"))
        scheduleServerRows();
}

void ScriptedLineSocket::scheduleServerRows()
{
    QTimer::singleShot(0, this, &ScriptedLineSocket::playServerRows);
}

void ScriptedLineSocket::playServerRows()
{
    // Plays consecutive server rows and stops at the first client row, at "wait", at the end of
    // the script, or once closed.
    while (open_ && next_ < script_.size() && isServerRow(script_[next_])) {
        const QString row = script_[next_++];
        if (row == QLatin1String("[drop]")) {
            open_ = false;
            emit disconnected();
            return;
        }
        emit lineReceived(row.mid(3).toUtf8());
    }
}

} // namespace velmora::test
