/*
 * Runs the profile editing session. RegisterCommands binds the list, page and control-bar commands
 * to this controller. OpenNewProfile or OpenSelectedProfile fills the shared ProfileSessionState
 * and sets open_. Complete checks the working copies, writes the profile's five files in one
 * StoreCommit and then the profile list. Cancel drops the working copies. Complete does nothing
 * unless a session is open, and both Complete and Cancel end by resetting the working copies and
 * going back to the start page.
 */
#include "profiles/ProfileSessionController.h"

#include "profiles/ProfileMessages.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellMode.h"
#include "shell/core/ShellState.h"
#include "foundation/TextUtils.h"

namespace velmora {

namespace {

namespace M = ProfileMessages;

// The text stored for true and false, both in the settings and in the Default field of server
// records.
const QString Yes = QStringLiteral("yes");
const QString No = QStringLiteral("no");

// The structure a new profile starts with: the submitter's address and name.
LineList DefaultFormStructure()
{
    // Each record is encoded into one line, so a new profile's structure holds two lines, in this
    // order.
    RFormStructUnit email;
    email.FieldName = QStringLiteral("email");
    email.FieldTitle = QStringLiteral("E-mail");
    RFormStructUnit name;
    name.FieldName = QStringLiteral("name");
    name.FieldTitle = QStringLiteral("Name");
    return {EncodeRecord(email), EncodeRecord(name)};
}

// True as soon as one line decodes with Default equal to "yes"; an empty list gives false.
template <class R>
bool HasDefaultEntry(const LineList& lines)
{
    for (const QString& line : lines) {
        if (DecodeRecord<R>(line).Default == Yes)
            return true;
    }
    return false;
}

} // namespace

ProfileSessionController::ProfileSessionController(ShellState& state, ProfileSessionState& session,
                                                   CommandRegistry& commands, Ports ports)
    : state_(state), session_(session), commands_(commands), ports_(ports)
{
    RegisterCommands();
}

void ProfileSessionController::RegisterCommands()
{
    // Completion and cancellation are run by the control bar's buttons; add them when the
    // window's command list does not carry them yet.
    if (!commands_.Contains(QStringLiteral("actProfileOK")))
        commands_.Add(QStringLiteral("actProfileOK"), QStringLiteral("Complete editing"), -1, {});
    if (!commands_.Contains(QStringLiteral("actProfileCancel")))
        commands_.Add(QStringLiteral("actProfileCancel"), QStringLiteral("Cancel editing"), -1, {});
    // Each handler captures this, so the commands act on this controller's session.
    commands_.SetHandler(QStringLiteral("actProList_Add"), [this] { OpenNewProfile(); });
    commands_.SetHandler(QStringLiteral("actProList_Edit"), [this] { OpenSelectedProfile(); });
    commands_.SetHandler(QStringLiteral("actProfileSet01"), [this] { BackToBeginning(); });
    commands_.SetHandler(QStringLiteral("actProfileSet02"), [this] { ShowGeneralSettings(); });
    commands_.SetHandler(QStringLiteral("actProfileOK"), [this] { Complete(); });
    commands_.SetHandler(QStringLiteral("actProfileCancel"), [this] { Cancel(); });
}

// The text stored under DelOrder: DontDelete gives "no", AfterReceiving gives "read" and
// AfterReplies gives "send". None falls through to a default-constructed QString.
QString ProfileSessionController::DelOrderValue(DeletionChoice choice)
{
    switch (choice) {
    case DeletionChoice::DontDelete:
        return No;
    case DeletionChoice::AfterReceiving:
        return QStringLiteral("read");
    case DeletionChoice::AfterReplies:
        return QStringLiteral("send");
    case DeletionChoice::None:
        break;
    }
    return {};
}

// Reverses DelOrderValue by trying the three choices. For example, "send" gives AfterReplies; a
// missing or unknown value gives None.
DeletionChoice ProfileSessionController::ChoiceOfDelOrder(const QString& value)
{
    for (DeletionChoice choice :
         {DeletionChoice::DontDelete, DeletionChoice::AfterReceiving, DeletionChoice::AfterReplies}) {
        if (value == DelOrderValue(choice))
            return choice;
    }
    return DeletionChoice::None;
}

// Empties every list, clears each decoded working record and sets all four row indexes to -1, so
// no row is chosen.
void ProfileSessionController::ResetWorkingCopies()
{
    session_.ProfileSettings = SettingsList();
    session_.FormStructure.clear();
    session_.FieldIndex = -1;
    session_.CurrentField = ClearRecord<RFormStructUnit>();
    session_.IncomingList.clear();
    session_.IncomingIndex = -1;
    session_.CurrentIncoming = ClearRecord<RPOP3Host>();
    session_.OutgoingList.clear();
    session_.OutgoingIndex = -1;
    session_.CurrentOutgoing = ClearRecord<RSMTPHost>();
    session_.TemplateList.clear();
    session_.TemplateIndex = -1;
    session_.CurrentTemplate = ClearRecord<RReplyUnit>();
}

// The fresh record gets its id before the working copies are reset. open_ is set before the check
// commands run, so they see an open session.
void ProfileSessionController::OpenNewProfile()
{
    ports_.shell.EnterGeneralSettings(GeneralSettingsEntry::AddProfile);
    state_.CurrentProfile = ClearRecord<RProfileUnit>();
    state_.CurrentProfile.Id = NewRecordId();
    ResetWorkingCopies();
    session_.FormStructure = DefaultFormStructure();
    open_ = true;
    // The check commands run on the empty server lists; each row index is set back to -1
    // afterwards, so the pages open with nothing chosen.
    commands_.Run(QStringLiteral("actCheckPOP3List"));
    session_.IncomingIndex = -1;
    commands_.Run(QStringLiteral("actCheckSMTPList"));
    session_.OutgoingIndex = -1;
    // A new profile starts primary, deleting forms after receiving and keeping forms. Its name and
    // comments are empty and replies are not kept.
    GeneralPageValues values;
    values.primary = true;
    values.deletion = DeletionChoice::AfterReceiving;
    values.keepForms = true;
    ports_.page.SetGeneralValues(values);
    ports_.page.FocusGeneralPage();
}

void ProfileSessionController::OpenSelectedProfile()
{
    const int index = state_.CurrentProfileIndex;
    // With no valid row, only the message is shown. The mode, the current profile and open_ stay
    // as they were.
    if (index < 0 || index >= state_.ProfileList.size()) {
        (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, M::EditNothingChosen);
        return;
    }
    const RProfileUnit profile = DecodeRecord<RProfileUnit>(state_.ProfileList.at(index));
    // A save that was cut short is finished before the files are read (or the command fails here,
    // before anything changed on screen).
    if (IsUsableProfileId(profile.Id))
        StoreCommit::Recover(ProfileFolder(profile.Id));
    // The mode changes only after recovery, so a failed recovery leaves the screen as it was.
    ports_.shell.EnterGeneralSettings(GeneralSettingsEntry::EditProfile);
    state_.CurrentProfile = profile;
    ResetWorkingCopies();
    open_ = true;
    LoadWorkingCopies(state_.CurrentProfile.Id);
    ports_.page.SetGeneralValues(StoredPageValues());
    ports_.page.FocusGeneralPage();
}

// Loading and checking alternate: incoming servers are loaded before their check command runs, and
// outgoing servers before theirs. An unusable id leaves the lists empty, but both commands still
// run.
void ProfileSessionController::LoadWorkingCopies(const QString& profileId)
{
    // An id that cannot name a folder of its own has no files to read.
    const bool usable = IsUsableProfileId(profileId);
    if (usable) {
        session_.ProfileSettings = LoadProfileSettings(profileId);
        session_.FormStructure = LoadFormStruct(profileId);
        session_.IncomingList = LoadPop3List(profileId);
    }
    commands_.Run(QStringLiteral("actCheckPOP3List"));
    if (usable)
        session_.OutgoingList = LoadSmtpList(profileId);
    commands_.Run(QStringLiteral("actCheckSMTPList"));
    if (usable)
        session_.TemplateList = LoadReplyTemplates(profileId);
    session_.FieldIndex = -1;
    session_.IncomingIndex = -1;
    session_.OutgoingIndex = -1;
    session_.TemplateIndex = -1;
}

// Built from the loaded settings; an unknown DelOrder value leaves no deletion choice checked.
GeneralPageValues ProfileSessionController::StoredPageValues() const
{
    const RProfileUnit& profile = state_.CurrentProfile;
    GeneralPageValues values;
    values.name = profile.Name;
    values.comments = profile.Comments;
    values.deletion = ChoiceOfDelOrder(session_.ProfileSettings.GetValue(SettingName::DelOrder));
    values.keepForms = session_.ProfileSettings.GetValue(SettingName::KeepInput) == Yes;
    values.keepReplies = session_.ProfileSettings.GetValue(SettingName::KeepOutput) == Yes;
    // Refreshes the shared PrimaryProfileId from the application settings as a side effect.
    state_.PrimaryProfileId = state_.AppSettings.GetValue(SettingName::ProDefault);
    // A profile without an id is never shown as primary.
    values.primary = !profile.Id.isEmpty() && state_.PrimaryProfileId == profile.Id;
    return values;
}

void ProfileSessionController::ShowGeneralSettings()
{
    ports_.shell.EnterGeneralSettings(GeneralSettingsEntry::FromProfileSettings);
    ports_.page.FocusGeneralPage();
}

void ProfileSessionController::BackToBeginning()
{
    // Every answer other than M::Cancel leads to completion, which still runs its checks.
    const QString answer = ports_.messages.GetAnswer(M::Question, M::Confirm, M::SaveQuestion);
    commands_.Run(answer == M::Cancel ? QStringLiteral("actProfileCancel") : QStringLiteral("actProfileOK"));
}

// After the message, the page command takes the user to the page that holds the problem.
void ProfileSessionController::Refuse(const QString& text, const QString& pageCommand)
{
    (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, text);
    commands_.Run(pageCommand);
}

// Checks run in this order and stop at the first failure. For example, an empty name together with
// an empty structure reports only NoName and opens the general page.
bool ProfileSessionController::PassesChecks(const GeneralPageValues& values)
{
    if (values.name.trimmed().isEmpty()) {
        Refuse(M::NoName, QStringLiteral("actProfileSet02"));
        return false;
    }
    if (session_.FormStructure.isEmpty()) {
        Refuse(M::NoStructure, QStringLiteral("actProfileSet03"));
        return false;
    }
    if (!HasDefaultEntry<RPOP3Host>(session_.IncomingList)) {
        Refuse(M::NoIncoming, QStringLiteral("actProfileSet05"));
        return false;
    }
    if (!HasDefaultEntry<RSMTPHost>(session_.OutgoingList)) {
        Refuse(M::NoOutgoing, QStringLiteral("actProfileSet06"));
        return false;
    }
    return true;
}

// Each keep flag is first set to "no" and then overwritten with "yes" when checked. With no
// deletion choice made, DelOrder keeps its loaded value, or stays absent for a new profile.
void ProfileSessionController::ApplySettings(const GeneralPageValues& values)
{
    SettingsList& settings = session_.ProfileSettings;
    settings.SetValue(SettingName::KeepInput, No);
    if (values.keepForms)
        settings.SetValue(SettingName::KeepInput, Yes);
    settings.SetValue(SettingName::KeepOutput, No);
    if (values.keepReplies)
        settings.SetValue(SettingName::KeepOutput, Yes);
    if (values.deletion != DeletionChoice::None)
        settings.SetValue(SettingName::DelOrder, DelOrderValue(values.deletion));
}

void ProfileSessionController::WriteProfileFiles(const QString& id)
{
    // Protected before anything is written, so that a profile is never left half saved with its
    // server passwords lost; the store then writes the protected lines as they are.
    const std::optional<LineList> incoming = ProtectPop3Passwords(session_.IncomingList);
    const std::optional<LineList> outgoing = ProtectSmtpPasswords(session_.OutgoingList);
    if (!incoming || !outgoing)
        throw StoreWriteError(QStringLiteral("The server passwords could not be protected because the key file %1 "
                                             "cannot be read or created. Nothing was saved.")
                                  .arg(PasswordKeyPath())
                                  .toStdString());
    // The working lists now hold the protected lines, so a later Cancel finds the keyring
    // references they name.
    session_.IncomingList = *incoming;
    session_.OutgoingList = *outgoing;
    const QString settingsPath = ProfileFilePath(id, StoreFileName::GeneralSet);
    RequireSaved(IsUsableProfileId(id), settingsPath);
    // The five files of a profile change together or not at all; an earlier save that was cut
    // short is finished first.
    const QString folder = ProfileFolder(id);
    StoreCommit::Recover(folder);
    // Taken before the commit, so the references the replaced files named can be released
    // afterwards.
    const QStringList before = KeyringReferencesOfProfile(id);
    StoreCommit commit(folder);
    commit.ReplaceLines(settingsPath, session_.ProfileSettings.lines());
    commit.ReplaceLines(ProfileFilePath(id, StoreFileName::FormStruct), session_.FormStructure);
    commit.ReplaceLines(ProfileFilePath(id, StoreFileName::Pop3), *incoming);
    commit.ReplaceLines(ProfileFilePath(id, StoreFileName::Smtp), *outgoing);
    commit.ReplaceLines(ProfileFilePath(id, StoreFileName::ReplyTemplates), session_.TemplateList);
    commit.Commit();
    // The keyring items the replaced server files named and no profile names any more.
    ForgetUnreferencedPasswords(before);
}

// In add mode the line is appended. For example, with three profiles the new index is 3. In edit
// mode the line at CurrentProfileIndex is replaced. In any other mode, or with an out-of-range
// index, the list comes back unchanged with index equal to CurrentProfileIndex.
LineList ProfileSessionController::ProfileListWith(const GeneralPageValues& values, int& index) const
{
    RProfileUnit profile = state_.CurrentProfile;
    profile.Name = values.name.trimmed();
    profile.Comments = values.comments.trimmed();
    const QString line = EncodeRecord(profile);
    LineList list = state_.ProfileList;
    index = state_.CurrentProfileIndex;
    if (state_.CurrentMode == ModeText::ProfileAddNew) {
        list.append(line);
        index = static_cast<int>(list.size()) - 1;
    } else if (state_.CurrentMode == ModeText::ProfileEdit && index >= 0 && index < list.size()) {
        list[index] = line;
    }
    return list;
}

void ProfileSessionController::Complete()
{
    // Keeps a second press, or a run outside a session, from writing anything.
    if (!open_)
        return;
    const GeneralPageValues values = ports_.page.GeneralValues();
    if (!PassesChecks(values))
        return;
    const QString id = state_.CurrentProfile.Id;
    // The folder must exist before the settings are applied and the files written.
    EnsureProfileFolderOrThrow(id);
    ApplySettings(values);
    WriteProfileFiles(id);
    // The list of profiles lives in the program folder, so it is written on its own, after the
    // profile's files; should it fail, the session stays open and "Complete editing" can be
    // pressed again. The list in memory follows the file.
    int index = -1;
    const LineList list = ProfileListWith(values, index);
    RequireSaved(SaveProfileList(list), ProgramFilePath(StoreFileName::ProfileList));
    state_.ProfileList = list;
    state_.CurrentProfileIndex = index;
    // Only sets ProDefault; an unchecked box leaves the primary profile as it was.
    if (values.primary && !id.isEmpty()) {
        state_.AppSettings.SetValue(SettingName::ProDefault, id);
        state_.PrimaryProfileId = id;
    }
    state_.CurrentProfile.Name = values.name.trimmed();
    state_.CurrentProfile.Comments = values.comments.trimmed();
    // Everything is saved by this point, so the working copies are dropped and the session closed
    // before the start page shows.
    ResetWorkingCopies();
    open_ = false;
    ports_.shell.EnterStartPage();
}

void ProfileSessionController::Cancel()
{
    // A completion that failed half-way may have put this session's new passwords into the
    // keyring; those that no profile's file names are let go.
    const QStringList madeForSession = KeyringReferencesIn((session_.IncomingList + session_.OutgoingList).join(u'\n'));
    ResetWorkingCopies();
    open_ = false;
    ForgetUnreferencedPasswords(madeForSession);
    ports_.shell.EnterStartPage();
}

} // namespace velmora
