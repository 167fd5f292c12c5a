#pragma once
// The e-mail correction dialog "CORRECT RECEIVER E-MAIL": one box for the receiver's address,
// "Cancel" and "OK". "OK" with a blank box, or with a text the caller's check refuses, is refused
// in the message box and the dialog stays open with the text; the outcome is
// kept in the hidden label lblResult ("ok" or "cancel").

#include "submissions/operator/ChangeEmailDialogPort.h"

#include "shell/widgets/ResultDialog.h"

class QLineEdit;

namespace velmora {

class MessageBoxPort;

class TformChangeEmail : public ResultDialog, public ChangeEmailDialogPort {
    Q_OBJECT
public:
    TformChangeEmail(QWidget* mainWindow, MessageBoxPort& messages);

    [[nodiscard]] std::optional<QString> AskNewEmail(const QString& current, const Check& check) override;
    [[nodiscard]] QLineEdit* EmailBox() const { return email_; }

private:
    void Confirm();

    MessageBoxPort& messages_;
    Check check_; // of the run in progress
    QLineEdit* email_ = nullptr;
};

} // namespace velmora
