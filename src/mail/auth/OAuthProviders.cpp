/*
 * Holds the fixed table of OAuth2 providers, the lookups between a provider, its preset and its
 * stored text, and the check on where a token may be sent. Every lookup walks the one static list.
 * Its last row is the custom provider, which is the answer for anything unmatched.
 */
#include "mail/auth/OAuthProviders.h"

#include <QHostAddress>
#include <QUrl>

namespace velmora {

const QList<OAuthProviderPreset>& OAuthProviderPresets()
{
    // A function-local static, built on the first call and kept for the program's life, so the
    // references handed out stay valid. The custom row leaves addresses, scopes and servers empty,
    // because those come from the entry itself.
    static const QList<OAuthProviderPreset> presets{
        {OAuthProvider::Microsoft, QStringLiteral("microsoft"), QStringLiteral("Microsoft 365"),
         QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/authorize"),
         QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/token"),
         QStringLiteral("https://outlook.office.com/POP.AccessAsUser.All offline_access"),
         QStringLiteral("https://outlook.office.com/SMTP.Send offline_access"),
         {QStringLiteral("outlook.office365.com"), 995, TransportSecurity::Tls},
         {QStringLiteral("smtp.office365.com"), 587, TransportSecurity::StartTls},
         QStringLiteral("Register an application in the Microsoft Entra admin center (App registrations) to get a client ID.")},
        {OAuthProvider::Google, QStringLiteral("google"), QStringLiteral("Google"),
         QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"),
         QStringLiteral("https://oauth2.googleapis.com/token"),
         QStringLiteral("https://mail.google.com/"),
         QStringLiteral("https://mail.google.com/"),
         {QStringLiteral("pop.gmail.com"), 995, TransportSecurity::Tls},
         {QStringLiteral("smtp.gmail.com"), 465, TransportSecurity::Tls},
         QStringLiteral("Create an OAuth client ID (desktop app) in the Google Cloud console (APIs & Services, Credentials).")},
        {OAuthProvider::Custom, QStringLiteral("custom"), QStringLiteral("Other provider"), {}, {}, {}, {}, {}, {},
         QStringLiteral("Your mail provider's application registration gives the client ID and its addresses.")},
    };
    return presets;
}

const OAuthProviderPreset& OAuthPresetFor(OAuthProvider provider)
{
    for (const OAuthProviderPreset& preset : OAuthProviderPresets()) {
        if (preset.provider == provider)
            return preset;
    }
    // Reached only for a provider value that is not in the table; the answer is the custom row,
    // which is last.
    return OAuthProviderPresets().constLast();
}

OAuthProvider OAuthProviderFromText(const QString& text)
{
    // The text is trimmed and lowercased first, so " Google " reads as the Google preset; a text
    // that matches no key becomes Custom.
    const QString key = text.trimmed().toLower();
    for (const OAuthProviderPreset& preset : OAuthProviderPresets()) {
        if (preset.key == key)
            return preset.provider;
    }
    return OAuthProvider::Custom;
}

QString OAuthProviderText(OAuthProvider provider)
{
    return OAuthPresetFor(provider).key;
}

bool IsSafeOAuthUrl(const QString& text)
{
    // An invalid text, or a URL with no host such as a bare path, is refused before the scheme is
    // looked at.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace velmora
