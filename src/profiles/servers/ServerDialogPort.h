#pragma once
// The server dialogs (TformFormIncomSet, TformFormOutgoingSet) as the settings commands see them.

#include "foundation/TransportSecurity.h"
#include "mail/auth/OAuthProviders.h"
#include "mail/auth/OAuthSignIn.h"

#include <QString>

#include <optional>

namespace velmora {

// Which list a server dialog edits.
enum class ServerKind { Pop3, Smtp };

// What a server dialog shows and what the user leaves in it (texts as typed, untrimmed).
struct ServerDialogValues {
    QString title;        // "ADD NEW POP3 SERVER", "EDIT SMTP SERVER", ...
    QString name;
    QString host;
    QString port;         // decimal text
    QString login;
    QString password;     // plain; shown masked
    QString senderEmail;  // SMTP only
    bool isDefault = false;
    TransportSecurity security = TransportSecurity::StartTls;
    QString storageNote;  // the line saying where passwords are kept; shown, not edited
    // The sign-in: a password (login and password above) or OAuth2 in the browser.
    bool useOAuth = false;
    OAuthProvider provider = OAuthProvider::Microsoft;
    QString clientId;
    QString clientSecret;  // plain; optional; shown masked
    QString authorizeUrl;  // these three for the custom provider only
    QString tokenUrl;
    QString scope;
    QString refreshToken;  // plain, memory only: set by a sign-in, never shown
    bool operator==(const ServerDialogValues&) const = default;
};

// Runs the sign-in in the user's browser (the window's: the desktop's browser and a local wait).
class ServerSignInPort {
public:
    virtual ~ServerSignInPort() = default;
    [[nodiscard]] virtual OAuthSignInResult SignIn(const OAuthSignInRequest& request) = 0;
    // Ends a sign-in in progress (SignIn then gives a result with an error).
    virtual void CancelSignIn() {}
};

class ServerDialogPort {
public:
    virtual ~ServerDialogPort() = default;
    // Shows the dialog modally with these values; the edited values on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<ServerDialogValues> RunServerDialog(const ServerDialogValues& values) = 0;
};

} // namespace velmora
