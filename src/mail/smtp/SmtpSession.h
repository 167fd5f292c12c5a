#pragma once
// One SMTP client conversation (RFC 5321) over a LineSocket: greeting, EHLO (HELO when EHLO is
// refused), STARTTLS (RFC 3207) when the connection must be secured, AUTH LOGIN or AUTH PLAIN
// (RFC 4954), or with an OAuth2 token AUTH OAUTHBEARER (RFC 7628) or XOAUTH2, then MAIL FROM,
// RCPT TO, DATA for every message of an outbox, and QUIT. Any refusal ends the conversation, so no
// transaction ever follows a refused one and none needs RSET.

#include "mail/auth/SaslOAuth.h"
#include "mail/transport/MailSession.h"
#include "mail/smtp/SmtpOutbox.h"
#include <QSet>

namespace velmora {

struct SmtpSessionSettings {
    ConnectionSettings connection;
    QString user;          // empty: no authentication
    QString password;      // plain; sent only inside AUTH, never over an unsecured "secured" link
    QString localHostName; // EHLO/HELO argument; "localhost" when empty or unusable
    OAuthSaslCredential oauth; // set: sign in with this token (OAUTHBEARER or XOAUTH2), not the password
    QString signInError;       // set: the token could not be had; the session ends with it at once
};

class SmtpSession : public MailSession {
    Q_OBJECT
public:
    enum class State {
        Idle, Connecting, Greeting, Ehlo, Helo, StartTls, TlsHandshake, AuthLogin, AuthLoginUser,
        AuthLoginPassword, AuthPlain, AuthOAuth, AuthOAuthResponse, AuthOAuthError, MailFrom, RcptTo, Data, DataEnd,
        Quit, Done
    };

    SmtpSession(LineSocket& socket, SmtpSessionSettings settings, SmtpOutbox& outbox, QObject* parent = nullptr);

    void start() override;
    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] QString serverDescription() const override;
    [[nodiscard]] std::chrono::milliseconds replyWait(std::chrono::milliseconds normal) const override;

    // The message bytes as sent after DATA: every line end (CR LF, lone CR, lone LF) becomes
    // CR LF, then every line starting with "." gets one more ".", the text ends with CR LF, and the
    // closing "." line follows (RFC 5321 sections 2.3.8 and 4.5.2).
    [[nodiscard]] static QByteArray DotStuffed(const QByteArray& wire);

private:
    struct Reply {
        int code = 0;
        QStringList lines; // text after the code, one per reply line
        [[nodiscard]] QString text() const;
    };

    void onConnected();
    void onLine(const QByteArray& line);
    void onTlsStarted();
    void onFailed(MailErrorKind kind, const QString& text);
    void onDisconnected();

    void handle(const Reply& reply);
    void handleGreetingAndHello(const Reply& reply);
    void handleAuthentication(const Reply& reply);
    void handleTransaction(const Reply& reply);

    void send(State next, const QByteArray& command);
    void sendHello(bool extended);
    void readExtensions(const Reply& reply);
    void afterHello();
    void authenticate();
    void authenticateOAuth();
    void handleOAuth(const Reply& reply);
    void nextMessage();
    void sendNextRecipient();
    void refuse(MailErrorKind kind, const QString& text, const Reply& reply);
    [[nodiscard]] QString withoutSecrets(QString text) const;
    [[nodiscard]] QByteArray helloName() const;

    SmtpSessionSettings settings_;
    SmtpOutbox& outbox_;
    State state_ = State::Idle;
    Reply pending_;
    QSet<QString> extensions_;
    QSet<QString> authMechanisms_;
    OAuthMechanism mechanism_ = OAuthMechanism::None;
    QByteArray initialResponse_; // the OAuth2 response sent, kept out of every text shown
    bool usedEhlo_ = false;
    ComposedMail current_;
    qsizetype nextRecipient_ = 0;
};

} // namespace velmora
