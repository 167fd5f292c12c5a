#pragma once
// The e-mail correction dialog TformChangeEmail as the controller sees it.

#include <QString>

#include <optional>

namespace velmora {

class ChangeEmailDialogPort {
public:
    virtual ~ChangeEmailDialogPort() = default;
    // Shows the dialog with the address filled in; the text as typed after "OK", nothing after
    // "Cancel". The dialog itself refuses "OK" with a blank box.
    [[nodiscard]] virtual std::optional<QString> AskNewEmail(const QString& current) = 0;
};

} // namespace velmora
