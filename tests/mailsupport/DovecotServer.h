#pragma once
// A real Dovecot POP3 server for tests and benchmarks: its own configuration, users file, Maildir,
// state and log in a temporary folder; a plain listener (offering STLS) and an implicit-TLS
// listener on free loopback ports; the certificate of TestCertificates. As root it runs with the
// package's unprivileged login user and the Maildir belongs to nobody:nogroup; started by an
// ordinary user, every Dovecot process and the Maildir belong to that user.
// stop() (also run by the destructor) stops it with doveadm and waits until it has gone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace velmora::test {

class DovecotServer {
public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Why the server cannot run on this machine (no dovecot), or empty.
    [[nodiscard]] static QString unavailableReason();

    // Before start(): the server also signs users in with OAuth2 tokens (SASL XOAUTH2 and
    // OAUTHBEARER), checked by its oauth2 password database against this RFC 7662 introspection
    // address (OAuthServer::introspectionUrl()); passwords keep working beside them.
    void enableOAuth2(const QString& introspectionUrl) { introspectionUrl_ = introspectionUrl; }
    // Starts the server and waits until both listeners accept connections. False with error().
    [[nodiscard]] bool start();
    // Starts the server with count messages, message(0) to message(count - 1), as benchmarks want
    // it. Why it could not (no dovecot, no start, a message refused), or empty.
    [[nodiscard]] QString startSeeded(int count, const std::function<QByteArray(int)>& message);
    void stop();

    [[nodiscard]] quint16 plainPort() const { return plainPort_; }
    [[nodiscard]] quint16 tlsPort() const { return tlsPort_; }
    [[nodiscard]] static QString login() { return QStringLiteral("form"); }
    [[nodiscard]] static QString password() { return QStringLiteral("Pa55-w0rd"); }
    [[nodiscard]] const QString& error() const { return error_; }
    [[nodiscard]] QString logText() const;

    // Drops a message into the mailbox; messages are served in the order they were added.
    [[nodiscard]] bool addMessage(const QByteArray& raw);
    // The Maildir of the user login(), for a delivery agent of the test (SmtpServer::deliverInto).
    [[nodiscard]] QString mailboxFolder() const { return maildir(); }
    // The raw text of every message still in the mailbox.
    [[nodiscard]] QList<QByteArray> storedMessages() const;

private:
    [[nodiscard]] bool writeConfig();
    [[nodiscard]] bool prepareMaildir();
    [[nodiscard]] bool waitUntilListening(quint16 port);
    [[nodiscard]] QString path(const QString& name) const { return dir_.filePath(name); }
    [[nodiscard]] QString maildir() const;

    QTemporaryDir dir_;
    QString introspectionUrl_;
    quint16 plainPort_ = 0;
    quint16 tlsPort_ = 0;
    int added_ = 0;
    bool running_ = false;
    QString error_;
};

} // namespace velmora::test
