#pragma once
// The e-mail correction dialog TformChangeEmail as the controller sees it.

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class ChangeEmailDialogPort {
public:
    virtual ~ChangeEmailDialogPort() = default;
    // The refusal of a typed text (shown in the message box, the dialog staying open with the
    // text), or empty when "OK" may close the dialog.
    using Check = std::function<QString(const QString& typed)>;

    // Shows the dialog with the address filled in; the text as typed after "OK", nothing after
    // "Cancel". The dialog itself refuses "OK" with a blank box, and with a text that check
    // refuses, and then stays open.
    [[nodiscard]] virtual std::optional<QString> AskNewEmail(const QString& current, const Check& check) = 0;
};

} // namespace velmora
