#pragma once
// Correcting the submitter's e-mail of the current form: "Update Email (Form)" (actDBEmail_Form)
// from the form view and "Update Email (List)" (actDBEmail_List) from the list. The new address
// replaces the old one in the submission's Email, in the body's "email" section (what
// GetFieldValue reads; other sections keep their text) and in its replies' RecipientEmail.
// The submission and its replies are written in one StoreCommit; memory and the views change only
// after it. Both commands work on the view that is on screen: the main menu's "Correct e-mail" runs
// actDBEmail_Form also while the list is shown, and then acts as the list's command.

#include <QString>

namespace velmora {

class ChangeEmailDialogPort;
class CommandRegistry;
class FormContentView;
class MessageBoxPort;
class SubmissionListView;
struct OperatorState;
struct ShellState;

class EmailCorrection {
public:
    struct Ports {
        MessageBoxPort& messages;
        SubmissionListView& list;
        FormContentView& form;
        ChangeEmailDialogPort& dialog;
    };

    EmailCorrection(const ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports);
    ~EmailCorrection();
    EmailCorrection(const EmailCorrection&) = delete;
    EmailCorrection& operator=(const EmailCorrection&) = delete;

    // The body with the value of its first "email" section replaced by newEmail; unchanged when
    // that value is empty or the section is missing.
    [[nodiscard]] static QString BodyWithEmail(const QString& body, const QString& newEmail);

    // actDBEmail_Form / actDBEmail_List: the address shown in the form view or under the list,
    // whichever mode is on screen.
    void Correct();

    // The dialog's refusal of a typed address that is not valid ("\"…\" is not a valid e-mail
    // address."); empty for a valid one, a blank one (the dialog's own refusal) and the old
    // address in any letter case (no change).
    [[nodiscard]] static QString RefusalOf(const QString& typed, const QString& oldEmail);

private:
    enum class From { Form, List };

    // The new address after the dialog, or an empty text when nothing is to change.
    [[nodiscard]] QString AskNewEmail(const QString& oldEmail);
    void Apply(const QString& newEmail);
    void Refuse(const QString& text);

    const ShellState& shell_;
    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
