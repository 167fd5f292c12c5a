/*
 * Gets and caches OAuth access tokens per grant in a process-wide map that one mutex guards.
 * AccessTokenFor returns a cached token while it is outside its expiry margin; otherwise it posts
 * a refresh_token request, waits for it in a local event loop, stores the answer, and turns
 * provider error codes into user texts. A refresh token that the provider hands back is kept in
 * the entry. RenewedRefreshToken reports it, and AdoptRenewedRefreshToken, called once it is
 * stored, moves the entry to the key of the grant that carries it.
 */
#include "mail/auth/OAuthTokens.h"

#include "mail/auth/OAuthProviders.h"

#include <QCryptographicHash>
#include "mail/transport/MailRunGuard.h"

#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

// One grant's access token with its absolute expiry on the steady clock, so changes to the wall
// clock do not move it; lifetime is kept so that the margin can be derived.
struct CachedToken {
    QString accessToken;
    Clock::time_point expires;
    std::chrono::seconds lifetime{0};
    QString currentRefreshToken; // the provider's latest, when it handed out a new one
};

// Keyed by a digest of what identifies the grant, so the map holds no refresh token as a key.
QHash<QByteArray, CachedToken>& Cache()
{
    // A function-local static built on first use; every read or write of it in this file holds
    // CacheLock.
    static QHash<QByteArray, CachedToken> cache;
    return cache;
}

QMutex& CacheLock()
{
    static QMutex lock;
    return lock;
}

// A zero byte follows each part, so shifting characters between neighbouring parts changes the
// digest: tokenUrl "ab" with clientId "c" and "a" with "bc" give different keys. The refresh token
// is part of the key, so a renewed one needs the re-keying in AdoptRenewedRefreshToken.
QByteArray KeyOf(const OAuthGrant& grant)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {grant.tokenUrl, grant.clientId, grant.refreshToken}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

// How long before expiry a cached token counts as spent: 60 s for a one-hour token, but 15 s for a
// 30 s token, so a short-lived token is still used for half its life.
std::chrono::seconds Margin(std::chrono::seconds lifetime)
{
    return std::min(std::chrono::seconds(60), lifetime / 2);
}

// Creates or overwrites the entry; an empty refreshToken leaves an earlier renewed one in place,
// so RememberAccessToken, which passes none, does not drop it.
void Store(const QByteArray& key, const QString& token, std::chrono::seconds lifetime, const QString& refreshToken)
{
    const QMutexLocker locker(&CacheLock());
    CachedToken& entry = Cache()[key];
    entry.accessToken = token;
    entry.lifetime = lifetime;
    entry.expires = Clock::now() + lifetime;
    if (!refreshToken.isEmpty())
        entry.currentRefreshToken = refreshToken;
}

// expires_in may come as a JSON number or as a string. A missing field, an unparsable string or a
// value of zero or below gives one hour: "1800" gives 1800 s, while "abc" parses to 0 and so gives
// 3600 s.
std::chrono::seconds LifetimeOf(const QJsonObject& answer)
{
    const QJsonValue value = answer.value(QStringLiteral("expires_in"));
    const qint64 seconds = value.isString() ? value.toString().toLongLong() : qint64(value.toDouble(3600));
    return std::chrono::seconds(seconds > 0 ? seconds : 3600);
}

// The raw outcome of one token request, kept apart from its meaning; status stays 0 when no HTTP
// status arrived.
struct TokenAnswer {
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QString errorText;
    bool timedOut = false;
};

TokenAnswer PostRefresh(const OAuthGrant& grant, const QString& refreshToken, std::chrono::milliseconds timeout)
{
    // application/x-www-form-urlencoded with every value percent-encoded: a "+" or "&" in a
    // secret must reach the provider unchanged.
    QByteArray form;
    // Joins key=value pairs with '&'; the keys are fixed ASCII and go in as they are.
    const auto add = [&form](const char* key, const QString& value) {
        if (!form.isEmpty())
            form += '&';
        form += key + ('=' + QUrl::toPercentEncoding(value));
    };
    add("grant_type", QStringLiteral("refresh_token"));
    add("refresh_token", refreshToken);
    add("client_id", grant.clientId);
    if (!grant.clientSecret.isEmpty())
        add("client_secret", grant.clientSecret);
    QNetworkRequest request{QUrl(grant.tokenUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    // Redirects are not followed, so a 3xx answer comes back as it is and AccessTokenFor reports
    // it as an HTTP error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(timeout.count()));
    // The answer is awaited in a local event loop, before the mail run proper has begun: meanwhile
    // the window counts a mail run as active, so no other command starts while it waits. (Inside
    // a run the slot is taken already and this guard holds nothing.)
    const MailRunGuard waiting;
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, form);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    TokenAnswer answer;
    // On timeout the reply is aborted, which finishes it and so quits the loop; timedOut lets the
    // caller tell this case from other network errors.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        answer.timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeout);
    // A reply that has already finished emits no further finished signal, so exec would not
    // return.
    if (!reply->isFinished())
        loop.exec();
    answer.networkError = reply->error();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // At most 64 KiB of the body is kept for parsing.
    answer.body = reply->readAll().left(64 * 1024);
    answer.errorText = reply->errorString();
    reply->deleteLater();
    return answer;
}

QString HostOf(const QString& url)
{
    return QUrl(url).host();
}

} // namespace

QString OAuthGrantRefusedText()
{
    return QStringLiteral("The provider no longer accepts the sign-in. Please sign in again in the server settings.");
}

AccessTokenResult AccessTokenFor(const OAuthGrant& grant, std::chrono::milliseconds timeout)
{
    AccessTokenResult result;
    if (!grant.isComplete()) {
        result.error = QStringLiteral("The server is not signed in. Please sign in in the server settings.");
        result.signInAgain = true;
        return result;
    }
    // Checked before any network use, so the secret and the refresh token are never posted to an
    // address that IsSafeOAuthUrl rejects.
    if (!IsSafeOAuthUrl(grant.tokenUrl)) {
        result.error = QStringLiteral("The token address %1 is not an https address; the sign-in was not sent.")
                           .arg(grant.tokenUrl.left(200));
        return result;
    }
    const QByteArray key = KeyOf(grant);
    QString refreshToken = grant.refreshToken;
    {
        const QMutexLocker locker(&CacheLock());
        const auto found = Cache().constFind(key);
        if (found != Cache().constEnd()) {
            // Example: a one-hour token fetched at t=0 is served until t=3540 s, when now plus 60
            // s no longer lies before expiry.
            if (!found->accessToken.isEmpty() && Clock::now() + Margin(found->lifetime) < found->expires) {
                result.accessToken = found->accessToken;
                return result;
            }
            // The provider's newest refresh token is sent in place of the stored one, while the
            // key stays that of the stored grant.
            if (!found->currentRefreshToken.isEmpty())
                refreshToken = found->currentRefreshToken;
        }
    }
    const TokenAnswer answer = PostRefresh(grant, refreshToken, timeout);
    const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    const QString token = body.value(QStringLiteral("access_token")).toString();
    // Success needs all three conditions; a 200 without an access_token falls through to the error
    // texts below.
    if (answer.networkError == QNetworkReply::NoError && answer.status == 200 && !token.isEmpty()) {
        Store(key, token, LifetimeOf(body), body.value(QStringLiteral("refresh_token")).toString());
        result.accessToken = token;
        return result;
    }
    // RFC 6749 section 5.2: "invalid_grant" is an expired or revoked refresh token.
    const QString code = body.value(QStringLiteral("error")).toString();
    // After these codes only a new sign-in helps, so the entry and any renewed refresh token in it
    // are dropped.
    if (code == QLatin1String("invalid_grant") || code == QLatin1String("unauthorized_client")
        || code == QLatin1String("invalid_client")) {
        const QMutexLocker locker(&CacheLock());
        Cache().remove(key);
        result.error = OAuthGrantRefusedText();
        result.signInAgain = true;
    } else if (answer.timedOut) {
        result.error = QStringLiteral("The sign-in service %1 did not answer.").arg(HostOf(grant.tokenUrl));
    } else if (answer.status != 0) {
        result.error = QStringLiteral("The sign-in service %1 answered with an error (HTTP %2%3).")
                           .arg(HostOf(grant.tokenUrl)).arg(answer.status)
                           .arg(code.isEmpty() ? QString() : QStringLiteral(", ") + code.left(64));
    } else {
        // Status 0 without a timeout: no HTTP answer arrived, so Qt's error text is shown.
        result.error = QStringLiteral("The sign-in service %1 could not be reached: %2")
                           .arg(HostOf(grant.tokenUrl), answer.errorText);
    }
    return result;
}

// A lifetime of zero or below is taken as one hour; an incomplete grant or an empty token stores
// nothing.
void RememberAccessToken(const OAuthGrant& grant, const QString& accessToken, std::chrono::seconds lifetime)
{
    if (grant.isComplete() && !accessToken.isEmpty())
        Store(KeyOf(grant), accessToken, lifetime.count() > 0 ? lifetime : std::chrono::seconds(3600), {});
}

// Empty when there is no entry, when no token was handed out, or when the renewed token equals the
// grant's own, which means it is stored already.
QString RenewedRefreshToken(const OAuthGrant& grant)
{
    const QMutexLocker locker(&CacheLock());
    const auto found = Cache().constFind(KeyOf(grant));
    if (found == Cache().constEnd() || found->currentRefreshToken == grant.refreshToken)
        return {};
    return found->currentRefreshToken;
}

// The grant passed in is the one whose token was renewed. The entry moves to the key of the same
// grant with the renewed token, and currentRefreshToken is cleared because that grant now carries
// it. Without this step, the next AccessTokenFor with the newly stored token would find no entry
// and refresh again. QHash::insert replaces any entry already under the new key.
void AdoptRenewedRefreshToken(const OAuthGrant& grant)
{
    const QMutexLocker locker(&CacheLock());
    const auto found = Cache().find(KeyOf(grant));
    if (found == Cache().end() || found->currentRefreshToken.isEmpty())
        return;
    OAuthGrant renewed = grant;
    renewed.refreshToken = found->currentRefreshToken;
    CachedToken entry = *found;
    entry.currentRefreshToken.clear();
    Cache().erase(found);
    Cache().insert(KeyOf(renewed), entry);
}

void ForgetAccessTokens()
{
    const QMutexLocker locker(&CacheLock());
    Cache().clear();
}

} // namespace velmora
