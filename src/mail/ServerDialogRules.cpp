/*
 * Holds the server dialogs' field checks and port rules as free functions over the dialog's
 * values, so they run without widgets. Accept builds on FirstMissingField and is the only one that
 * shows a message.
 */
#include "mail/ServerDialogRules.h"

#include "mail/ServerSettingsTexts.h"
#include "shell/ConversionError.h"
#include "shell/MessageBoxPort.h"
#include "shell/RecordCodec.h"

namespace velmora::ServerDialogRules {

namespace T = ServerSettingsText;

QString FirstMissingField(ServerKind kind, const ServerDialogValues& values)
{
    // The array order is the reporting order: with host and login both blank, the host message
    // wins.
    const std::pair<const QString*, QLatin1String> checks[] = {
        {&values.name, T::For(kind).noName}, {&values.host, T::NoHost},         {&values.port, T::NoPort},
        {&values.login, T::NoLogin},         {&values.password, T::NoPassword},
    };
    for (const auto& [field, message] : checks) {
        if (field->trimmed().isEmpty())
            return message;
    }
    return {};
}

bool Accept(ServerKind kind, const ServerDialogValues& values, MessageBoxPort& messages)
{
    const QString missing = FirstMissingField(kind, values);
    if (missing.isEmpty())
        return true;
    (void)messages.GetAnswer(T::For(kind).dialogCheckKind, T::Restricted, missing);
    return false;
}

TransportSecurity ProposedSecurity(ServerKind kind, const QString& portText, TransportSecurity current)
{
    bool ok = false;
    // Base 10 on trimmed text, so " 0995 " parses as 995, while "abc" leaves ok false and keeps
    // the current choice.
    const int port = portText.trimmed().toInt(&ok, 10);
    if (ok && port == T::For(kind).tlsPort)
        return TransportSecurity::Tls;
    return current;
}

int PortFromText(const QString& portText)
{
    const QString text = portText.trimmed();
    const int port = RecordTextToInteger(text);
    // The range check runs on whatever RecordTextToInteger gives; "70000" throws with the trimmed
    // text in the message.
    if (port < 0 || port > 65535)
        throw ConversionError(QStringLiteral("'%1' is not a valid port number").arg(text).toStdString());
    return port;
}

} // namespace velmora::ServerDialogRules
