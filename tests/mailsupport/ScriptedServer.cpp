#include "mailsupport/ScriptedServer.h"

#include <QHostAddress>

namespace velmora::test {

ScriptedServer::ScriptedServer(QStringList script, QObject* parent)
    : QObject(parent), script_(std::move(script))
{
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    if (!server_.listen(QHostAddress::LocalHost, 0))
        problems_ << QStringLiteral("cannot listen: ") + server_.errorString();
}

ScriptedServer::~ScriptedServer()
{
    if (client_) {
        client_->disconnect(this);
        client_->abort();
    }
    server_.close();
}

void ScriptedServer::onNewConnection()
{
    QTcpSocket* socket = server_.nextPendingConnection();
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
    buffer_.append(client_->readAll());
    qsizetype end = 0;
    while (client_ && (end = buffer_.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromUtf8(buffer_.left(end));
        buffer_.remove(0, end + 2);
        received_ << line;
        const QString row = QStringLiteral("C: ") + line;
        if (next_ < script_.size() && script_[next_] == QLatin1String("ignore"))
            continue;
        if (next_ >= script_.size() || script_[next_] == QLatin1String("wait")) {
            problems_ << QStringLiteral("after the end of the script: ") + row;
            continue;
        }
        if (script_[next_] != row) {
            problems_ << QStringLiteral("expected '%1', got '%2'").arg(script_[next_], row);
            next_ = script_.size();
            continue;
        }
        ++next_;
        play();
    }
}

void ScriptedServer::play()
{
    while (client_ && next_ < script_.size()) {
        const QString& row = script_[next_];
        if (row.startsWith(QLatin1String("S: "))) {
            client_->write(row.mid(3).toUtf8() + "\r\n");
            ++next_;
        } else if (row == QLatin1String("[drop]")) {
            ++next_;
            client_->flush();
            client_->disconnectFromHost();
            return;
        } else {
            return; // a client row, or "wait"
        }
    }
}

} // namespace velmora::test
