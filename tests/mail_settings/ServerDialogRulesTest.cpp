// The server dialogs' checks on OK and the security choice proposed by the port.
#include "profiles/servers/ServerDialogRules.h"
#include "foundation/ConversionError.h"
#include "shell/ShellTestDoubles.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One parameter row: the server kind, a function that empties one or more fields of a Filled()
// set, and the message kind and text that Accept must report; label becomes the test name through
// the name generator of the instantiation.
struct CheckCase {
    const char* label;
    ServerKind kind;
    void (*clear)(ServerDialogValues&); // empties the field under test (and what follows stays filled)
    // The kind recorded by ScriptedMessages; the rows expect "mistake" for POP3 and "warning" for
    // SMTP, so the two dialogs differ in how serious the refusal looks.
    const char* kindText;
    const char* message;
};

// Gives every field that Accept checks a non-blank value, so a row is refused only for what its
// clear function empties; the sender address is left empty because it is not checked.
ServerDialogValues Filled()
{
    ServerDialogValues v;
    v.name = QStringLiteral("Mail");
    v.host = QStringLiteral("mail.example.org");
    v.port = QStringLiteral("110");
    v.login = QStringLiteral("me");
    v.password = QStringLiteral("pw");
    return v;
}

class DialogCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DialogCheckTest, FirstEmptyFieldIsRefusedWithItsMessage)
{
    // GetParam returns the row of the current instantiation; each run gets its own fresh copy of
    // Filled().
    const CheckCase& c = GetParam();
    ServerDialogValues values = Filled();
    c.clear(values);
    ScriptedMessages messages;
    // Accept returns false and reports through the messages port instead of throwing.
    EXPECT_FALSE(ServerDialogRules::Accept(c.kind, values, messages));
    // Exactly one call proves that Accept stops at the first empty field instead of listing them
    // all; ASSERT also keeps the calls[0] reads below in range.
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QString::fromLatin1(c.kindText));
    // The caption is the same for both kinds; only the kind and the text vary.
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION RESTRICTED"));
    EXPECT_EQ(messages.calls[0].text, QString::fromLatin1(c.message));
}

// These texts are shared by POP3 and SMTP; only the name message mentions the server kind.
const char* const NoHost = "You have not entered the server host.";
const char* const NoPort = "You have not entered the server port.";
const char* const NoLogin = "You have not entered the login to access the server.";
const char* const NoPassword = "You have not entered the password to access the server.";

// The rows set some fields to spaces or a tab instead of clearing them, so a value made only of
// white space must count as empty, the same as a cleared one.
INSTANTIATE_TEST_SUITE_P(
    Fields, DialogCheckTest,
    ::testing::Values(
        CheckCase{"Pop3Name", ServerKind::Pop3, [](ServerDialogValues& v) { v.name = QStringLiteral("   "); }, "mistake",
                  "You have not entered the name of the POP3 server."},
        CheckCase{"Pop3Host", ServerKind::Pop3, [](ServerDialogValues& v) { v.host.clear(); }, "mistake", NoHost},
        CheckCase{"Pop3Port", ServerKind::Pop3, [](ServerDialogValues& v) { v.port = QStringLiteral("\t"); }, "mistake",
                  NoPort},
        CheckCase{"Pop3Login", ServerKind::Pop3, [](ServerDialogValues& v) { v.login.clear(); }, "mistake", NoLogin},
        CheckCase{"Pop3Password", ServerKind::Pop3, [](ServerDialogValues& v) { v.password = QStringLiteral(" "); },
                  "mistake", NoPassword},
        CheckCase{"SmtpName", ServerKind::Smtp, [](ServerDialogValues& v) { v.name.clear(); }, "warning",
                  "You have not entered the name of the SMTP server."},
        CheckCase{"SmtpHost", ServerKind::Smtp, [](ServerDialogValues& v) { v.host = QStringLiteral("  "); }, "warning",
                  NoHost},
        CheckCase{"SmtpPort", ServerKind::Smtp, [](ServerDialogValues& v) { v.port.clear(); }, "warning", NoPort},
        CheckCase{"SmtpLogin", ServerKind::Smtp, [](ServerDialogValues& v) { v.login.clear(); }, "warning", NoLogin},
        CheckCase{"SmtpPassword", ServerKind::Smtp, [](ServerDialogValues& v) { v.password.clear(); }, "warning",
                  NoPassword},
        // Several empty: the first in order is named.
        CheckCase{"HostBeforeLogin", ServerKind::Pop3,
                  [](ServerDialogValues& v) {
                      // The fields are cleared in the reverse of their checking order, yet the
                      // host message is expected: the order of the checks decides which field is
                      // named, not the order of clearing.
                      v.password.clear();
                      v.login.clear();
                      v.host.clear();
                  },
                  "mistake", NoHost}),
    [](const auto& info) { return std::string(info.param.label); });

// An OAuth2 entry complete for the Google preset, with no password; the "complete" row below
// expects FirstMissingField to return an empty string for it.
ServerDialogValues SignedIn()
{
    ServerDialogValues v = Filled();
    v.password.clear(); // not asked for with OAuth2
    v.useOAuth = true;
    v.provider = OAuthProvider::Google;
    v.clientId = QStringLiteral("client");
    v.refreshToken = QStringLiteral("rt");
    return v;
}

TEST(ServerDialogRules, OAuthAsksForClientAddressesAndSignInInsteadOfPassword)
{
    // Each row changes one thing in a fresh SignedIn() value and gives the text FirstMissingField
    // must return; a null QString means that nothing is missing.
    const struct {
        const char* label;
        void (*change)(ServerDialogValues&);
        QString message;
    } cases[] = {
        {"complete", [](ServerDialogValues&) {}, QString()},
        {"no_login", [](ServerDialogValues& v) { v.login.clear(); }, QString::fromLatin1(NoLogin)},
        {"no_client", [](ServerDialogValues& v) { v.clientId = QStringLiteral(" "); },
         QStringLiteral("You have not entered the client ID of the application registration.")},
        {"custom_without_addresses", [](ServerDialogValues& v) { v.provider = OAuthProvider::Custom; },
         QStringLiteral("You have not entered the authorization and token addresses of the provider.")},
        {"custom_complete",
         [](ServerDialogValues& v) {
             // Custom with both addresses and no scope counts as complete, so the scope is not
             // required for the custom provider.
             v.provider = OAuthProvider::Custom;
             v.authorizeUrl = QStringLiteral("https://id.example.org/a");
             v.tokenUrl = QStringLiteral("https://id.example.org/t");
         },
         QString()},
        {"not_signed_in", [](ServerDialogValues& v) { v.refreshToken.clear(); },
         QStringLiteral("You have not signed in yet. Press \"Sign in in the browser\" first.")},
    };
    // Each row starts again from SignedIn(), so the changes never add up; the label is streamed so
    // a failure names its row.
    for (const auto& c : cases) {
        ServerDialogValues v = SignedIn();
        c.change(v);
        // The login is still required with OAuth2, while the password check is replaced by the
        // client ID and sign-in checks.
        EXPECT_EQ(ServerDialogRules::FirstMissingField(ServerKind::Smtp, v), c.message) << c.label;
    }
}

TEST(ServerDialogRules, PresetsFillTheServerAndTheSignInRequest)
{
    ServerDialogValues v = SignedIn();
    // The Microsoft preset for SMTP overwrites host and port with 587 and sets STARTTLS.
    ServerDialogRules::ApplyProviderPreset(ServerKind::Smtp, v, OAuthProvider::Microsoft);
    EXPECT_EQ(v.host, QStringLiteral("smtp.office365.com"));
    EXPECT_EQ(v.port, QStringLiteral("587"));
    EXPECT_EQ(v.security, TransportSecurity::StartTls);
    // The request takes the token address from the provider preset and picks the scope by server
    // kind: SMTP.Send for SMTP and POP.AccessAsUser.All for POP3, each with offline_access.
    const OAuthSignInRequest smtp = ServerDialogRules::SignInRequestFor(ServerKind::Smtp, v);
    EXPECT_EQ(smtp.tokenUrl, OAuthPresetFor(OAuthProvider::Microsoft).tokenUrl);
    EXPECT_EQ(smtp.scope, QStringLiteral("https://outlook.office.com/SMTP.Send offline_access"));
    EXPECT_EQ(ServerDialogRules::SignInRequestFor(ServerKind::Pop3, v).scope,
              QStringLiteral("https://outlook.office.com/POP.AccessAsUser.All offline_access"));
    // The custom provider keeps the server typed in and asks with its own addresses.
    ServerDialogRules::ApplyProviderPreset(ServerKind::Pop3, v, OAuthProvider::Custom);
    // Switching to Custom leaves the host that the Microsoft preset wrote, so a user's server is
    // not wiped.
    EXPECT_EQ(v.host, QStringLiteral("smtp.office365.com"));
    v.tokenUrl = QStringLiteral(" https://id.example.org/t ");
    v.scope = QStringLiteral("mail");
    const OAuthSignInRequest custom = ServerDialogRules::SignInRequestFor(ServerKind::Pop3, v);
    EXPECT_EQ(custom.tokenUrl, QStringLiteral("https://id.example.org/t"));
    EXPECT_EQ(custom.scope, QStringLiteral("mail"));
}

// Port "0" is accepted, so Accept only checks that the port is not blank; PortFromText is where
// the range is enforced.
TEST(ServerDialogRules, AllFilledIsAcceptedWithoutSenderAndWithPortZero)
{
    for (const ServerKind kind : {ServerKind::Pop3, ServerKind::Smtp}) {
        ServerDialogValues values = Filled();
        values.port = QStringLiteral("0");
        ScriptedMessages messages;
        EXPECT_TRUE(ServerDialogRules::Accept(kind, values, messages));
        // An accepted dialog raises no message at all, not even a notice.
        EXPECT_TRUE(messages.calls.isEmpty());
    }
}

TEST(ServerDialogRules, ImplicitTlsPortProposesSslTls)
{
    using S = TransportSecurity;
    // Each tuple is kind, port text, current security, and expected proposal. Only the kind's own
    // implicit TLS port proposes Tls: POP3 995 and SMTP 465, with spaces around the port allowed.
    // Any other port keeps the current choice; for example SMTP 587 with Tls stays Tls and is
    // never downgraded. "+995" is not read as 995.
    const std::tuple<ServerKind, const char*, S, S> cases[] = {
        {ServerKind::Pop3, "995", S::StartTls, S::Tls},  {ServerKind::Pop3, " 995 ", S::None, S::Tls},
        {ServerKind::Pop3, "465", S::StartTls, S::StartTls}, {ServerKind::Pop3, "110", S::None, S::None},
        {ServerKind::Smtp, "465", S::StartTls, S::Tls},  {ServerKind::Smtp, "995", S::None, S::None},
        {ServerKind::Smtp, "587", S::Tls, S::Tls},       {ServerKind::Smtp, "46", S::StartTls, S::StartTls},
        {ServerKind::Pop3, "+995", S::None, S::None},
    };
    // The port is streamed so that a failing row can be told apart.
    for (const auto& [kind, port, current, expected] : cases)
        EXPECT_EQ(ServerDialogRules::ProposedSecurity(kind, QString::fromLatin1(port), current), expected) << port;
}

// Choosing a security moves a well-known port of the former choice to the new choice's port; a
// port the user typed stays.
TEST(ServerDialogRules, SecurityChoiceMovesAWellKnownPort)
{
    using S = TransportSecurity;
    // Each tuple is kind, port, previous choice, new choice, and expected port. A well-known port
    // of the previous choice moves to the new choice's port: SMTP 25 from None to Tls gives 465,
    // and 465 from Tls to None gives 25. Both 25 and 587 count as STARTTLS ports, so 587 from
    // StartTls to None also gives 25. A port that is not well known for that kind stays as typed,
    // and so do "+110" and an empty port. POP3 plain and STARTTLS share 110, so that move keeps
    // it.
    const std::tuple<ServerKind, const char*, S, S, const char*> cases[] = {
        {ServerKind::Pop3, "110", S::None, S::Tls, "995"},
        {ServerKind::Pop3, " 110 ", S::StartTls, S::Tls, "995"},
        {ServerKind::Pop3, "995", S::Tls, S::None, "110"},
        {ServerKind::Pop3, "995", S::Tls, S::StartTls, "110"},
        {ServerKind::Pop3, "110", S::None, S::StartTls, "110"},
        {ServerKind::Pop3, "1110", S::None, S::Tls, "1110"},
        {ServerKind::Pop3, "465", S::None, S::Tls, "465"},
        {ServerKind::Pop3, "+110", S::None, S::Tls, "+110"},
        {ServerKind::Pop3, "", S::None, S::Tls, ""},
        {ServerKind::Smtp, "25", S::None, S::Tls, "465"},
        {ServerKind::Smtp, "25", S::None, S::StartTls, "25"},
        {ServerKind::Smtp, "587", S::StartTls, S::Tls, "465"},
        {ServerKind::Smtp, "25", S::StartTls, S::Tls, "465"},
        {ServerKind::Smtp, "465", S::Tls, S::StartTls, "587"},
        {ServerKind::Smtp, "465", S::Tls, S::None, "25"},
        {ServerKind::Smtp, "587", S::StartTls, S::None, "25"},
        {ServerKind::Smtp, "2525", S::StartTls, S::Tls, "2525"},
        {ServerKind::Smtp, "995", S::None, S::Tls, "995"},
    };
    // The enums are cast to int for the failure message because they have no stream operator here.
    for (const auto& [kind, port, previous, chosen, expected] : cases)
        EXPECT_EQ(ServerDialogRules::PortAfterSecurityChoice(kind, QString::fromLatin1(port), previous, chosen),
                  QString::fromLatin1(expected))
            << port << " " << int(previous) << "->" << int(chosen);
}

TEST(ServerDialogRules, PortText)
{
    // Spaces around the number are trimmed, and the whole range from 0 to 65535 is accepted.
    EXPECT_EQ(ServerDialogRules::PortFromText(QStringLiteral(" 995 ")), 995);
    EXPECT_EQ(ServerDialogRules::PortFromText(QStringLiteral("0")), 0);
    EXPECT_EQ(ServerDialogRules::PortFromText(QStringLiteral("65535")), 65535);
    // Each of these throws ConversionError: empty text, a letter O among digits, hex, 65536, any
    // sign, inner spaces, and digits from another script, so only plain ASCII decimal digits are
    // read.
    for (const char* bad : {"", "1O", "0x19", "65536", "-25", "2 5", "+5", " +995", "+ 5", "\u0661\u0661\u0660"})
        EXPECT_THROW((void)ServerDialogRules::PortFromText(QString::fromUtf8(bad)), ConversionError) << bad;
}

} // namespace
} // namespace velmora::test
