#pragma once
// A server dialog: name, host, port, security, login, password (masked) with a line saying where
// passwords are kept, for SMTP the sender e-mail, and "set this server as default". "OK" refuses
// the first empty field and keeps the dialog open; "Cancel", the close picture and Escape close it
// with "cancel". TformFormIncomSet and TformFormOutgoingSet are its two forms.

#include "profiles/servers/ServerDialogPort.h"

#include "shell/widgets/ResultDialog.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class MessageBoxPort;

class TServerSettingsDialog : public ResultDialog, public ServerDialogPort {
    Q_OBJECT
public:
    // mainWindow: the window the dialog opens over.
    TServerSettingsDialog(ServerKind kind, QWidget* mainWindow, MessageBoxPort& messages);

    [[nodiscard]] std::optional<ServerDialogValues> RunServerDialog(const ServerDialogValues& values) override;

    // Fills the controls and sets the focus without showing the dialog (RunServerDialog starts
    // with it).
    void Prepare(const ServerDialogValues& values);
    // What the controls hold now.
    [[nodiscard]] ServerDialogValues Values() const;

    [[nodiscard]] QLabel* TitleLabel() const { return title_; }
    [[nodiscard]] QLineEdit* NameBox() const { return name_; }
    [[nodiscard]] QLineEdit* HostBox() const { return host_; }
    [[nodiscard]] QLineEdit* PortBox() const { return port_; }
    [[nodiscard]] QComboBox* SecurityBox() const { return security_; }
    [[nodiscard]] QLineEdit* LoginBox() const { return login_; }
    [[nodiscard]] QLineEdit* PasswordBox() const { return password_; }
    // The line under the password that says where passwords are kept.
    [[nodiscard]] QLabel* StorageNote() const { return storageNote_; }
    // nullptr for POP3.
    [[nodiscard]] QLineEdit* SenderBox() const { return sender_; }
    [[nodiscard]] QCheckBox* DefaultBox() const { return default_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QToolButton* CloseButton() const { return close_; }

private:
    QWidget* BuildTitleStrip();
    QWidget* BuildServerGroup();
    QWidget* BuildButtons();
    QLineEdit* AddBox(QFormLayout* form, const QString& caption, const QString& field);
    void SetUpTabOrder();
    void OnPortEdited(const QString& text);
    // The user chose a security: a well-known port of the former choice follows it.
    void OnSecurityChosen();
    void SetSecurity(TransportSecurity security);
    void Confirm();

    ServerKind kind_;
    QString prefix_; // "txtPOP3Server_" / "txtSMTPServer_"
    MessageBoxPort& messages_;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QComboBox* security_ = nullptr;
    // The choice before the user's latest one.
    TransportSecurity shownSecurity_ = TransportSecurity::None;
    QLineEdit* login_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* storageNote_ = nullptr;
    QLineEdit* sender_ = nullptr;
    QCheckBox* default_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace velmora
