#pragma once
// The small socket interface the protocol sessions talk to. Production uses TcpLineSocket
// (QSslSocket); tests use a scripted in-memory socket or a real loopback server.

#include "mail/transport/MailError.h"
#include "foundation/TransportSecurity.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>

namespace velmora {

struct ConnectionSettings {
    QString host;
    quint16 port = 0;
    TransportSecurity security = TransportSecurity::None;
    // Certificates trusted in addition to the system's store (tests trust their own CA this way;
    // verification is never switched off).
    QList<QSslCertificate> extraCaCertificates;
};

class LineSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LineSocket() override = default;

    // Connects; with TransportSecurity::Tls, connected() follows the TLS handshake.
    virtual void connectToHost(const ConnectionSettings& settings) = 0;
    // Writes raw bytes (the caller adds CR LF where the protocol needs it).
    virtual void write(const QByteArray& data) = 0;
    // Starts TLS on the open connection (STARTTLS / STLS); tlsStarted() follows.
    virtual void startTls() = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isEncrypted() const = 0;
    // Bytes written and not yet handed to the network.
    [[nodiscard]] virtual qint64 bytesToWrite() const { return 0; }

    // The longest line the peer may send; a longer one (or as many bytes without a line end) ends
    // the connection with failed(Protocol, ...) instead of growing the buffer without limit.
    void setMaxLineLength(qsizetype bytes) { maxLineLength_ = bytes; }
    [[nodiscard]] qsizetype maxLineLength() const { return maxLineLength_; }

signals:
    void connected();
    void lineReceived(const QByteArray& line); // one line, without its CR LF
    void tlsStarted();
    void failed(velmora::MailErrorKind kind, const QString& text); // network or TLS failure
    void disconnected();
    void bytesSent(); // some written bytes went out to the network

private:
    qsizetype maxLineLength_ = 64 * 1024;
};

} // namespace velmora
