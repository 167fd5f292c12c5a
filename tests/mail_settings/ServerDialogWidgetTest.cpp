// The POP3 and SMTP server dialogs as the user meets them: captions, initial focus, masked
// password, tab order, the security choice with its port proposal, and OK / Cancel.
#include "profiles/servers/TformFormIncomSet.h"
#include "profiles/servers/TformFormOutgoingSet.h"
#include "profiles/servers/ServerDialogRules.h"
#include "shell/ShellTestDoubles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Expectations for one dialog kind; the text fields' object names are prefix plus field, as Box
// builds them.
struct DialogCase {
    const char* label;
    ServerKind kind;
    const char* prefix;      // of the text fields' names
    const char* addTitle;
    const char* group;
    // The order is that of findChildren, and only visible labels that have a buddy are counted, so
    // the title and note labels are left out.
    QStringList captions;    // every label, in order
    // This kind's implicit TLS port, whose typing makes the dialog propose SSL/TLS.
    const char* tlsPort;
    const char* otherPort;   // the other kind's implicit-TLS port: no proposal
};

// Builds the incoming or outgoing dialog for the parameter, without a parent, held through their
// shared base TServerSettingsDialog.
class ServerDialogTest : public ::testing::TestWithParam<DialogCase> {
protected:
    ServerDialogTest()
    {
        // The messages member is declared before dialog, so it is built first and destroyed after
        // the dialog that reports to it.
        if (GetParam().kind == ServerKind::Pop3)
            dialog = std::make_unique<TformFormIncomSet>(nullptr, messages);
        else
            dialog = std::make_unique<TformFormOutgoingSet>(nullptr, messages);
    }
    [[nodiscard]] QLineEdit* Box(const char* field) const
    {
        // Returns nullptr when no such box exists; CaptionsTitleAndNames asserts the five common
        // ones are present.
        return dialog->findChild<QLineEdit*>(QString::fromLatin1(GetParam().prefix) + QString::fromLatin1(field));
    }
    // Values of a new server as the commands offer them.
    [[nodiscard]] ServerDialogValues NewServer() const
    {
        ServerDialogValues v;
        v.title = QString::fromLatin1(GetParam().addTitle);
        // Only the title and the plain port of the kind (110 or 25) are set; every other field
        // starts empty.
        v.port = GetParam().kind == ServerKind::Pop3 ? QStringLiteral("110") : QStringLiteral("25");
        return v;
    }
    void Open(const ServerDialogValues& values)
    {
        // Prepare comes before show so that the fields already hold the values when shown; calling
        // Open again re-prepares the same dialog, as several tests do to reopen it.
        dialog->Prepare(values);
        dialog->show();
    }

    ScriptedMessages messages;
    std::unique_ptr<TServerSettingsDialog> dialog;
};

TEST_P(ServerDialogTest, CaptionsTitleAndNames)
{
    Open(NewServer());
    QStringList captions;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        // The buddy and visibility filter also leaves out the OAuth2 rows, which are hidden while
        // password sign-in is chosen.
        if (label->buddy() && label->isVisible())
            captions.append(label->text());
    }
    EXPECT_EQ(captions, GetParam().captions);
    EXPECT_EQ(dialog->TitleLabel()->text(), QString::fromLatin1(GetParam().addTitle));
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("panTopTitle"))->isVisible(), true);
    EXPECT_EQ(dialog->findChild<QGroupBox*>()->title(), QString::fromLatin1(GetParam().group));
    EXPECT_EQ(dialog->DefaultBox()->text(), QStringLiteral("set this server as default"));
    EXPECT_EQ(dialog->OkButton()->objectName(), QStringLiteral("btControl_OK"));
    EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->CloseButton()->objectName(), QStringLiteral("imgCloseForm"));
    for (const char* field : {"Name", "Host", "Port", "Login", "Password"})
        ASSERT_NE(Box(field), nullptr) << field;
    // The sender box exists only in the SMTP dialog.
    EXPECT_EQ(Box("SendEmail") != nullptr, GetParam().kind == ServerKind::Smtp);
    // Accessible names follow the visible captions.
    EXPECT_EQ(Box("Port")->accessibleName(), QStringLiteral("Port"));
    EXPECT_EQ(Box("Name")->accessibleName(), QStringLiteral("Server name (as it appears in the list)"));
}

TEST_P(ServerDialogTest, OpensWithFocusInNameAndPasswordMasked)
{
    ServerDialogValues values = NewServer();
    values.name = QStringLiteral("Office");
    values.password = QStringLiteral("secret");
    values.storageNote = QStringLiteral("Passwords are kept in the login keyring.");
    Open(values);
    EXPECT_EQ(dialog->focusWidget(), Box("Name"));
    EXPECT_EQ(Box("Password")->echoMode(), QLineEdit::Password);
    // One mask character per character of "secret", so six asterisks.
    EXPECT_EQ(Box("Password")->displayText(), QStringLiteral("******"));
    EXPECT_EQ(Box("Port")->text(), NewServer().port);
    // One line under the password says where it is kept; it never shows the password.
    const QLabel* note = dialog->findChild<QLabel*>(QStringLiteral("lblPasswordStorage"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), values.storageNote);
    EXPECT_TRUE(note->isVisible());
    // Compared in dialog coordinates, so the note must sit below the password box whatever their
    // parents are.
    EXPECT_GT(note->mapTo(dialog.get(), QPoint()).y(), Box("Password")->mapTo(dialog.get(), QPoint()).y());
    EXPECT_EQ(dialog->Values().storageNote, values.storageNote);
    values.storageNote = QStringLiteral("No login keyring answered: passwords are sealed with the key in /k.");
    // Reopening with another note must replace the text, not keep the first one.
    Open(values);
    EXPECT_EQ(note->text(), values.storageNote) << "each opening says it anew";
}

TEST_P(ServerDialogTest, TabOrderFollowsTheFields)
{
    Open(NewServer());
    QStringList order;
    QWidget* w = Box("Name");
    // Walks the focus chain from Name; the limit of 14 steps ends the loop if the chain never
    // comes back to Name.
    for (int i = 0; i < 14 && (order.isEmpty() || w != Box("Name")); ++i, w = w->nextInFocusChain()) {
        // Skips widgets that take no Tab focus or are hidden within the dialog, as Tab itself
        // would.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(dialog.get()))
            w = w->nextInFocusChain();
        // Coming back to Name closes the cycle; the check on order keeps the very first Name.
        if (w == Box("Name") && !order.isEmpty())
            break;
        order.append(w->objectName());
    }
    const QString p = QString::fromLatin1(GetParam().prefix);
    const QString cb = GetParam().kind == ServerKind::Pop3 ? QStringLiteral("POP3") : QStringLiteral("SMTP");
    // Expected order: name, host, port, the security and authentication combo boxes, login,
    // password, the SMTP sender, then the default box, Cancel and OK.
    QStringList expected{p + "Name", p + "Host", p + "Port", "cmb" + cb + "Server_Security", "cmb" + cb + "Server_Auth",
                         p + "Login", p + "Password"};
    if (GetParam().kind == ServerKind::Smtp)
        expected.append(p + "SendEmail");
    expected.append({"cb" + cb + "Server_Active", "btControl_Cancel", "btControl_OK"});
    EXPECT_EQ(order, expected);
}

TEST_P(ServerDialogTest, SecurityChoiceAndPortProposal)
{
    Open(NewServer());
    QComboBox* security = dialog->SecurityBox();
    QStringList items;
    for (int i = 0; i < security->count(); ++i)
        items.append(security->itemText(i));
    // Item indexes 0 to 2 are None, STARTTLS and SSL/TLS; a new server starts on STARTTLS.
    EXPECT_EQ(items, (QStringList{QStringLiteral("None"), QStringLiteral("STARTTLS"), QStringLiteral("SSL/TLS")}));
    EXPECT_EQ(security->currentText(), QStringLiteral("STARTTLS"));

    QLineEdit* port = Box("Port");
    port->selectAll();
    // The other kind's TLS port does not change the choice, so the proposal depends on the kind.
    QTest::keyClicks(port, QString::fromLatin1(GetParam().otherPort));
    EXPECT_EQ(security->currentText(), QStringLiteral("STARTTLS"));
    port->selectAll();
    QTest::keyClicks(port, QString::fromLatin1(GetParam().tlsPort));
    EXPECT_EQ(security->currentText(), QStringLiteral("SSL/TLS"));
    // The proposed choice is what Values reports, not only what is shown.
    EXPECT_EQ(dialog->Values().security, TransportSecurity::Tls);

    // A stored choice is shown as stored, whatever the port.
    ServerDialogValues stored = NewServer();
    // A stored None with the TLS port stays None: Prepare shows the stored choice, and proposals
    // follow only typing.
    stored.port = QString::fromLatin1(GetParam().tlsPort);
    stored.security = TransportSecurity::None;
    Open(stored);
    EXPECT_EQ(security->currentText(), QStringLiteral("None"));
}

// The user's choice of security carries a well-known port along; a port the user typed stays.
TEST_P(ServerDialogTest, ChoosingASecurityMovesItsWellKnownPort)
{
    // The plain port that NewServer gives, which the choice of None must bring back.
    const QString plainPort = GetParam().kind == ServerKind::Pop3 ? QStringLiteral("110") : QStringLiteral("25");
    Open(NewServer());
    QComboBox* security = dialog->SecurityBox();
    QLineEdit* port = Box("Port");
    security->setFocus();
    // Down moves from index 1 to index 2; the port then follows PortAfterSecurityChoice from the
    // well-known plain port to tlsPort.
    QTest::keyClick(security, Qt::Key_Down); // STARTTLS -> SSL/TLS
    ASSERT_EQ(security->currentText(), QStringLiteral("SSL/TLS"));
    EXPECT_EQ(port->text(), QString::fromLatin1(GetParam().tlsPort));
    QTest::keyClick(security, Qt::Key_Home); // -> None
    ASSERT_EQ(security->currentText(), QStringLiteral("None"));
    EXPECT_EQ(port->text(), plainPort);

    port->selectAll();
    // 2110 is not a well-known port of either kind, so the following choice must leave it.
    QTest::keyClicks(port, QStringLiteral("2110"));
    security->setFocus();
    QTest::keyClick(security, Qt::Key_End); // -> SSL/TLS
    ASSERT_EQ(security->currentText(), QStringLiteral("SSL/TLS"));
    EXPECT_EQ(port->text(), QStringLiteral("2110"));
}

// The dialog has no window manager title bar: its own strip is the title, and it moves the dialog.
TEST_P(ServerDialogTest, OwnTitleStripIsTheOnlyTitle)
{
    Open(NewServer());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* strip = dialog->findChild<QWidget*>(QStringLiteral("panTopTitle"));
    ASSERT_NE(strip, nullptr);
    // The strip's top lies one pixel down, under the dialog's outline.
    EXPECT_EQ(strip->mapTo(dialog.get(), QPoint(0, 0)).y(), 1) << "the strip is the top of the dialog, under its outline";
    EXPECT_EQ(dialog->findChildren<QToolButton*>(QStringLiteral("imgCloseForm")).size(), 1);
    // Named as its strip reads.
    EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(GetParam().addTitle));
}

TEST_P(ServerDialogTest, OkRefusesEmptyFieldAndStaysOpen)
{
    Open(NewServer());
    // Only Name is typed, so Host is the first empty field.
    QTest::keyClicks(Box("Name"), QStringLiteral("Office"));
    dialog->OkButton()->click();
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("You have not entered the server host."));
    EXPECT_EQ(messages.calls[0].kind, GetParam().kind == ServerKind::Pop3 ? QStringLiteral("mistake") : QStringLiteral("warning"));
    EXPECT_TRUE(dialog->isVisible());
    // A refused OK leaves the result at "cancel" and moves focus to the field that was named.
    EXPECT_EQ(dialog->Result(), QStringLiteral("cancel"));
    EXPECT_EQ(dialog->focusWidget(), Box("Host"));
}

TEST_P(ServerDialogTest, OkWithAllFilledGivesTheValues)
{
    Open(NewServer());
    // Port is not typed because NewServer already filled it.
    QTest::keyClicks(Box("Name"), QStringLiteral("Office"));
    QTest::keyClicks(Box("Host"), QStringLiteral("mail.example.org"));
    QTest::keyClicks(Box("Login"), QStringLiteral("me"));
    QTest::keyClicks(Box("Password"), QStringLiteral("pw"));
    dialog->DefaultBox()->click();
    dialog->OkButton()->click();
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Result(), QStringLiteral("ok"));
    const ServerDialogValues v = dialog->Values();
    EXPECT_EQ(v.name, QStringLiteral("Office"));
    EXPECT_EQ(v.password, QStringLiteral("pw"));
    EXPECT_TRUE(v.isDefault);
    // No security was chosen, so the STARTTLS default is returned.
    EXPECT_EQ(v.security, TransportSecurity::StartTls);
}

TEST_P(ServerDialogTest, CancelCloseAndEscapeGiveCancel)
{
    // Each way is tried on the same dialog, reopened with all fields filled so that an OK would
    // pass; the cancel result cannot come from a refusal.
    const std::function<void()> ways[] = {
        [this] { dialog->CancelButton()->click(); },
        [this] { dialog->CloseButton()->click(); },
        [this] { QTest::keyClick(dialog.get(), Qt::Key_Escape); },
    };
    for (const auto& close : ways) {
        ServerDialogValues filled = NewServer();
        filled.name = filled.host = filled.login = filled.password = QStringLiteral("x");
        Open(filled);
        close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->Result(), QStringLiteral("cancel"));
    }
    // No way of closing raises a message.
    EXPECT_TRUE(messages.calls.isEmpty());
}

// A sign-in that answers at once, as the browser and the provider would.
class AnsweringSignIn : public ServerSignInPort {
public:
    // Records each request and returns the prepared answer at once.
    OAuthSignInResult SignIn(const OAuthSignInRequest& request) override
    {
        requests.append(request);
        return answer;
    }
    OAuthSignInResult answer;
    QList<OAuthSignInRequest> requests;
};

TEST_P(ServerDialogTest, OAuthChoiceShowsTheSignInInsteadOfThePassword)
{
    Open(NewServer());
    EXPECT_FALSE(dialog->ProviderBox()->isVisible());
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the test
    // emits it to reach the dialog's handler; index 1 is OAuth2.
    dialog->AuthBox()->setCurrentIndex(1);
    emit dialog->AuthBox()->activated(1);
    EXPECT_FALSE(Box("Password")->isVisible());
    EXPECT_TRUE(dialog->ProviderBox()->isVisible());
    EXPECT_TRUE(dialog->ClientIdBox()->isVisible());
    EXPECT_EQ(dialog->ClientSecretBox()->echoMode(), QLineEdit::Password);
    // With a preset provider, the address boxes stay hidden.
    EXPECT_FALSE(dialog->TokenUrlBox()->isVisible()) << "the presets know their addresses";
    EXPECT_EQ(dialog->SignInStatus()->text(), QStringLiteral("Not signed in."));
    EXPECT_FALSE(dialog->RegistrationHint()->text().isEmpty());

    // Choosing a provider fills in its server.
    const bool pop3 = GetParam().kind == ServerKind::Pop3;
    // Index 1 is Google; its preset fills host, port and SSL/TLS by kind.
    dialog->ProviderBox()->setCurrentIndex(1); // Google
    emit dialog->ProviderBox()->activated(1);
    EXPECT_EQ(Box("Host")->text(), pop3 ? QStringLiteral("pop.gmail.com") : QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(Box("Port")->text(), pop3 ? QStringLiteral("995") : QStringLiteral("465"));
    EXPECT_EQ(dialog->Values().security, TransportSecurity::Tls);
    // Index 2 is the custom provider, whose address and scope boxes are then shown.
    dialog->ProviderBox()->setCurrentIndex(2); // custom: its addresses are asked for
    emit dialog->ProviderBox()->activated(2);
    EXPECT_TRUE(dialog->TokenUrlBox()->isVisible());
    EXPECT_TRUE(dialog->AuthorizeUrlBox()->isVisible());
    EXPECT_TRUE(dialog->ScopeBox()->isVisible());
}

// Whichever sign-in is shown, every visible box and every word-wrapped line gets the height it
// needs: hiding the password row once left the rows below it squeezed.
TEST_P(ServerDialogTest, EveryRowGetsItsHeightWithEitherSignIn)
{
    ServerDialogValues values = NewServer();
    // The note is long enough to wrap onto several lines.
    values.storageNote = QStringLiteral("No login keyring answered: passwords are sealed with the key in "
                                        "/home/someone/.config/Velmora/password.key.");
    // The order true, false, true checks the layout after switching in both directions.
    for (const bool oauth : {true, false, true}) {
        SCOPED_TRACE(oauth ? "OAuth2" : "password");
        values.useOAuth = oauth;
        Open(values);
        // Lets the pending layout requests run before the sizes are read.
        QCoreApplication::processEvents();
        for (const QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
            if (box->isVisible())
                EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->objectName().toStdString();
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->wordWrap() && !label->text().isEmpty())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        // Hidden so that the next Open shows the dialog again.
        dialog->hide();
    }
}

TEST_P(ServerDialogTest, SignInButtonRunsTheSignInAndOkNeedsIt)
{
    AnsweringSignIn signIn;
    dialog->SetSignInPort(&signIn);
    ServerDialogValues values = NewServer();
    values.name = QStringLiteral("Office");
    values.host = QStringLiteral("mail.example.org");
    values.login = QStringLiteral("me@example.org");
    values.useOAuth = true;
    values.provider = OAuthProvider::Microsoft;
    Open(values);
    // Login and host are set, so the client ID is the first thing missing.
    dialog->OkButton()->click();
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("You have not entered the client ID of the application registration."));
    dialog->ClientIdBox()->setText(QStringLiteral("client-42"));
    // With a client ID, the missing sign-in is what blocks OK.
    dialog->OkButton()->click();
    ASSERT_EQ(messages.calls.size(), 2);
    EXPECT_EQ(messages.calls[1].text, QStringLiteral("You have not signed in yet. Press \"Sign in in the browser\" first."));

    // A refused sign-in says why and leaves the entry unsigned.
    signIn.answer.error = QStringLiteral("The provider refused the sign-in: access_denied");
    dialog->SignInButton()->click();
    ASSERT_EQ(messages.calls.size(), 3);
    EXPECT_EQ(messages.calls[2].text, signIn.answer.error);
    EXPECT_TRUE(dialog->Values().refreshToken.isEmpty());

    signIn.answer = {QStringLiteral("rt-1"), QStringLiteral("at-1"), std::chrono::seconds(3600), {}};
    dialog->SignInButton()->click();
    // Two requests: the refused one and this one.
    ASSERT_EQ(signIn.requests.size(), 2);
    const OAuthProviderPreset& ms = OAuthPresetFor(OAuthProvider::Microsoft);
    EXPECT_EQ(signIn.requests[1].authorizeUrl, ms.authorizeUrl);
    EXPECT_EQ(signIn.requests[1].clientId, QStringLiteral("client-42"));
    // The scope comes from the preset for the dialog's kind.
    EXPECT_EQ(signIn.requests[1].scope, GetParam().kind == ServerKind::Pop3 ? ms.pop3Scope : ms.smtpScope);
    EXPECT_EQ(dialog->SignInStatus()->text(), QStringLiteral("Signed in."));
    EXPECT_EQ(dialog->Values().refreshToken, QStringLiteral("rt-1"));
    // After sign-in, the rules find nothing missing in the dialog's values.
    EXPECT_TRUE(ServerDialogRules::FirstMissingField(GetParam().kind, dialog->Values()).isEmpty());
    // The token is never shown in a field of the dialog.
    for (const QLineEdit* box : dialog->findChildren<QLineEdit*>())
        EXPECT_FALSE(box->text().contains(QStringLiteral("rt-1"))) << box->objectName().toStdString();
}

// A sign-in that waits for the browser until it is cancelled; it may still answer with tokens
// (as a redirect that arrives just then would).
class WaitingSignIn : public ServerSignInPort {
public:
    // Runs a nested event loop until CancelSignIn quits it; whileWaiting is queued with a zero
    // timer, so it runs inside that loop, as a user action would while the browser is open.
    OAuthSignInResult SignIn(const OAuthSignInRequest&) override
    {
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(0, &loop, whileWaiting);
        loop.exec();
        // The pointer is reset, so a later CancelSignIn only counts and quits nothing.
        loop_ = nullptr;
        if (answerAnyway)
            return {QStringLiteral("rt-late"), QStringLiteral("at-late"), std::chrono::seconds(3600), {}};
        return {{}, {}, {}, QStringLiteral("The sign-in was cancelled.")};
    }
    void CancelSignIn() override
    {
        ++cancels;
        // Only quits while a SignIn is waiting.
        if (loop_)
            loop_->quit();
    }
    std::function<void()> whileWaiting;
    bool answerAnyway = false;
    int cancels = 0;

private:
    QEventLoop* loop_ = nullptr;
};

TEST_P(ServerDialogTest, ASignInWaitingForTheBrowserEndsByItsButtonOrWithTheDialog)
{
    WaitingSignIn signIn;
    dialog->SetSignInPort(&signIn);
    ServerDialogValues values = NewServer();
    values.useOAuth = true;
    values.provider = OAuthProvider::Google;
    values.clientId = QStringLiteral("client");
    Open(values);
    // The button, pressed again while the browser is open, cancels.
    signIn.whileWaiting = [this] {
        // While waiting, the same button reads as a cancel button.
        EXPECT_EQ(dialog->SignInButton()->text(), QStringLiteral("Cancel the sign-in"));
        dialog->SignInButton()->click();
    };
    // The click returns only after the nested loop has ended.
    dialog->SignInButton()->click();
    EXPECT_EQ(signIn.cancels, 1);
    ASSERT_EQ(messages.calls.size(), 1);
    // The cancelled result is reported once, as an error message.
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("The sign-in was cancelled."));
    EXPECT_EQ(dialog->SignInButton()->text(), QStringLiteral("Sign in in the browser"));
    // Closing the dialog cancels too, and a late answer is not kept.
    signIn.answerAnyway = true;
    signIn.whileWaiting = [this] { dialog->CancelButton()->click(); };
    dialog->SignInButton()->click();
    EXPECT_EQ(signIn.cancels, 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->Values().refreshToken.isEmpty());
    // Closing the dialog adds no message, unlike the button's cancel.
    EXPECT_EQ(messages.calls.size(), 1);
}

// otherPort is the other kind's tlsPort, so each dialog is checked against the port that belongs
// to the other kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerDialogTest,
    ::testing::Values(
        DialogCase{"Pop3", ServerKind::Pop3, "txtPOP3Server_", "ADD NEW POP3 SERVER", "POP3 server settings",
                   {"Server name (as it appears in the list)  :", "POP3 server host :", "Port :", "Security :",
                    "Authentication :", "Login :", "Password :"},
                   "995", "465"},
        DialogCase{"Smtp", ServerKind::Smtp, "txtSMTPServer_", "ADD NEW SMTP SERVER", "SMTP server settings",
                   {"Server name (as it appears in the list)  :", "SMTP server host :", "Port :", "Security :",
                    "Authentication :", "Login :", "Password :",
                    "Sender's e-mail that is allowed by the SMTP server (optional):"},
                   "465", "995"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// RunServerDialog shows the dialog and waits; the zero timer runs once the dialog is waiting. It
// returns the values on OK and no value on Cancel.
TEST(ServerDialogRun, RunGivesEditedValuesOnOkAndNothingOnCancel)
{
    ScriptedMessages messages;
    TformFormOutgoingSet dialog(nullptr, messages);
    ServerDialogValues start;
    start.title = QStringLiteral("EDIT SMTP SERVER");
    start.name = QStringLiteral("Relay");
    start.host = QStringLiteral("smtp.example.org");
    start.port = QStringLiteral("587");
    start.login = QStringLiteral("me");
    start.password = QStringLiteral("old");
    start.senderEmail = QStringLiteral("forms@example.org");
    // The lambda captures the dialog by reference; it lives on the stack for the whole test.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.PasswordBox()->setText(QStringLiteral("new"));
        dialog.OkButton()->click();
    });
    const std::optional<ServerDialogValues> ok = dialog.RunServerDialog(start);
    ASSERT_TRUE(ok.has_value());
    // The result may differ from start only in the new password and in security, which becomes
    // StartTls because 587 proposes no change.
    ServerDialogValues expected = start;
    expected.password = QStringLiteral("new");
    expected.security = TransportSecurity::StartTls;
    EXPECT_EQ(*ok, expected);
    // The password does not stay behind in the closed dialog.
    EXPECT_TRUE(dialog.PasswordBox()->text().isEmpty());

    // The same dialog is run again; Cancel gives no value.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelButton()->click(); });
    EXPECT_FALSE(dialog.RunServerDialog(start).has_value());
}

} // namespace
} // namespace velmora::test
