#pragma once
// The server dialogs (TformFormIncomSet, TformFormOutgoingSet) as the settings commands see them.

#include "foundation/TransportSecurity.h"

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
    bool operator==(const ServerDialogValues&) const = default;
};

class ServerDialogPort {
public:
    virtual ~ServerDialogPort() = default;
    // Shows the dialog modally with these values; the edited values on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<ServerDialogValues> RunServerDialog(const ServerDialogValues& values) = 0;
};

} // namespace velmora
