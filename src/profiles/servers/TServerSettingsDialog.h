#pragma once
// A server dialog: name, host, port, security, the sign-in (a login and password (masked), or an
// OAuth2 sign-in in the browser with a provider, client ID and optional secret, and for a custom
// provider its addresses and scope) with a line saying where passwords are kept, for SMTP the
// sender e-mail, and "set this server as default". "OK" refuses the first empty field and keeps the
// dialog open; "Cancel", the close picture and Escape close it with "cancel". TformFormIncomSet
// and TformFormOutgoingSet are its two forms.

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
    // Who runs the browser sign-in; the desktop's browser when none is set.
    void SetSignInPort(ServerSignInPort* port) { signInPort_ = port; }
    // Closing the dialog also ends a sign-in still waiting for the browser.
    void done(int result) override;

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
    [[nodiscard]] QComboBox* AuthBox() const { return auth_; }
    [[nodiscard]] QComboBox* ProviderBox() const { return provider_; }
    [[nodiscard]] QLineEdit* ClientIdBox() const { return clientId_; }
    [[nodiscard]] QLineEdit* ClientSecretBox() const { return clientSecret_; }
    [[nodiscard]] QLineEdit* AuthorizeUrlBox() const { return authorizeUrl_; }
    [[nodiscard]] QLineEdit* TokenUrlBox() const { return tokenUrl_; }
    [[nodiscard]] QLineEdit* ScopeBox() const { return scope_; }
    [[nodiscard]] QPushButton* SignInButton() const { return signIn_; }
    [[nodiscard]] QLabel* SignInStatus() const { return signInStatus_; }
    [[nodiscard]] QLabel* RegistrationHint() const { return hint_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QToolButton* CloseButton() const { return close_; }

private:
    QWidget* BuildTitleStrip();
    QWidget* BuildServerGroup();
    QWidget* BuildButtons();
    QWidget* BuildOAuthGroup();
    QLineEdit* AddOAuthBox(QFormLayout* form, const QString& caption, const QString& field);
    // Shows the rows of the chosen sign-in (and of the custom provider).
    void ShowSignInRows();
    void OnProviderChosen();
    void OnSignIn();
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
    QFormLayout* serverForm_ = nullptr;
    QComboBox* auth_ = nullptr;
    QWidget* oauthGroup_ = nullptr;
    QFormLayout* oauthForm_ = nullptr;
    QComboBox* provider_ = nullptr;
    QLineEdit* clientId_ = nullptr;
    QLineEdit* clientSecret_ = nullptr;
    QLineEdit* authorizeUrl_ = nullptr;
    QLineEdit* tokenUrl_ = nullptr;
    QLineEdit* scope_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QLabel* signInStatus_ = nullptr;
    QString refreshToken_; // of the last sign-in, or as stored; never shown
    ServerSignInPort* signInPort_ = nullptr;
    ServerSignInPort* activeSignIn_ = nullptr; // while a sign-in waits for the browser
};

} // namespace velmora
