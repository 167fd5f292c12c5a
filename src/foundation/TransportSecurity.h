#pragma once
// How a connection to a mail server is secured, and its stored text ("none", "starttls", "tls").

#include <QString>

namespace velmora {

enum class TransportSecurity { None, StartTls, Tls };

// Stored text of a security choice.
inline QString TransportSecurityText(TransportSecurity s)
{
    switch (s) {
    case TransportSecurity::StartTls: return QStringLiteral("starttls");
    case TransportSecurity::Tls: return QStringLiteral("tls");
    case TransportSecurity::None: break;
    }
    return QStringLiteral("none");
}

// Reads a stored choice; anything unknown or absent is "none", the behaviour of old files.
inline TransportSecurity TransportSecurityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("starttls")) return TransportSecurity::StartTls;
    if (t == QLatin1String("tls")) return TransportSecurity::Tls;
    return TransportSecurity::None;
}

} // namespace velmora
