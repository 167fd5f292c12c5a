#pragma once
// The checks and proposals of the server dialogs, kept out of the widgets so they are tested
// headless.

#include "mail/ServerDialogPort.h"

#include <QString>

namespace velmora {

class MessageBoxPort;

namespace ServerDialogRules {

// The message for the first field left empty (after trimming), in the order name, host, port,
// login, password; empty when all five are filled. The sender e-mail is not checked.
[[nodiscard]] QString FirstMissingField(ServerKind kind, const ServerDialogValues& values);

// OK of a dialog: shows the first missing field's message (the kind's check kind, caption
// "OPERATION RESTRICTED") and gives false, or gives true when all are filled.
[[nodiscard]] bool Accept(ServerKind kind, const ServerDialogValues& values, MessageBoxPort& messages);

// The security choice after the port field changed to portText: SSL/TLS for the kind's
// implicit-TLS port (995 for POP3, 465 for SMTP), otherwise the current choice.
[[nodiscard]] TransportSecurity ProposedSecurity(ServerKind kind, const QString& portText, TransportSecurity current);

// The port of the dialog's text: a decimal whole number from 0 to 65535, blanks around it
// allowed. Throws ConversionError otherwise.
[[nodiscard]] int PortFromText(const QString& portText);

} // namespace ServerDialogRules

} // namespace velmora
