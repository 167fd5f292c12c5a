#pragma once
// The checks and proposals of the server dialogs, kept out of the widgets so they are tested
// headless.

#include "profiles/servers/ServerDialogPort.h"

#include <QString>

namespace velmora {

class MessageBoxPort;

namespace ServerDialogRules {

// The message for the first field left empty (after trimming), in the order name, host, port,
// login, password; empty when all five are filled. The sender e-mail is not checked. With the
// OAuth2 sign-in the password is not asked for; the client ID, for a custom provider its two
// addresses, and a completed sign-in are, in that order.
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

// The provider was chosen: a preset's server, port and security go into the values (the custom
// provider leaves them as they are).
void ApplyProviderPreset(ServerKind kind, ServerDialogValues& values, OAuthProvider provider);

// The sign-in the values ask for: the preset's addresses and scope of the kind, or the custom ones.
[[nodiscard]] OAuthSignInRequest SignInRequestFor(ServerKind kind, const ServerDialogValues& values);

// Takes a completed sign-in into the values (its refresh token) and keeps its access token in
// memory for the first mail run. Gives false, changing nothing, for a failed one.
bool TakeSignIn(ServerKind kind, ServerDialogValues& values, const OAuthSignInResult& result);

} // namespace ServerDialogRules

} // namespace velmora
