#pragma once
// The production LineSocket: a QSslSocket that speaks plain TCP, implicit TLS or STARTTLS, and
// cuts what it receives into lines. Certificates are checked against the system's trust store
// plus ConnectionSettings::extraCaCertificates, the peer name being the host; a TLS problem ends
// the connection with failed(Tls, ...).

#include "mail/transport/LineSocket.h"
#include <QSslError>
#include <QSslSocket>
#include <memory>

namespace velmora {

class TcpLineSocket : public LineSocket {
    Q_OBJECT
public:
    explicit TcpLineSocket(QObject* parent = nullptr);
    ~TcpLineSocket() override;

    void connectToHost(const ConnectionSettings& settings) override;
    void write(const QByteArray& data) override;
    void startTls() override;
    void close() override;
    [[nodiscard]] bool isEncrypted() const override;
    [[nodiscard]] qint64 bytesToWrite() const override;

private:
    void onConnected();
    void onEncrypted();
    void onReadyRead();
    void onSslErrors(const QList<QSslError>& errors);
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void reportFailure(MailErrorKind kind, const QString& text);
    void emitLines();
    void lineTooLong();

    std::unique_ptr<QSslSocket> socket_;
    ConnectionSettings settings_;
    QByteArray buffer_;
    qsizetype scanned_ = 0; // the first scanned_ bytes of buffer_ hold no line end
    bool startingTls_ = false;
    bool closed_ = false; // closed by us or failed: no further signals
};

} // namespace velmora
