#include "mail/transport/TcpLineSocket.h"

#include <QSslConfiguration>
#include <algorithm>

namespace velmora {

TcpLineSocket::TcpLineSocket(QObject* parent)
    : LineSocket(parent), socket_(std::make_unique<QSslSocket>())
{
    connect(socket_.get(), &QSslSocket::connected, this, &TcpLineSocket::onConnected);
    connect(socket_.get(), &QSslSocket::encrypted, this, &TcpLineSocket::onEncrypted);
    connect(socket_.get(), &QSslSocket::readyRead, this, &TcpLineSocket::onReadyRead);
    connect(socket_.get(), &QSslSocket::sslErrors, this, &TcpLineSocket::onSslErrors);
    connect(socket_.get(), &QSslSocket::errorOccurred, this, &TcpLineSocket::onSocketError);
    connect(socket_.get(), &QSslSocket::disconnected, this, &TcpLineSocket::onDisconnected);
    const auto sent = [this] {
        if (!closed_)
            emit bytesSent();
    };
    connect(socket_.get(), &QSslSocket::bytesWritten, this, sent);
    connect(socket_.get(), &QSslSocket::encryptedBytesWritten, this, sent);
}

TcpLineSocket::~TcpLineSocket()
{
    closed_ = true;
    socket_->disconnect(this);
    socket_->abort();
}

void TcpLineSocket::connectToHost(const ConnectionSettings& settings)
{
    settings_ = settings;
    closed_ = false;
    buffer_.clear();
    scanned_ = 0;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(settings.extraCaCertificates);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket_->setSslConfiguration(config);
    socket_->setPeerVerifyName(settings.host);
    socket_->setReadBufferSize(256 * 1024);
    if (settings.security == TransportSecurity::Tls)
        socket_->connectToHostEncrypted(settings.host, settings.port, settings.host);
    else
        socket_->connectToHost(settings.host, settings.port);
}

void TcpLineSocket::write(const QByteArray& data)
{
    if (closed_)
        return;
    // Handed to the network now, not on the next turn of the event loop: the caller may have
    // work to do (building the next message) while the peer reads this.
    socket_->write(data);
    socket_->flush();
}

void TcpLineSocket::startTls()
{
    if (closed_)
        return;
    startingTls_ = true;
    socket_->startClientEncryption();
}

void TcpLineSocket::close()
{
    if (closed_)
        return;
    closed_ = true;
    socket_->flush();
    socket_->disconnectFromHost();
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
}

bool TcpLineSocket::isEncrypted() const
{
    return socket_->isEncrypted();
}

qint64 TcpLineSocket::bytesToWrite() const
{
    return socket_->bytesToWrite() + (socket_->isEncrypted() ? socket_->encryptedBytesToWrite() : 0);
}

void TcpLineSocket::onConnected()
{
    // Commands are short and each waits for its reply: send them at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // With implicit TLS the connection counts as up once the handshake is done.
    if (!closed_ && settings_.security != TransportSecurity::Tls)
        emit connected();
}

void TcpLineSocket::onEncrypted()
{
    if (closed_)
        return;
    if (startingTls_) {
        startingTls_ = false;
        emit tlsStarted();
    } else {
        emit connected();
    }
    emitLines(); // data that came with the handshake
}

void TcpLineSocket::onReadyRead()
{
    // In bounded pieces, so neither Qt's buffer nor ours ever holds a whole large message.
    constexpr qint64 kPiece = 256 * 1024;
    qint64 available = 0;
    while (!closed_ && (available = socket_->bytesAvailable()) > 0) {
        const qint64 want = std::min(available, kPiece);
        const qsizetype old = buffer_.size();
        buffer_.resize(old + qsizetype(want));
        const qint64 got = socket_->read(buffer_.data() + old, want);
        buffer_.resize(old + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        emitLines();
    }
}

void TcpLineSocket::emitLines()
{
    // Lines are cut from a moving start; the buffer is compacted once at the end. The search
    // resumes after the bytes already scanned, so a long line arriving in many pieces is not
    // searched again from its beginning for each piece.
    qsizetype start = 0;
    qsizetype end = 0;
    while (!closed_ && (end = buffer_.indexOf('\n', std::max(start, scanned_))) >= 0) {
        qsizetype length = end - start;
        if (length > 0 && buffer_.at(end - 1) == '\r')
            --length;
        if (length > maxLineLength())
            return lineTooLong();
        const QByteArray line = buffer_.sliced(start, length);
        start = end + 1;
        emit lineReceived(line);
    }
    if (closed_)
        return;
    buffer_.remove(0, start);
    scanned_ = buffer_.size();
    if (buffer_.size() > maxLineLength() + 1)
        lineTooLong();
}

void TcpLineSocket::lineTooLong()
{
    const qsizetype limit = maxLineLength();
    const QString amount = limit >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limit / (1024 * 1024))
                                                : QStringLiteral("%1 KB").arg(limit / 1024);
    buffer_.clear();
    scanned_ = 0;
    reportFailure(MailErrorKind::Protocol,
                  QStringLiteral("The server sent a line longer than %1; the connection was ended.").arg(amount));
}

void TcpLineSocket::onSslErrors(const QList<QSslError>& errors)
{
    QStringList texts;
    for (const QSslError& e : errors)
        texts << e.errorString();
    reportFailure(MailErrorKind::Tls,
                  QStringLiteral("The server's certificate was not accepted: %1").arg(texts.join(QStringLiteral("; "))));
}

void TcpLineSocket::onSocketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // reported through onDisconnected
    const bool tls = error == QAbstractSocket::SslHandshakeFailedError
        || error == QAbstractSocket::SslInternalError || error == QAbstractSocket::SslInvalidUserDataError;
    reportFailure(tls ? MailErrorKind::Tls : MailErrorKind::Network, socket_->errorString());
}

void TcpLineSocket::onDisconnected()
{
    if (closed_)
        return;
    closed_ = true;
    emit disconnected();
}

void TcpLineSocket::reportFailure(MailErrorKind kind, const QString& text)
{
    if (closed_)
        return;
    closed_ = true;
    socket_->abort();
    emit failed(kind, text);
}

} // namespace velmora
