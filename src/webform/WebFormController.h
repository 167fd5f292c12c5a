#pragma once
// "Create submission form" (actProfileSet07) of a profile editing session: asks for the form's
// title, recipient, return address and template, writes webform.htm into the program folder and
// shows it on the web form page.

#include <QString>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ShellController;
class WebFormDialogPort;
class WebFormPageView;
struct ProfileSessionState;
struct ShellState;
struct WebFormDialogValues;

class WebFormController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        WebFormDialogPort& dialog;
        WebFormPageView& page;
    };

    // Gives actProfileSet07 its handler; the destructor takes it away again.
    WebFormController(ShellState& state, const ProfileSessionState& session, CommandRegistry& commands, Ports ports);
    ~WebFormController();
    WebFormController(const WebFormController&) = delete;
    WebFormController& operator=(const WebFormController&) = delete;

    // The default template and the generated page, both in the program folder.
    [[nodiscard]] static QString DefaultTemplatePath();
    [[nodiscard]] static QString ResultPath();

    // The setting DefaultReturnUrl of the application, or its default when unset.
    [[nodiscard]] QString DefaultReturnUrl() const;

    // The command. Platform errors (webform.htm cannot be written) are thrown as StoreWriteError.
    void CreateSubmissionForm();

private:
    [[nodiscard]] WebFormDialogValues InitialValues() const;

    ShellState& state_;
    const ProfileSessionState& session_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
