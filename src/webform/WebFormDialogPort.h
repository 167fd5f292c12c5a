#pragma once
// The dialog of "Create submission form" (TformProfileWebForm) as the command sees it.

#include <QString>

#include <optional>

namespace velmora {

// What the dialog shows and what the user leaves in it (texts as typed, untrimmed).
struct WebFormDialogValues {
    QString title;        // txtProWebForm_Title
    QString recipient;    // txtProWebForm_Recipient
    QString returnUrl;    // txtProWebForm_Return
    QString templatePath; // txtProWebForm_Template: changed only by "New template"
    bool operator==(const WebFormDialogValues&) const = default;
};

class WebFormDialogPort {
public:
    virtual ~WebFormDialogPort() = default;
    // Shows the dialog modally with these values; the edited values on "ok", nothing on "cancel".
    // "OK" closes the dialog only once WebFormDialogRules::Accept has passed.
    [[nodiscard]] virtual std::optional<WebFormDialogValues> RunWebFormDialog(const WebFormDialogValues& values) = 0;
};

} // namespace velmora
