/*
 * Runs an OAuth2 authorization-code sign-in with PKCE, takes the code on a loopback port and
 * reports one result. An OAuthSignIn is made with its request, a browser callback and a fresh
 * verifier and challenge. start checks the request, sets up Qt's flow and listener, and opens the
 * browser through the callback. The first of a grant, a provider error, a refused token reply or a
 * cancel goes to finish, which records that result alone and emits finished. RunOAuthSignIn wraps
 * this in a local event loop with a timeout.
 */
#include "mail/auth/OAuthSignIn.h"

#include "mail/auth/OAuthProviders.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>

namespace velmora {

namespace {

// Base64url without "=" padding, as PKCE values use.
constexpr auto kUrlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString Fallback(const QString& text, const QString& otherwise)
{
    return text.isEmpty() ? otherwise : text;
}

} // namespace

QByteArray PkceChallengeOf(const QByteArray& verifier)
{
    // SHA-256 gives 32 bytes, which encode to 43 characters.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kUrlSafe);
}

PkcePair MakePkcePair()
{
    // 48 random bytes give 64 characters of the unreserved set (RFC 7636 section 4.1).
    QByteArray bytes(48, Qt::Uninitialized);
    // The generator fills whole 32-bit words: the 48 bytes are 12 words, written straight into the
    // buffer.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    PkcePair pair;
    pair.verifier = bytes.toBase64(kUrlSafe);
    pair.challenge = PkceChallengeOf(pair.verifier);
    return pair;
}

QString OAuthSignInRefusal(const OAuthSignInRequest& request)
{
    // The checks run in order: client id, then both addresses present, then both acceptable. The
    // first failing check's text is returned, and an empty text lets the request go ahead.
    if (request.clientId.trimmed().isEmpty())
        return QStringLiteral("You have not entered the client ID of the application registration.");
    if (request.authorizeUrl.trimmed().isEmpty() || request.tokenUrl.trimmed().isEmpty())
        return QStringLiteral("You have not entered the authorization and token addresses of the provider.");
    if (!IsSafeOAuthUrl(request.authorizeUrl) || !IsSafeOAuthUrl(request.tokenUrl))
        return QStringLiteral("The authorization and token addresses must be https addresses.");
    return {};
}

// The PKCE pair is made once here, so the challenge sent with the authorization and the verifier
// sent for the token belong together.
OAuthSignIn::OAuthSignIn(OAuthSignInRequest request, BrowserPort browser, QObject* parent)
    : QObject(parent), request_(std::move(request)), browser_(std::move(browser)), pkce_(MakePkcePair())
{
}

OAuthSignIn::~OAuthSignIn() = default;

QUrl OAuthSignIn::redirectUrl() const
{
    // Empty until start has made the listener.
    return handler_ ? QUrl(handler_->callback()) : QUrl();
}

void OAuthSignIn::start()
{
    if (const QString refusal = OAuthSignInRefusal(request_); !refusal.isEmpty())
        return finish({{}, {}, {}, refusal});
    flow_ = new QOAuth2AuthorizationCodeFlow(this);
    // The manager is parented to the flow, and the flow to this object, so both are destroyed with
    // it.
    flow_->setNetworkAccessManager(new QNetworkAccessManager(flow_));
    // Loopback only: nothing outside this machine can deliver the code (RFC 8252 section 8.3).
    handler_ = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, this);
    if (!handler_->isListening())
        return finish({{}, {}, {}, QStringLiteral("No local port could be opened for the sign-in.")});
    handler_->setCallbackText(QStringLiteral("Velmora has received the sign-in. You may close this page."));
    flow_->setReplyHandler(handler_);
    flow_->setAuthorizationUrl(QUrl(request_.authorizeUrl.trimmed()));
    flow_->setAccessTokenUrl(QUrl(request_.tokenUrl.trimmed()));
    flow_->setClientIdentifier(request_.clientId.trimmed());
    if (!request_.clientSecret.isEmpty())
        flow_->setClientIdentifierSharedKey(request_.clientSecret);
    flow_->setScope(request_.scope.trimmed());
    // Runs for each request the flow makes: the challenge goes with the authorization request, and
    // the verifier goes with the token request.
    flow_->setModifyParametersFunction([this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(pkce_.challenge));
            parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            // The flow passes the other values percent-encoded, the secret as it is: a "+" or "&"
            // in it would reach the provider changed.
            if (!request_.clientSecret.isEmpty())
                parameters->replace(QStringLiteral("client_secret"), QString::fromLatin1(QUrl::toPercentEncoding(request_.clientSecret)));
            parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(pkce_.verifier));
        }
    });
    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
        if (browser_)
            browser_(url);
    });
    connect(flow_, &QAbstractOAuth::granted, this, &OAuthSignIn::onGranted);
    connect(flow_, &QAbstractOAuth2::error, this, [this](const QString& error, const QString& description, const QUrl&) {
        finish({{}, {}, {}, QStringLiteral("The provider refused the sign-in: %1").arg(Fallback(description, error).left(300))});
    });
    // The flow reports a refused token request only in a warning: the reply itself tells.
    connect(flow_->networkAccessManager(), &QNetworkAccessManager::finished, this, &OAuthSignIn::onTokenReply);
    flow_->grant();
}

void OAuthSignIn::onTokenReply(QNetworkReply* reply)
{
    // Successful replies are left to the flow's own grant handling; after finish, nothing more is
    // recorded.
    if (done_ || reply->error() == QNetworkReply::NoError)
        return;
    // peek reads without consuming, so the flow can still read the reply; at most 64 KiB are
    // parsed.
    const QJsonObject body = QJsonDocument::fromJson(reply->peek(64 * 1024)).object();
    const QString code = body.value(QStringLiteral("error")).toString();
    const QString description = body.value(QStringLiteral("error_description")).toString();
    // The text prefers error_description, then the error code, then the network error text. For
    // example, a body holding only "error" gives that code.
    const QString cause = Fallback(Fallback(description, code), reply->errorString());
    finish({{}, {}, {}, QStringLiteral("The provider refused the sign-in: %1").arg(cause.left(300))});
}

void OAuthSignIn::onGranted()
{
    OAuthSignInResult result;
    result.accessToken = flow_->token();
    result.refreshToken = flow_->refreshToken();
    const QDateTime expires = flow_->expirationAt();
    // An expiry with no valid time counts as one hour; a time already past is clamped to one
    // second, so the lifetime is never zero or negative.
    const qint64 left = expires.isValid() ? QDateTime::currentDateTimeUtc().secsTo(expires) : 3600;
    result.lifetime = std::chrono::seconds(std::max<qint64>(left, 1));
    // The access token is still returned, but the missing refresh token is reported in error.
    if (result.refreshToken.isEmpty())
        result.error = QStringLiteral("The provider gave no refresh token; check that the scope allows offline access.");
    finish(std::move(result));
}

void OAuthSignIn::cancel()
{
    finish({{}, {}, {}, QStringLiteral("The sign-in was cancelled.")});
}

void OAuthSignIn::finish(OAuthSignInResult result)
{
    // Only the first result counts; later grants, errors, replies or cancels are dropped.
    if (done_)
        return;
    done_ = true;
    result_ = std::move(result);
    if (handler_)
        handler_->close(); // the loopback port stays open no longer than needed
    emit finished();
}

OAuthSignInResult RunOAuthSignIn(const OAuthSignInRequest& request, const BrowserPort& browser,
                                 std::chrono::milliseconds timeout, const std::function<void(OAuthSignIn*)>& running)
{
    OAuthSignIn signIn(request, browser);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // timedOut is set only if the sign-in had not finished yet, so a sign-in that ended in time
    // keeps its result even if cancel runs.
    QObject::connect(&timer, &QTimer::timeout, &signIn, [&] {
        timedOut = !signIn.isFinished();
        signIn.cancel();
    });
    QObject::connect(&signIn, &OAuthSignIn::finished, &loop, &QEventLoop::quit);
    timer.start(timeout);
    // running gets the object before start, so a caller can cancel it while the loop runs; it gets
    // nullptr afterwards, before the object goes out of scope.
    if (running)
        running(&signIn);
    signIn.start();
    // A request refused inside start has already emitted finished, and the quit it sent came
    // before exec and is lost. Entering the loop then would wait for the timer, so the loop is
    // skipped.
    if (!signIn.isFinished())
        loop.exec();
    if (running)
        running(nullptr);
    OAuthSignInResult result = signIn.result();
    if (timedOut)
        result = {{}, {}, {}, QStringLiteral("The sign-in was not completed in time.")};
    return result;
}

} // namespace velmora
