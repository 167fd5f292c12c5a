#pragma once
// The loopback OAuth2 authorization server of the tests (oauth_server.py, Python's http.server):
// authorization with PKCE, tokens that live `lifetime` seconds, refresh, revocation and RFC 7662
// introspection, which the test Dovecot and aiosmtpd ask. browse() plays the browser: it fetches
// the authorization address and follows the server's redirect to the program's loopback address.
// The server ends with this object (also when the test process dies: it stops when its standard
// input closes).

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace velmora::test {

class OAuthServer {
public:
    struct Options {
        QString clientId = QStringLiteral("velmora-test-client");
        QString clientSecret;  // required at the token address when set
        QString user;          // whose tokens it hands out (the mailbox login)
        int lifetime = 3600;   // seconds an access token lives
        int tokenBytes = 32;   // random bytes in an access token (its length)
        bool rotate = false;   // every refresh hands out a new refresh token; the old one stops working
    };

    explicit OAuthServer(Options options);
    ~OAuthServer();
    OAuthServer(const OAuthServer&) = delete;
    OAuthServer& operator=(const OAuthServer&) = delete;

    // Starts the server and waits until it listens; false with error().
    [[nodiscard]] bool start();
    [[nodiscard]] const QString& error() const { return error_; }
    [[nodiscard]] const Options& options() const { return options_; }

    [[nodiscard]] QString url(const QString& path) const;
    [[nodiscard]] QString authorizeUrl() const { return url(QStringLiteral("/authorize")); }
    [[nodiscard]] QString tokenUrl() const { return url(QStringLiteral("/token")); }
    [[nodiscard]] QString introspectionUrl() const { return url(QStringLiteral("/introspect")); }

    // The browser: fetches address and follows its redirect (to the program's loopback listener),
    // without waiting; the event loop of the caller carries it out.
    void browse(const QUrl& address);
    // How many times browse() was called, and the last address.
    [[nodiscard]] int browsed() const { return browsed_; }
    [[nodiscard]] QUrl lastBrowsed() const { return lastBrowsed_; }

    // Counts kept by the server: authorize, code_grants, refresh_grants, refused, introspections,
    // active_answers, revocations, pkce_failures.
    [[nodiscard]] QJsonObject stats();
    // Whether the server calls this access token active now.
    [[nodiscard]] bool isActive(const QString& accessToken);
    // Access tokens issued from now on live this many seconds.
    [[nodiscard]] bool setLifetime(int seconds);
    // Withdraws the grant of this refresh or access token.
    [[nodiscard]] bool revoke(const QString& token);

private:
    [[nodiscard]] QJsonObject post(const QString& path, const QByteArray& form);
    [[nodiscard]] QJsonObject waitForJson(class QNetworkReply* reply);

    Options options_;
    QTemporaryDir dir_;
    QProcess process_;
    QString error_;
    quint16 port_ = 0;
    QNetworkAccessManager browser_;
    int browsed_ = 0;
    QUrl lastBrowsed_;
};

} // namespace velmora::test
