#pragma once
// Captions, titles and messages of the incoming and outgoing settings pages and their dialogs.
// The two pages differ in their words and in the kind of two refusals, so each has one table.

#include "mail/agents/MailAgent.h"
#include "profiles/servers/ServerDialogPort.h"
#include "foundation/MessageKinds.h"

#include <QLatin1String>
#include <QString>

namespace velmora {

struct ServerSettingsTexts {
    QLatin1String listColumn;        // first column of the list view
    QLatin1String addTitle, editTitle;
    QLatin1String editNothingChosen, editAgent;
    QLatin1String deleteNothingChosen, deleteAgent, deleteQuestion;
    QLatin1String defaultNothingChosen;
    QLatin1String defaultNothingChosenKind; // "mistake" for POP3, "warning" for SMTP
    QLatin1String dialogCheckKind;          // kind of the dialog's refusals
    QLatin1String noName;                   // the dialog's first check
    int newPort;                            // port of a new record
    int tlsPort;                            // port whose choice proposes SSL/TLS
};

namespace ServerSettingsText {

using namespace MessageKinds;

inline constexpr QLatin1String DefaultColumn{"Default"};

// The dialog's checks after the name, shared by both dialogs.
inline constexpr QLatin1String NoHost{"You have not entered the server host."};
inline constexpr QLatin1String NoPort{"You have not entered the server port."};
inline constexpr QLatin1String NoLogin{"You have not entered the login to access the server."};
inline constexpr QLatin1String NoPassword{"You have not entered the password to access the server."};
// The checks of an OAuth2 sign-in, after the login (the mailbox's address), instead of the password.
inline constexpr QLatin1String NoClientId{"You have not entered the client ID of the application registration."};
inline constexpr QLatin1String NoOAuthAddresses{"You have not entered the authorization and token addresses of the provider."};
inline constexpr QLatin1String NotSignedIn{"You have not signed in yet. Press \"Sign in in the browser\" first."};
inline constexpr QLatin1String SignedInStatus{"Signed in."};
inline constexpr QLatin1String NotSignedInStatus{"Not signed in."};

inline constexpr ServerSettingsTexts Pop3{
    QLatin1String("Mail programs and POP3 servers"),
    QLatin1String("ADD NEW POP3 SERVER"),
    QLatin1String("EDIT POP3 SERVER"),
    QLatin1String("You have not chosen a POP3 server to edit."),
    QLatin1String("You cannot edit mail agents. Only POP3 servers can be edited."),
    QLatin1String("You have not chosen a POP3 server to delete."),
    QLatin1String("You cannot delete mail agents. Only POP3 servers can be deleted."),
    QLatin1String("Are you sure you want to remove this POP3 server from the list?"),
    QLatin1String("You have not chosen a POP3 server or mail agent to set as default."),
    Mistake,
    Mistake,
    QLatin1String("You have not entered the name of the POP3 server."),
    110,
    995};

inline constexpr ServerSettingsTexts Smtp{
    QLatin1String("Mail programs and SMTP servers"),
    QLatin1String("ADD NEW SMTP SERVER"),
    QLatin1String("EDIT SMTP SERVER"),
    QLatin1String("You have not chosen a SMTP server to edit."),
    QLatin1String("You cannot edit mail agents. Only SMTP servers can be edited."),
    QLatin1String("You have not chosen a SMTP server to delete."),
    QLatin1String("You cannot delete mail agents. Only SMTP servers can be deleted."),
    QLatin1String("Are you sure you want to remove this SMTP server from the list?"),
    QLatin1String("You have not chosen a SMTP server or mail agent to set as default."),
    Warning,
    Warning,
    QLatin1String("You have not entered the name of the SMTP server."),
    25,
    465};

// The table of one kind.
[[nodiscard]] inline const ServerSettingsTexts& For(ServerKind kind)
{
    return kind == ServerKind::Pop3 ? Pop3 : Smtp;
}

// The label under a list naming the primary mail agent.
// The dialog's one line under the password that says where the password is kept.
[[nodiscard]] inline QString PasswordStorageNote(bool inKeyring, const QString& keyPath)
{
    if (inKeyring)
        return QStringLiteral("Passwords are kept in the login keyring.");
    return QStringLiteral("No login keyring answered: passwords are sealed with the key in %1.").arg(keyPath);
}

[[nodiscard]] inline QString PrimaryAgentLabel(MailAgent agent)
{
    const QString prefix = QStringLiteral("The primary mail agent on this computer : ");
    switch (agent) {
    case MailAgent::MsOutlook: return prefix + MailAgentName::MsOutlook;
    case MailAgent::OutlookExpress: return prefix + MailAgentName::OutlookExpress;
    case MailAgent::None: break;
    }
    return prefix + QStringLiteral("Undefined mail agent");
}

} // namespace ServerSettingsText

} // namespace velmora
