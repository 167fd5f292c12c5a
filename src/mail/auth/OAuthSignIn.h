#pragma once
// The interactive sign-in: the authorization code flow (RFC 6749 section 4.1) with PKCE
// (RFC 7636, S256) in the user's browser and a loopback redirect (RFC 8252 section 7.3:
// http://127.0.0.1:<port chosen by the system>/), through Qt's network authorization module. The
// browser is a port: the window opens the address with the desktop's browser, a test fetches it.
// The result is the refresh token to store (sealed) and a first access token for memory.

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;
class QNetworkReply;

namespace velmora {

struct OAuthSignInRequest {
    QString authorizeUrl;
    QString tokenUrl;
    QString clientId;
    QString clientSecret; // optional
    QString scope;        // space-separated
};

struct OAuthSignInResult {
    QString refreshToken; // empty on failure
    QString accessToken;
    std::chrono::seconds lifetime{0};
    QString error; // for the user; empty on success
    [[nodiscard]] bool ok() const { return error.isEmpty() && !refreshToken.isEmpty(); }
};

// Opens the authorization address in a browser.
using BrowserPort = std::function<void(const QUrl& authorizationUrl)>;

// The PKCE pair: a random verifier of 64 characters (RFC 7636 section 4.1) and its S256
// challenge, BASE64URL(SHA256(verifier)) without padding.
struct PkcePair {
    QByteArray verifier;
    QByteArray challenge;
};
[[nodiscard]] PkcePair MakePkcePair();
[[nodiscard]] QByteArray PkceChallengeOf(const QByteArray& verifier);

// The reason a request cannot start (a missing or unsafe address, no client id), or empty.
[[nodiscard]] QString OAuthSignInRefusal(const OAuthSignInRequest& request);

// One sign-in. start() listens on the loopback port and hands the browser the address; finished()
// comes once, with the tokens, an error, or after cancel().
class OAuthSignIn : public QObject {
    Q_OBJECT
public:
    OAuthSignIn(OAuthSignInRequest request, BrowserPort browser, QObject* parent = nullptr);
    ~OAuthSignIn() override;

    void start();
    void cancel();
    [[nodiscard]] bool isFinished() const { return done_; }
    [[nodiscard]] const OAuthSignInResult& result() const { return result_; }
    // The redirect address the flow listens on (valid after start()).
    [[nodiscard]] QUrl redirectUrl() const;

signals:
    void finished();

private:
    void finish(OAuthSignInResult result);
    void onGranted();
    void onTokenReply(QNetworkReply* reply);

    OAuthSignInRequest request_;
    BrowserPort browser_;
    PkcePair pkce_;
    QOAuth2AuthorizationCodeFlow* flow_ = nullptr;
    QOAuthHttpServerReplyHandler* handler_ = nullptr;
    OAuthSignInResult result_;
    bool done_ = false;
};

// Runs one sign-in to its end in a local event loop: at most `timeout` (the user signs in in the
// browser meanwhile). `running`, when set, is told the sign-in as it starts and nullptr as it
// ends, so that the user can cancel it meanwhile.
[[nodiscard]] OAuthSignInResult RunOAuthSignIn(const OAuthSignInRequest& request, const BrowserPort& browser,
                                               std::chrono::milliseconds timeout = std::chrono::minutes(5),
                                               const std::function<void(OAuthSignIn*)>& running = {});

} // namespace velmora
