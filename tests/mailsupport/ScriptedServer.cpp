/*
 * A QTcpServer that serves one scripted conversation to its first client. play() sends server rows
 * and special rows until it reaches a row that needs the client. processLines() cuts the client's
 * input into lines and checks each one against the row at next_, then resumes play(). The two
 * methods share next_, buffer_ and the paused_ and slowRead_ flags. The pause and slow-read rows
 * hand control to timers: a pause blocks both playing and line checking until it ends, and slow
 * reading takes over from onReadyRead().
 */
#include "mailsupport/ScriptedServer.h"

#include <QHostAddress>
#include <QTimer>

namespace velmora::test {

ScriptedServer::ScriptedServer(QStringList script, QObject* parent)
    : QObject(parent), script_(std::move(script))
{
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    // Port 0 lets the system pick a free port. A failure shows up in problems() and as
    // isListening() false.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        problems_ << QStringLiteral("cannot listen: ") + server_.errorString();
}

ScriptedServer::~ScriptedServer()
{
    if (client_) {
        // Cuts this object's connections first, so aborting does not emit clientGone() into a
        // half-destroyed object.
        client_->disconnect(this);
        client_->abort();
    }
    server_.close();
}

void ScriptedServer::onNewConnection()
{
    QTcpSocket* socket = server_.nextPendingConnection();
    // Only the first client gets the script; later ones are cut off at once and reported.
    if (client_) {
        problems_ << QStringLiteral("a second connection was made");
        socket->abort();
        return;
    }
    client_ = socket;
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedServer::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ScriptedServer::clientGone);
    play();
}

void ScriptedServer::onReadyRead()
{
    if (slowRead_ || !client_)
        return; // readSlowly() takes the bytes at its own pace
    buffer_.append(client_->readAll());
    processLines();
}

void ScriptedServer::readSlowly()
{
    if (!client_)
        return;
    // Takes at most 128 KB per call. With the socket's read buffer capped in playSpecial(), unread
    // data stays in the kernel and the client's sending slows down.
    buffer_.append(client_->read(128 * 1024));
    processLines();
    // Reschedules itself every 20 ms until client_ becomes null.
    QTimer::singleShot(20, this, &ScriptedServer::readSlowly);
}

void ScriptedServer::processLines()
{
    // Lines are cut from a moving start; the buffer is compacted once at the end.
    qsizetype start = 0;
    qsizetype end = 0;
    // While paused, lines stay in buffer_; the pause timer calls processLines() again to check
    // them.
    while (client_ && !paused_ && (end = buffer_.indexOf("\r\n", start)) >= 0) {
        const QString line = QString::fromUtf8(buffer_.constData() + start, end - start);
        start = end + 2;
        // Inside "[data]" the lines are neither checked nor recorded. Only the lone "." ends it
        // and lets the script continue.
        if (next_ < script_.size() && script_[next_] == QLatin1String("[data]")) {
            if (line == QLatin1String(".")) {
                ++next_;
                play();
            }
            continue;
        }
        received_ << line;
        const QString row = QStringLiteral("C: ") + line;
        // "ignore" never advances, so every later line is recorded in received() but never
        // checked.
        if (next_ < script_.size() && script_[next_] == QLatin1String("ignore"))
            continue;
        // Lines after the end or during "wait" are reported, but reading goes on so received()
        // stays complete.
        if (next_ >= script_.size() || script_[next_] == QLatin1String("wait")) {
            problems_ << QStringLiteral("after the end of the script: ") + row;
            continue;
        }
        if (script_[next_] != row) {
            problems_ << QStringLiteral("expected '%1', got '%2'").arg(script_[next_], row);
            // After one mismatch every further line is reported as past the end, and play() stops
            // sending.
            next_ = script_.size();
            continue;
        }
        ++next_;
        play();
    }
    buffer_.remove(0, start);
}

bool ScriptedServer::playSpecial(const QString& row)
{
    // The brackets are stripped and the words split: "[flood 500]" gives "flood" and an amount of
    // 500; a row without a number gives 0.
    const QStringList parts = row.mid(1, row.size() - 2).split(QLatin1Char(' '));
    const qint64 amount = parts.size() > 1 ? parts[1].toLongLong() : 0;
    if (parts[0] == QLatin1String("flood")) {
        client_->write(QByteArray(amount, 'x'));
    } else if (parts[0] == QLatin1String("lines")) {
        const QByteArray line = QByteArray(998, 'x') + "\r\n";
        for (qint64 sent = 0; sent < amount; sent += line.size())
            client_->write(line);
    } else if (parts[0] == QLatin1String("pause")) {
        paused_ = true;
        // Returning false halts play(). The timer resumes playback and then checks any lines that
        // arrived during the pause.
        QTimer::singleShot(int(amount), this, [this] {
            paused_ = false;
            play();
            processLines();
        });
        return false;
    } else if (parts[0] == QLatin1String("slowread")) {
        slowRead_ = true;
        // Caps Qt's buffer so onReadyRead(), which returns early from now on, does not pull
        // everything in.
        client_->setReadBufferSize(128 * 1024);
        QTimer::singleShot(20, this, &ScriptedServer::readSlowly);
    } else {
        return false; // "[data]" and unknown rows wait for the client
    }
    return true;
}

void ScriptedServer::play()
{
    while (client_ && !paused_ && next_ < script_.size()) {
        const QString& row = script_[next_];
        if (row.startsWith(QLatin1String("S: "))) {
            client_->write(row.mid(3).toUtf8() + "\r\n");
            ++next_;
        } else if (row == QLatin1String("[drop]")) {
            ++next_;
            // Pushes the rows already written out before the close.
            client_->flush();
            client_->disconnectFromHost();
            return;
        } else if (row.startsWith(QLatin1Char('[')) && row != QLatin1String("[data]")) {
            ++next_;
            if (!playSpecial(row))
                return;
        } else {
            return; // a client row, or "wait"
        }
    }
}

} // namespace velmora::test
