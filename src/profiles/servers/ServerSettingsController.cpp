/*
 * Runs the incoming or outgoing server settings page of a profile, as one template instantiated
 * for POP3 and SMTP records. Side maps each record type to its working list, chosen index, current
 * record, page entry, command names and sender handling, so the controller logic is written once.
 * The constructor registers command handlers that open dialogs, decode and re-encode list lines
 * and update the chosen index. Most of them end by redrawing through ShowPage, which also falls
 * back to the default row and enables or disables the row commands. Passwords and OAuth secrets
 * keep their stored form unless the user changed them.
 */
#include "profiles/servers/ServerSettingsController.h"

#include "mail/agents/MailAgentDetection.h"
#include "profiles/servers/ServerDialogPort.h"
#include "profiles/servers/ServerDialogRules.h"
#include "profiles/servers/ServerListView.h"
#include "profiles/servers/ServerSettingsTexts.h"
#include "profiles/ProfileSessionState.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/PasswordVault.h"
#include "shell/core/ShellController.h"
#include "foundation/TextUtils.h"
#include "mail/auth/OAuthServerSignIn.h"

namespace velmora {

namespace {

namespace T = ServerSettingsText;

// What differs between the two pages besides the record kind.
template <ServerRecord R>
struct Side;

// The incoming page: POP3 records in the session's incoming list and index.
template <>
struct Side<RPOP3Host> {
    static constexpr ServerKind Kind = ServerKind::Pop3;
    static LineList& List(ProfileSessionState& s) { return s.IncomingList; }
    static int& Index(ProfileSessionState& s) { return s.IncomingIndex; }
    static RPOP3Host& Current(ProfileSessionState& s) { return s.CurrentIncoming; }
    static void Enter(ShellController& shell) { shell.EnterIncomingSettings(); }
    // The order must match CommandSlot: page, add, edit, delete, default, check.
    static QStringList Names()
    {
        return {QStringLiteral("actProfileSet05"), QStringLiteral("actProPOP3Set01"), QStringLiteral("actProPOP3Set02"),
                QStringLiteral("actProPOP3Set03"), QStringLiteral("actProPOP3Set04"), QStringLiteral("actCheckPOP3List")};
    }
    // POP3 records carry no sender address, so these do nothing.
    static void FillSender(ServerDialogValues&, const RPOP3Host&) {}
    static void TakeSender(const ServerDialogValues&, RPOP3Host&) {}
};

// The outgoing page: SMTP records in the session's outgoing list and index, plus the sender
// address.
template <>
struct Side<RSMTPHost> {
    static constexpr ServerKind Kind = ServerKind::Smtp;
    static LineList& List(ProfileSessionState& s) { return s.OutgoingList; }
    static int& Index(ProfileSessionState& s) { return s.OutgoingIndex; }
    static RSMTPHost& Current(ProfileSessionState& s) { return s.CurrentOutgoing; }
    static void Enter(ShellController& shell) { shell.EnterOutgoingSettings(); }
    static QStringList Names()
    {
        return {QStringLiteral("actProfileSet06"), QStringLiteral("actProSMTPSet01"), QStringLiteral("actProSMTPSet02"),
                QStringLiteral("actProSMTPSet03"), QStringLiteral("actProSMTPSet04"), QStringLiteral("actCheckSMTPList")};
    }
    static void FillSender(ServerDialogValues& values, const RSMTPHost& row) { values.senderEmail = row.SenderEmail; }
    // The sender address is stored trimmed, like the other typed texts.
    static void TakeSender(const ServerDialogValues& values, RSMTPHost& row) { row.SenderEmail = values.senderEmail.trimmed(); }
};

// These are indexes into Names(); RowCommands takes the three starting at EditCommand, which are
// edit, delete and default.
enum CommandSlot { PageCommand, AddCommand, EditCommand, DeleteCommand, DefaultCommand, CheckCommand };

template <ServerRecord R>
ServerDialogValues DialogValuesOf(const R& row, const QString& title)
{
    ServerDialogValues values;
    values.title = title;
    values.name = row.Name;
    values.host = row.Host;
    // The port becomes decimal text, the form that PortFromText reads back when the dialog closes.
    values.port = QString::number(row.Port);
    values.login = row.Login;
    // The dialog shows the plain password; StoredPassword later compares the typed text with this
    // shown text to tell whether it was changed.
    values.password = UnprotectPassword(row.Password);
    values.isDefault = row.Default == QLatin1String("yes");
    values.security = TransportSecurityFromText(row.Security);
    values.storageNote = T::PasswordStorageNote(PasswordsKeptInKeyring(), PasswordKeyPath());
    values.useOAuth = UsesOAuth(row);
    // An empty provider opens as Microsoft, the same as the ServerDialogValues default.
    values.provider = row.OAuthProvider.isEmpty() ? OAuthProvider::Microsoft : OAuthProviderFromText(row.OAuthProvider);
    values.clientId = row.OAuthClientId;
    values.clientSecret = UnprotectPassword(row.OAuthClientSecret);
    values.authorizeUrl = row.OAuthAuthorizeUrl;
    values.tokenUrl = row.OAuthTokenUrl;
    values.scope = row.OAuthScope;
    values.refreshToken = UnprotectPassword(row.OAuthRefreshToken);
    Side<R>::FillSender(values, row);
    return values;
}

// The password a dialog leaves for the working list. A password the user did not change keeps its
// stored form. A new one stays in the working list (memory only) as typed, trimmed: saving the
// profile protects it (a keyring item or the key file), so a cancelled session leaves no keyring
// item behind and a password never reaches the disk in clear.
QString StoredPassword(const QString& typed, const QString& shown, const QString& stored)
{
    const QString plain = typed.trimmed();
    // Trace: with stored "S" and shown "abc", typing " abc " trims to "abc", which equals shown,
    // so "S" is kept; typing "new" gives "new". With nothing stored, the trimmed typed text is
    // always returned.
    return !stored.isEmpty() && plain == shown ? stored : plain;
}

// The sign-in fields: the method, and for OAuth2 the provider, the client, the sealed secrets and
// (custom provider only) the addresses and scope. A password entry keeps no sign-in secrets.
template <ServerRecord R>
void TakeSignInValues(R& row, const ServerDialogValues& values, const ServerDialogValues& shown)
{
    const bool oauth = values.useOAuth;
    const bool custom = oauth && values.provider == OAuthProvider::Custom;
    row.AuthMethod = oauth ? QString(kAuthOAuth2) : QString(kAuthPassword);
    row.OAuthProvider = oauth ? OAuthProviderText(values.provider) : QString();
    row.OAuthClientId = oauth ? values.clientId.trimmed() : QString();
    // An emptied secret or token clears the field. Otherwise StoredPassword compares it with the
    // shown value, and row still holds the pre-edit sealed form to keep when unchanged.
    row.OAuthClientSecret = oauth && !values.clientSecret.trimmed().isEmpty() ? StoredPassword(values.clientSecret, shown.clientSecret, row.OAuthClientSecret)
                                                                                : QString();
    row.OAuthRefreshToken = oauth && !values.refreshToken.isEmpty() ? StoredPassword(values.refreshToken, shown.refreshToken, row.OAuthRefreshToken)
                                                                          : QString();
    row.OAuthAuthorizeUrl = custom ? values.authorizeUrl.trimmed() : QString();
    row.OAuthTokenUrl = custom ? values.tokenUrl.trimmed() : QString();
    row.OAuthScope = custom ? values.scope.trimmed() : QString();
}

// The record with the dialog's values taken in; the port is converted first, so a port that is
// not a number (ConversionError) leaves nothing half changed. shown: the values the dialog opened
// with.
template <ServerRecord R>
R TakeDialogValues(R row, const ServerDialogValues& values, const ServerDialogValues& shown)
{
    // This is the only step that can throw, and it runs on the copy before any other field
    // changes; the caller's record is untouched either way.
    row.Port = ServerDialogRules::PortFromText(values.port);
    row.Name = values.name.trimmed();
    row.Host = values.host.trimmed();
    row.Login = values.login.trimmed();
    row.Password = StoredPassword(values.password, shown.password, row.Password);
    row.Default = values.isDefault ? QStringLiteral("yes") : QStringLiteral("no");
    row.Security = TransportSecurityText(values.security);
    TakeSignInValues(row, values, shown);
    Side<R>::TakeSender(values, row);
    return row;
}

} // namespace

template <ServerRecord R>
ServerSettingsController<R>::ServerSettingsController(ProfileSessionState& session, CommandRegistry& commands, Ports ports)
    : session_(session), commands_(commands), ports_(ports)
{
    // Commands() builds the names once per instantiation and keeps them in a function-local
    // static.
    const QStringList& names = Commands();
    const QString& check = names[CheckCommand];
    // Only the check command is added here when the registry lacks it, with an empty caption and
    // -1; the other five are only given handlers.
    if (!commands_.Contains(check))
        commands_.Add(check, QString(), -1, {});
    commands_.SetHandler(names[PageCommand], [this] { ShowPage(); });
    commands_.SetHandler(names[AddCommand], [this] { AddServer(); });
    commands_.SetHandler(names[EditCommand], [this] { EditServer(); });
    commands_.SetHandler(names[DeleteCommand], [this] { DeleteServer(); });
    commands_.SetHandler(names[DefaultCommand], [this] { SetAsDefault(); });
    commands_.SetHandler(check, [this] { CheckList(); });
}

template <ServerRecord R>
ServerSettingsController<R>::~ServerSettingsController()
{
    // Each handler captures this, so the destructor replaces every one with an empty handler
    // before the controller goes away.
    for (const QString& name : Commands())
        commands_.SetHandler(name, {});
}

template <ServerRecord R>
const QStringList& ServerSettingsController<R>::Commands()
{
    static const QStringList names = Side<R>::Names();
    return names;
}

template <ServerRecord R>
const QStringList& ServerSettingsController<R>::RowCommands()
{
    // mid(2, 3) takes the edit, delete and default commands, the three that need a chosen row.
    static const QStringList names = Commands().mid(EditCommand, 3);
    return names;
}

template <ServerRecord R>
bool ServerSettingsController<R>::HasChosenRow() const
{
    const int index = Side<R>::Index(session_);
    // An index of -1 or one past the end of the list, for example after lines were removed, counts
    // as no chosen row.
    return index >= 0 && index < Side<R>::List(session_).size();
}

template <ServerRecord R>
void ServerSettingsController<R>::EnableRowCommands(bool enabled)
{
    if (enabled)
        commands_.EnableLinks(RowCommands());
    else
        commands_.DisableLinks(RowCommands());
}

template <ServerRecord R>
void ServerSettingsController<R>::ShowPage()
{
    Side<R>::Enter(ports_.shell);
    const QList<R> records = DecodeRecords<R>(Side<R>::List(session_));
    ports_.view.ShowServerRows(T::For(Side<R>::Kind).listColumn, ServerListRules::ViewRows(records));
    int& index = Side<R>::Index(session_);
    const qsizetype lastDefault = ServerListRules::LastDefault(records);
    // Only an unset index (-1) falls back to the last default row; a row chosen earlier stays
    // chosen even when another row is the default.
    if (index == -1 && lastDefault >= 0)
        index = int(lastDefault);
    // The row the commands act on is the one shown selected.
    ports_.view.SelectServerRow(HasChosenRow() ? index : -1);
    ports_.view.SetPrimaryAgentText(T::PrimaryAgentLabel(PrimaryMailAgent(ports_.agents)));
    EnableRowCommands(index != -1);
    ports_.view.FocusServerList();
}

template <ServerRecord R>
void ServerSettingsController<R>::OnListClicked(int selectedRow)
{
    // The view's selection becomes the chosen row; -1 disables edit, delete and default.
    Side<R>::Index(session_) = selectedRow;
    EnableRowCommands(selectedRow != -1);
}

template <ServerRecord R>
void ServerSettingsController<R>::AddServer()
{
    const ServerSettingsTexts& texts = T::For(Side<R>::Kind);
    R row = ClearRecord<R>();
    // Each new entry gets a fresh Id and starts with STARTTLS, which is also the dialog's default
    // security.
    row.Id = NewRecordId();
    row.Security = TransportSecurityText(TransportSecurity::StartTls);
    Side<R>::Current(session_) = row;
    const ServerDialogValues shown = DialogValuesOf(row, texts.addTitle);
    // A cancelled dialog leaves the list and the index unchanged; the session's current record
    // keeps the blank entry.
    const std::optional<ServerDialogValues> edited = ports_.dialog.RunServerDialog(shown);
    if (!edited)
        return;
    // A port that is not a number throws here, before anything is appended to the list.
    row = TakeDialogValues(row, *edited, shown);
    Side<R>::Current(session_) = row;
    LineList& list = Side<R>::List(session_);
    list.append(EncodeRecord(row));
    // The new row becomes the chosen one, so SetAsDefault below and ShowPage act on it.
    Side<R>::Index(session_) = int(list.size() - 1);
    // SetAsDefault marks only the chosen row "yes" and redraws, so ShowPage runs twice on this
    // path; an unticked default just stores "no" on this row.
    if (edited->isDefault)
        SetAsDefault();
    ShowPage();
}

template <ServerRecord R>
bool ServerSettingsController<R>::RefuseAgentOrNothing(QLatin1String nothingChosen, QLatin1String agentRow)
{
    if (!HasChosenRow()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, nothingChosen);
        return true;
    }
    // Agent rows are refused for edit and delete; only rows of typed servers get past this check.
    const R row = DecodeRecord<R>(Side<R>::List(session_).at(Side<R>::Index(session_)));
    if (IsAgentRowId(row.Id)) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, agentRow);
        return true;
    }
    return false;
}

template <ServerRecord R>
void ServerSettingsController<R>::EditServer()
{
    const ServerSettingsTexts& texts = T::For(Side<R>::Kind);
    if (RefuseAgentOrNothing(texts.editNothingChosen, texts.editAgent))
        return;
    const int index = Side<R>::Index(session_);
    LineList& list = Side<R>::List(session_);
    R row = DecodeRecord<R>(list.at(index));
    Side<R>::Current(session_) = row;
    const ServerDialogValues shown = DialogValuesOf(row, texts.editTitle);
    const std::optional<ServerDialogValues> edited = ports_.dialog.RunServerDialog(shown);
    if (!edited)
        return;
    row = TakeDialogValues(row, *edited, shown);
    Side<R>::Current(session_) = row;
    // The edited record replaces its line at the same index, so the list order is kept.
    list[index] = EncodeRecord(row);
    if (edited->isDefault)
        SetAsDefault();
    ShowPage();
}

template <ServerRecord R>
void ServerSettingsController<R>::DeleteServer()
{
    const ServerSettingsTexts& texts = T::For(Side<R>::Kind);
    if (RefuseAgentOrNothing(texts.deleteNothingChosen, texts.deleteAgent))
        return;
    // Only the Cancel answer stops the delete; any other answer goes ahead.
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, texts.deleteQuestion) == T::Cancel)
        return;
    Side<R>::List(session_).removeAt(Side<R>::Index(session_));
    // The index is reset after removal, so ShowPage falls back to the last default row, if any.
    Side<R>::Index(session_) = -1;
    ShowPage();
}

template <ServerRecord R>
void ServerSettingsController<R>::SetAsDefault()
{
    const ServerSettingsTexts& texts = T::For(Side<R>::Kind);
    if (!HasChosenRow()) {
        (void)ports_.messages.GetAnswer(texts.defaultNothingChosenKind, T::Restricted, texts.defaultNothingChosen);
        return;
    }
    // Every line is decoded and re-encoded, so exactly one row ends with Default "yes".
    ServerListRules::MakeOnlyDefault<R>(Side<R>::List(session_), Side<R>::Index(session_));
    ShowPage();
}

template <ServerRecord R>
void ServerSettingsController<R>::CheckList()
{
    LineList& list = Side<R>::List(session_);
    // The working list is replaced by the agent-checked one; the page is not redrawn and the
    // chosen index is not adjusted here.
    list = ServerListRules::CheckAgentRows<R>(list, DetectMailAgents(ports_.agents));
}

// The template members are defined only in this file, so these two explicit instantiations are the
// only ones available to other files.
template class ServerSettingsController<RPOP3Host>;
template class ServerSettingsController<RSMTPHost>;

} // namespace velmora
