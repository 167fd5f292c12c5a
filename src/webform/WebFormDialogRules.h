#pragma once
// The checks of the web form dialog, kept out of the widget so they are tested headless.

#include "webform/WebFormDialogPort.h"

#include <QString>

namespace velmora {

class MessageBoxPort;

namespace WebFormDialogRules {

// The file a template box's text names: the text without surrounding blanks and control
// characters. Letter case is kept, since Linux file names are case-sensitive.
[[nodiscard]] QString TemplateFile(const QString& templateBox);

// The refusal for the dialog's values, in the order recipient, template; empty when none.
[[nodiscard]] QString Refusal(const WebFormDialogValues& values);

// "OK": shows the refusal (warning, "OPERATION RESTRICTED") and gives false, or gives true.
[[nodiscard]] bool Accept(const WebFormDialogValues& values, MessageBoxPort& messages);

// The template path after "New template" chose a file: the chosen file when it exists as a
// file, otherwise the current path.
[[nodiscard]] QString TemplateAfterChoice(const QString& current, const QString& chosen);

} // namespace WebFormDialogRules

} // namespace velmora
