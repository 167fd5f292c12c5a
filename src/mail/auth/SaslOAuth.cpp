/*
 * Builds the SASL client messages for a token sign-in and reads the server's error challenge.
 * ChooseOAuthMechanism picks the mechanism, and OAuthInitialResponse encodes the first message for
 * it. On a refusal, OAuthChallengeStatus reads the status and OAuthErrorChallengeAnswer gives the
 * reply line, while WithoutOAuthSecrets masks the token in any text.
 */
#include "mail/auth/SaslOAuth.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmora {

namespace {

// RFC 5801 section 4: "," and "=" in the authorization identity are written =2C and =3D.
QByteArray Gs2Name(const QString& user)
{
    // Works on the UTF-8 bytes and escapes only ',' and '=', so "a=b,c" becomes "a=3Db=2Cc".
    QByteArray out;
    for (const char c : user.toUtf8()) {
        if (c == ',')
            out += "=2C";
        else if (c == '=')
            out += "=3D";
        else
            out += c;
    }
    return out;
}

QByteArray RawResponse(OAuthMechanism mechanism, const OAuthSaslCredential& credential, const QString& host, quint16 port)
{
    const QByteArray token = credential.accessToken.toUtf8();
    // XOAUTH2 carries no gs2 header, host or port, and its user name goes in unescaped.
    if (mechanism == OAuthMechanism::XOAuth2)
        return "user=" + credential.user.toUtf8() + "\x01" "auth=Bearer " + token + "\x01\x01";
    // RFC 7628 section 3.1: gs2 header, then key=value pairs each ended by 0x01, then 0x01.
    return "n,a=" + Gs2Name(credential.user) + ",\x01" "host=" + host.toUtf8() + "\x01" "port="
        + QByteArray::number(port) + "\x01" "auth=Bearer " + token + "\x01\x01";
}

} // namespace

OAuthMechanism ChooseOAuthMechanism(const QSet<QString>& announced)
{
    if (announced.contains(QStringLiteral("OAUTHBEARER")))
        return OAuthMechanism::OAuthBearer;
    if (announced.contains(QStringLiteral("XOAUTH2")))
        return OAuthMechanism::XOAuth2;
    return OAuthMechanism::None;
}

QByteArray OAuthMechanismName(OAuthMechanism mechanism)
{
    switch (mechanism) {
    case OAuthMechanism::XOAuth2: return "XOAUTH2";
    case OAuthMechanism::OAuthBearer: return "OAUTHBEARER";
    case OAuthMechanism::None: break;
    }
    return {};
}

QByteArray OAuthInitialResponse(OAuthMechanism mechanism, const OAuthSaslCredential& credential, const QString& host,
                                quint16 port)
{
    if (mechanism == OAuthMechanism::None)
        return {};
    return RawResponse(mechanism, credential, host, port).toBase64();
}

QByteArray OAuthErrorChallengeAnswer(OAuthMechanism mechanism)
{
    return mechanism == OAuthMechanism::OAuthBearer ? QByteArray("AQ==") : QByteArray();
}

QString OAuthChallengeStatus(const QByteArray& base64Challenge)
{
    // Invalid base64 gives an empty status rather than one read from partly decoded bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64Challenge.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonObject object = QJsonDocument::fromJson(*decoded).object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    // A numeric status such as 401 becomes its digits, and a string status is cut to 64
    // characters.
    return status.isDouble() ? QString::number(status.toInt()) : status.toString().left(64);
}

QString OAuthRefusedText()
{
    return QStringLiteral("The mail server refused the sign-in. Please sign in again in the server settings.");
}

// The base64 initial response is masked as a whole first, then the raw token, so a text that
// quotes either one keeps neither.
QString WithoutOAuthSecrets(QString text, const OAuthSaslCredential& credential, const QByteArray& initialResponse)
{
    if (!initialResponse.isEmpty())
        text.replace(QString::fromLatin1(initialResponse), QStringLiteral("****"));
    if (!credential.accessToken.isEmpty())
        text.replace(credential.accessToken, QStringLiteral("****"));
    return text;
}

} // namespace velmora
