#pragma once
// A real SMTP server for the tests: Debian's aiosmtpd run by /usr/bin/python3 on loopback, with a
// STARTTLS listener (AUTH LOGIN and PLAIN), an implicit-TLS listener and a listener that offers
// AUTH PLAIN only. Each message it accepts is recorded with its envelope, its raw bytes and a
// summary parsed by Python's email package. The server ends with this object (also when the test
// process dies: it stops when its standard input closes).

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

struct ReceivedSmtpMessage {
    QString listener; // "starttls", "tls" or "plainauth"
    QString mailFrom;
    QStringList rcptTos;
    bool tls = false;
    QString login;      // the authenticated user, empty without AUTH
    QString mechanism;  // "OAUTHBEARER" or "XOAUTH2" after an OAuth2 sign-in, else empty
    QByteArray raw;     // the message as received (dot-stuffing undone)
    QJsonObject summary; // header_names, subject, from, to, to_addresses, x_mailer, content_type,
                         // structure ("multipart/mixed(text/plain,application/pdf)"), preamble,
                         // parts (the leaves in order)[{content_type, charset, cte, disposition,
                         // filename, name, payload (base64), text}], defects
};

class SmtpServer {
public:
    SmtpServer(QString user, QString password);
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    // Before start(): every accepted message is also delivered into this Maildir (a test
    // Dovecot's mailboxFolder()), so it can be received again over POP3.
    void deliverInto(const QString& maildir) { deliverInto_ = maildir; }
    // Before start(): the listeners also take OAuth2 tokens, checked at this introspection address
    // (OAuthServer::introspectionUrl()): OAUTHBEARER and XOAUTH2, on plainAuthPort() XOAUTH2 only.
    void enableOAuth2(const QString& introspectionUrl) { introspectionUrl_ = introspectionUrl; }
    // Before start(): messages are recorded without the parsed summary (it stays empty), so the
    // server's work per message is that of a mail server's queue: take the bytes, write a file.
    // The benchmarks use it to time the clients rather than Python's email package.
    void recordWithoutSummary() { summaries_ = false; }
    // Starts the server and waits until it listens; false with error() when it could not.
    [[nodiscard]] bool start();
    [[nodiscard]] const QString& error() const { return error_; }

    [[nodiscard]] quint16 startTlsPort() const { return startTlsPort_; }
    [[nodiscard]] quint16 tlsPort() const { return tlsPort_; }
    [[nodiscard]] quint16 plainAuthPort() const { return plainAuthPort_; }
    // The server's process (0 when it does not run); its command line holds no password.
    [[nodiscard]] qint64 processId() const;

    // Messages received so far, in order of arrival.
    [[nodiscard]] QList<ReceivedSmtpMessage> messages() const;
    // Forgets the messages received so far.
    void clear();

    // On: every message from now on waits for its answer to DATA until the hold is taken off.
    void setHold(bool on);
    // True while a message is waiting for its answer.
    [[nodiscard]] bool holding() const;

private:
    [[nodiscard]] bool readPorts();

    QString user_;
    QString password_;
    QString deliverInto_;
    QString introspectionUrl_;
    bool summaries_ = true;
    QTemporaryDir dir_;
    QProcess process_;
    QString error_;
    quint16 startTlsPort_ = 0;
    quint16 tlsPort_ = 0;
    quint16 plainAuthPort_ = 0;
};

} // namespace velmora::test
