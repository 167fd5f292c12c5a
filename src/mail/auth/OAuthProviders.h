#pragma once
// The OAuth2 providers a server entry may sign in with: the presets for Microsoft 365 and Google
// (their authorization and token addresses, the mail scopes and the servers of POP3 and SMTP) and
// a custom provider whose addresses and scope the user types in.

#include "foundation/TransportSecurity.h"

#include <QList>
#include <QString>

namespace velmora {

// Stored text of the provider choice: "microsoft", "google", "custom".
enum class OAuthProvider { Microsoft, Google, Custom };

struct OAuthServerPreset {
    QString host;
    int port = 0;
    TransportSecurity security = TransportSecurity::None;
};

struct OAuthProviderPreset {
    OAuthProvider provider = OAuthProvider::Custom;
    QString key;          // stored text
    QString caption;      // shown in the dialog
    QString authorizeUrl; // empty for the custom provider
    QString tokenUrl;
    QString pop3Scope;    // space-separated scopes for receiving
    QString smtpScope;    // and for sending
    OAuthServerPreset pop3;
    OAuthServerPreset smtp;
    QString registrationHint; // one line: where a client identifier comes from
};

// Every provider, in the dialog's order: Microsoft 365, Google, custom.
[[nodiscard]] const QList<OAuthProviderPreset>& OAuthProviderPresets();
// The preset of a choice.
[[nodiscard]] const OAuthProviderPreset& OAuthPresetFor(OAuthProvider provider);
// A stored text read back; anything unknown is the custom provider.
[[nodiscard]] OAuthProvider OAuthProviderFromText(const QString& text);
[[nodiscard]] QString OAuthProviderText(OAuthProvider provider);

// True for an address a token may be sent to: https, or http to the machine itself (127.0.0.1,
// ::1, localhost), as a loopback test or relay uses.
[[nodiscard]] bool IsSafeOAuthUrl(const QString& url);

} // namespace velmora
