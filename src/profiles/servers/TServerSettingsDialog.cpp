/*
 * A modal settings dialog for one POP3 or SMTP server; ServerKind picks the captions, object names
 * and the SMTP-only sender box. Prepare fills the controls from ServerDialogValues, and
 * RunServerDialog runs the dialog and returns the edited values on OK. Values reads them back, and
 * Confirm validates them through ServerDialogRules::Accept before accepting. The port and security
 * boxes keep each other in line through ServerDialogRules. The authentication choice swaps the
 * password row for an OAuth2 group, whose browser sign-in stores a refresh token in refreshToken_.
 */
#include "profiles/servers/TServerSettingsDialog.h"

#include "profiles/servers/ServerDialogRules.h"
#include "profiles/servers/ServerSettingsTexts.h"
#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

bool IsPop3(ServerKind kind)
{
    return kind == ServerKind::Pop3;
}

// The accessible name of a control captioned "Port :" is "Port".
QString NameFromCaption(QString caption)
{
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// The sign-in of the desktop: the address opens in the user's browser, and the dialog waits for
// the redirect to the loopback port (at most five minutes), repainting meanwhile.
class DesktopSignIn : public ServerSignInPort {
public:
    OAuthSignInResult SignIn(const OAuthSignInRequest& request) override
    {
        // The last callback hands over the running sign-in, so that CancelSignIn can reach it
        // while SignIn is still waiting.
        return RunOAuthSignIn(request, [](const QUrl& url) { QDesktopServices::openUrl(url); }, std::chrono::minutes(5),
                              [this](OAuthSignIn* running) { running_ = running; });
    }
    void CancelSignIn() override
    {
        // Before the sign-in has started, running_ is null and cancelling does nothing.
        if (running_)
            running_->cancel();
    }

private:
    OAuthSignIn* running_ = nullptr;
};

} // namespace

// The kind picks the object name and caption passed to ResultDialog. prefix_ feeds every box's
// object name, so the host box is "txtPOP3Server_Host" or "txtSMTPServer_Host".
TServerSettingsDialog::TServerSettingsDialog(ServerKind kind, QWidget* mainWindow, MessageBoxPort& messages)
    : ResultDialog(mainWindow, {},
                   IsPop3(kind) ? QStringLiteral("TformFormIncomSet") : QStringLiteral("TformFormOutgoingSet"),
                   IsPop3(kind) ? QStringLiteral("POP3 SETTINGS") : QStringLiteral("SMTP SETTINGS")),
      kind_(kind),
      prefix_(IsPop3(kind) ? QStringLiteral("txtPOP3Server_") : QStringLiteral("txtSMTPServer_")),
      messages_(messages)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(BuildTitleStrip());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 4, 14, 0);
    body->setSpacing(8);
    auto* nameForm = new QFormLayout;
    nameForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The name sits in its own form with wrapped rows, so its long caption stands above the box.
    name_ = AddBox(nameForm, QStringLiteral("Server name (as it appears in the list)  :"), QStringLiteral("Name"));
    body->addLayout(nameForm);
    body->addWidget(BuildServerGroup());
    body->addWidget(BuildOAuthGroup());
    // Where passwords and sign-ins are kept, under both groups: a word-wrapped line inside the
    // server group's form would be squeezed when the sign-in choice hides the password row.
    storageNote_ = new QLabel(this);
    storageNote_->setObjectName(QStringLiteral("lblPasswordStorage"));
    storageNote_->setWordWrap(true);
    body->addWidget(storageNote_);
    default_ = new QCheckBox(QStringLiteral("set this server as default"), this);
    default_->setObjectName(IsPop3(kind) ? QStringLiteral("cbPOP3Server_Active") : QStringLiteral("cbSMTPServer_Active"));
    default_->setAccessibleName(default_->text());
    body->addWidget(default_);
    layout->addLayout(body);
    layout->addWidget(BuildButtons());
    // Comes after BuildButtons, because the tab chain includes the Cancel and OK buttons.
    SetUpTabOrder();
    setMinimumWidth(440);
}

QWidget* TServerSettingsDialog::BuildTitleStrip()
{
    const DialogTitleStrip strip = MakeDialogTitleStrip(*this, QStringLiteral("panTopTitle"), QMargins(12, 6, 6, 6));
    // title_ is set by Prepare and read back by Values, so the title survives a Prepare/Values
    // round trip.
    title_ = strip.caption;
    title_->setObjectName(QStringLiteral("lblTopTitle"));
    close_ = strip.close;
    return strip.strip;
}

QLineEdit* TServerSettingsDialog::AddBox(QFormLayout* form, const QString& caption, const QString& field)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(prefix_ + field);
    box->setAccessibleName(NameFromCaption(caption));
    auto* label = new QLabel(caption, this);
    // The buddy lets the caption's label move focus to the box.
    label->setBuddy(box);
    form->addRow(label, box);
    return box;
}

QWidget* TServerSettingsDialog::BuildServerGroup()
{
    const QString protocol = IsPop3(kind_) ? QStringLiteral("POP3") : QStringLiteral("SMTP");
    auto* group = new QGroupBox(protocol + QStringLiteral(" server settings"), this);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    host_ = AddBox(form, protocol + QStringLiteral(" server host :"), QStringLiteral("Host"));
    port_ = AddBox(form, QStringLiteral("Port :"), QStringLiteral("Port"));
    port_->setMaximumWidth(90);
    security_ = new QComboBox(group);
    security_->setObjectName(IsPop3(kind_) ? QStringLiteral("cmbPOP3Server_Security") : QStringLiteral("cmbSMTPServer_Security"));
    // Each item carries its TransportSecurity as an int. SetSecurity finds items by that data, and
    // Values casts it back.
    security_->addItem(QStringLiteral("None"), QVariant::fromValue(int(TransportSecurity::None)));
    security_->addItem(QStringLiteral("STARTTLS"), QVariant::fromValue(int(TransportSecurity::StartTls)));
    security_->addItem(QStringLiteral("SSL/TLS"), QVariant::fromValue(int(TransportSecurity::Tls)));
    security_->setAccessibleName(QStringLiteral("Security"));
    security_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    security_->setMinimumWidth(140);
    auto* securityLabel = new QLabel(QStringLiteral("Security :"), group);
    securityLabel->setBuddy(security_);
    form->addRow(securityLabel, security_);
    // textEdited and activated fire only on user actions, not on setText or setCurrentIndex. So
    // Prepare and the rules' own changes do not trigger these handlers again.
    connect(port_, &QLineEdit::textEdited, this, &TServerSettingsDialog::OnPortEdited);
    connect(security_, &QComboBox::activated, this, &TServerSettingsDialog::OnSecurityChosen);
    auth_ = new QComboBox(group);
    auth_->setObjectName(IsPop3(kind_) ? QStringLiteral("cmbPOP3Server_Auth") : QStringLiteral("cmbSMTPServer_Auth"));
    // The item data says whether OAuth2 is used; ShowSignInRows and Values read it with toBool.
    auth_->addItem(QStringLiteral("Password"), false);
    auth_->addItem(QStringLiteral("OAuth2 sign-in"), true);
    auth_->setAccessibleName(QStringLiteral("Authentication"));
    auth_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auth_->setMinimumWidth(140);
    auto* authLabel = new QLabel(QStringLiteral("Authentication :"), group);
    authLabel->setBuddy(auth_);
    form->addRow(authLabel, auth_);
    connect(auth_, &QComboBox::activated, this, &TServerSettingsDialog::ShowSignInRows);
    // Kept so that ShowSignInRows can hide the password row of this form.
    serverForm_ = form;
    login_ = AddBox(form, QStringLiteral("Login :"), QStringLiteral("Login"));
    password_ = AddBox(form, QStringLiteral("Password :"), QStringLiteral("Password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // For POP3, sender_ is never created, and Prepare, Values and SetUpTabOrder test it before
    // use.
    if (!IsPop3(kind_)) {
        // This form does not wrap its rows. Its long sender caption goes into a nested wrapping
        // form, so that caption stands above its box.
        form->setRowWrapPolicy(QFormLayout::DontWrapRows);
        auto* senderForm = new QFormLayout;
        senderForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
        sender_ = AddBox(senderForm, QStringLiteral("Sender's e-mail that is allowed by the SMTP server (optional):"),
                         QStringLiteral("SendEmail"));
        form->addRow(senderForm);
    }
    return group;
}

// Like AddBox, but the box and label belong to oauthGroup_, which BuildOAuthGroup sets before the
// first call.
QLineEdit* TServerSettingsDialog::AddOAuthBox(QFormLayout* form, const QString& caption, const QString& field)
{
    auto* box = new QLineEdit(oauthGroup_);
    box->setObjectName(prefix_ + field);
    box->setAccessibleName(NameFromCaption(caption));
    auto* label = new QLabel(caption, oauthGroup_);
    label->setBuddy(box);
    form->addRow(label, box);
    return box;
}

QWidget* TServerSettingsDialog::BuildOAuthGroup()
{
    auto* group = new QGroupBox(QStringLiteral("OAuth2 sign-in"), this);
    oauthGroup_ = group;
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    oauthForm_ = form;
    provider_ = new QComboBox(group);
    provider_->setObjectName(prefix_ + QStringLiteral("Provider"));
    // Each item's data is the OAuthProvider as an int; ShowSignInRows, OnProviderChosen and Values
    // cast it back.
    for (const OAuthProviderPreset& preset : OAuthProviderPresets())
        provider_->addItem(preset.caption, int(preset.provider));
    provider_->setAccessibleName(QStringLiteral("Provider"));
    auto* providerLabel = new QLabel(QStringLiteral("Provider :"), group);
    providerLabel->setBuddy(provider_);
    form->addRow(providerLabel, provider_);
    connect(provider_, &QComboBox::activated, this, &TServerSettingsDialog::OnProviderChosen);
    // Its text comes from the chosen preset's registration hint, set in ShowSignInRows.
    hint_ = new QLabel(group);
    hint_->setObjectName(prefix_ + QStringLiteral("RegistrationHint"));
    hint_->setWordWrap(true);
    form->addRow(hint_);
    clientId_ = AddOAuthBox(form, QStringLiteral("Client ID :"), QStringLiteral("ClientId"));
    clientSecret_ = AddOAuthBox(form, QStringLiteral("Client secret (optional) :"), QStringLiteral("ClientSecret"));
    clientSecret_->setEchoMode(QLineEdit::Password);
    authorizeUrl_ = AddOAuthBox(form, QStringLiteral("Authorization address :"), QStringLiteral("AuthorizeUrl"));
    tokenUrl_ = AddOAuthBox(form, QStringLiteral("Token address :"), QStringLiteral("TokenUrl"));
    scope_ = AddOAuthBox(form, QStringLiteral("Scope :"), QStringLiteral("Scope"));
    signIn_ = new QPushButton(QStringLiteral("Sign in in the browser"), group);
    signIn_->setObjectName(prefix_ + QStringLiteral("SignIn"));
    // Without auto-default, the button does not become the default button when focused, so Enter
    // goes to the dialog's default button instead.
    signIn_->setAutoDefault(false);
    signInStatus_ = new QLabel(group);
    signInStatus_->setObjectName(prefix_ + QStringLiteral("SignInStatus"));
    auto* row = new QHBoxLayout;
    row->addWidget(signIn_);
    row->addWidget(signInStatus_, 1);
    form->addRow(row);
    connect(signIn_, &QPushButton::clicked, this, &TServerSettingsDialog::OnSignIn);
    return group;
}

// Recomputes every visibility from the current choices. It is called after Prepare, after an
// authentication or provider choice, and after a sign-in.
void TServerSettingsDialog::ShowSignInRows()
{
    const bool oauth = auth_->currentData().toBool();
    serverForm_->setRowVisible(password_, !oauth);
    oauthGroup_->setVisible(oauth);
    const auto provider = static_cast<OAuthProvider>(provider_->currentData().toInt());
    const bool custom = provider == OAuthProvider::Custom;
    // The address and scope rows are shown only for the Custom provider.
    for (QLineEdit* box : {authorizeUrl_, tokenUrl_, scope_})
        oauthForm_->setRowVisible(box, custom);
    hint_->setText(OAuthPresetFor(provider).registrationHint);
    // The status shows "Signed in." whenever a refresh token is held, whether it came from Prepare
    // or from a sign-in.
    signInStatus_->setText(refreshToken_.isEmpty() ? ServerSettingsText::NotSignedInStatus : ServerSettingsText::SignedInStatus);
    // Word-wrapped lines need a height that depends on the width, which adjustSize() alone
    // underestimates once rows were hidden: the dialog then squeezes the rows below them.
    layout()->activate();
    adjustSize();
    // For example, if the layout needs 520 pixels at the current width but the dialog is 480 high,
    // it grows to 520; it never shrinks here.
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height())
        resize(width(), needed);
}

void TServerSettingsDialog::OnProviderChosen()
{
    // Starts from the values on screen, so the preset changes only what ApplyProviderPreset sets.
    // Host, port and security are written back.
    ServerDialogValues values = Values();
    ServerDialogRules::ApplyProviderPreset(kind_, values, static_cast<OAuthProvider>(provider_->currentData().toInt()));
    host_->setText(values.host);
    port_->setText(values.port);
    // Going through SetSecurity also updates shownSecurity_, so a later security choice starts
    // from the preset's value.
    SetSecurity(values.security);
    refreshToken_.clear(); // a sign-in belongs to its provider
    ShowSignInRows();
}

void TServerSettingsDialog::OnSignIn()
{
    // A second press while the browser is open ends the wait.
    if (activeSignIn_)
        return activeSignIn_->CancelSignIn();
    // The request is built from the values on screen, so unsaved edits to the client ID or the
    // addresses are used.
    ServerDialogValues values = Values();
    const OAuthSignInRequest request = ServerDialogRules::SignInRequestFor(kind_, values);
    if (const QString refusal = OAuthSignInRefusal(request); !refusal.isEmpty()) {
        (void)messages_.GetAnswer(ServerSettingsText::For(kind_).dialogCheckKind, ServerSettingsText::Restricted, refusal);
        return;
    }
    // The desktop sign-in lives only for this call and is used unless signInPort_ is set.
    DesktopSignIn desktop;
    ServerSignInPort& port = signInPort_ ? *signInPort_ : desktop;
    // Set before the wait starts, so that a second press or done() during the wait can cancel it.
    activeSignIn_ = &port;
    signIn_->setText(QStringLiteral("Cancel the sign-in"));
    signInStatus_->setText(QStringLiteral("Waiting for the sign-in in the browser..."));
    const OAuthSignInResult result = port.SignIn(request);
    // Cleared once SignIn returns, so the next press starts a new sign-in.
    activeSignIn_ = nullptr;
    signIn_->setText(QStringLiteral("Sign in in the browser"));
    if (!isVisible()) // the dialog was closed meanwhile: nothing is kept
        return;
    // On success only the refresh token is kept from values. On failure the result's error is
    // shown with the dialog's refusal kind.
    if (ServerDialogRules::TakeSignIn(kind_, values, result))
        refreshToken_ = values.refreshToken;
    else
        (void)messages_.GetAnswer(ServerSettingsText::For(kind_).dialogCheckKind, ServerSettingsText::Restricted, result.error);
    ShowSignInRows();
}

// Closing the dialog in any way ends a pending browser wait. OnSignIn then finds the dialog hidden
// and keeps nothing.
void TServerSettingsDialog::done(int result)
{
    if (activeSignIn_)
        activeSignIn_->CancelSignIn();
    ResultDialog::done(result);
}

QWidget* TServerSettingsDialog::BuildButtons()
{
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(14, 4, 14, 0));
    cancel_ = bar.cancel;
    ok_ = bar.ok;
    // OK goes through Confirm, not straight to accept, so the checks run first.
    connect(ok_, &QPushButton::clicked, this, &TServerSettingsDialog::Confirm);
    return bar.bar;
}

void TServerSettingsDialog::SetUpTabOrder()
{
    // All OAuth controls are in the chain even when hidden; Qt skips hidden widgets when tabbing.
    QList<QWidget*> order{name_, host_, port_, security_, auth_, login_, password_, provider_, clientId_,
                          clientSecret_, authorizeUrl_, tokenUrl_, scope_, signIn_};
    if (sender_)
        order.append(sender_);
    order.append({default_, cancel_, ok_});
    // Each widget is linked to the one before it. The POP3 chain has 17 widgets and 16 links; the
    // SMTP chain has 18 widgets and 17 links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TServerSettingsDialog::SetSecurity(TransportSecurity security)
{
    security_->setCurrentIndex(security_->findData(QVariant::fromValue(int(security))));
    // shownSecurity_ records the security on screen, which OnSecurityChosen treats as the previous
    // choice.
    shownSecurity_ = security;
}

void TServerSettingsDialog::OnSecurityChosen()
{
    const TransportSecurity chosen = Values().security;
    // The rules get the typed port and both the old and new security, so the port can follow the
    // change. The new choice then becomes shownSecurity_.
    port_->setText(ServerDialogRules::PortAfterSecurityChoice(kind_, port_->text(), shownSecurity_, chosen));
    shownSecurity_ = chosen;
}

void TServerSettingsDialog::OnPortEdited(const QString& text)
{
    // Uses SetSecurity, whose setCurrentIndex does not emit activated, so OnSecurityChosen does
    // not also rewrite the port.
    SetSecurity(ServerDialogRules::ProposedSecurity(kind_, text, Values().security));
}

void TServerSettingsDialog::Prepare(const ServerDialogValues& values)
{
    title_->setText(values.title);
    setWindowTitle(values.title); // what assistive tools and the task switcher name it: the strip's text
    name_->setText(values.name);
    host_->setText(values.host);
    port_->setText(values.port);
    login_->setText(values.login);
    password_->setText(values.password);
    storageNote_->setText(values.storageNote);
    if (sender_)
        sender_->setText(values.senderEmail);
    default_->setChecked(values.isDefault);
    SetSecurity(values.security);
    // Index 1 is the OAuth2 item and index 0 the password item, in the order they were added.
    auth_->setCurrentIndex(values.useOAuth ? 1 : 0);
    provider_->setCurrentIndex(provider_->findData(int(values.provider)));
    clientId_->setText(values.clientId);
    clientSecret_->setText(values.clientSecret);
    authorizeUrl_->setText(values.authorizeUrl);
    tokenUrl_->setText(values.tokenUrl);
    scope_->setText(values.scope);
    // Must be set before ShowSignInRows, which derives the status text from it.
    refreshToken_ = values.refreshToken;
    ShowSignInRows();
    ResetResult();
    // Focuses the name and selects it all, so typing replaces the shown name.
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
}

ServerDialogValues TServerSettingsDialog::Values() const
{
    ServerDialogValues values;
    values.title = title_->text();
    values.name = name_->text();
    values.host = host_->text();
    values.port = port_->text();
    values.login = login_->text();
    values.password = password_->text();
    // An empty string for POP3, which has no sender box.
    values.senderEmail = sender_ ? sender_->text() : QString();
    values.storageNote = storageNote_->text();
    values.isDefault = default_->isChecked();
    values.security = static_cast<TransportSecurity>(security_->currentData().toInt());
    values.useOAuth = auth_->currentData().toBool();
    values.provider = static_cast<OAuthProvider>(provider_->currentData().toInt());
    values.clientId = clientId_->text();
    values.clientSecret = clientSecret_->text();
    values.authorizeUrl = authorizeUrl_->text();
    values.tokenUrl = tokenUrl_->text();
    values.scope = scope_->text();
    // The token comes from the member, not from a control, because nothing on screen shows it.
    values.refreshToken = refreshToken_;
    return values;
}

std::optional<ServerDialogValues> TServerSettingsDialog::RunServerDialog(const ServerDialogValues& values)
{
    Prepare(values);
    std::optional<ServerDialogValues> outcome;
    // The values are read before the secrets below are cleared; a cancelled dialog returns an
    // empty optional.
    if (ExecForOk())
        outcome = Values();
    // The password and the sign-in's secrets do not stay in the dialog between uses.
    password_->clear();
    clientSecret_->clear();
    refreshToken_.clear();
    return outcome;
}

void TServerSettingsDialog::Confirm()
{
    const ServerDialogValues values = Values();
    // Accept reports its refusal through messages_ itself; here only the focus is moved.
    if (!ServerDialogRules::Accept(kind_, values, messages_)) {
        // The boxes follow the order of the dialog's checks: name, host, port, login, then client
        // ID for OAuth2 or the password otherwise. Text made only of spaces counts as empty. If
        // the refusal had another cause, the focus does not move.
        for (QLineEdit* box : {name_, host_, port_, login_, values.useOAuth ? clientId_ : password_}) {
            if (box->text().trimmed().isEmpty()) {
                box->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return;
    }
    accept();
}

} // namespace velmora
