#pragma once
// The checks and proposals of the server dialogs, kept out of the widgets so they are tested
// headless.

#include "profiles/servers/ServerDialogPort.h"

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

// The port text after the security choice changed from previous to chosen: when the port is a
// well-known port of the previous choice and not one of the chosen's, the chosen's port (POP3:
// 110 plain or STARTTLS, 995 SSL/TLS; SMTP: 25 plain, 587 STARTTLS (25 also counts), 465
// SSL/TLS); any other port, one the user typed, stays as it is.
[[nodiscard]] QString PortAfterSecurityChoice(ServerKind kind, const QString& portText, TransportSecurity previous,
                                              TransportSecurity chosen);

// The port of the dialog's text: a decimal whole number from 0 to 65535 in plain digits, blanks
// around it allowed (no sign, no blanks inside). Throws ConversionError otherwise.
[[nodiscard]] int PortFromText(const QString& portText);

} // namespace ServerDialogRules

} // namespace velmora
