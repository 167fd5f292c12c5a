/*
 * Operator mode for one profile. Opening loads the profile's settings, mail routes, reply
 * templates, submissions and replies into a fresh OperatorState, which replaces state_ only when
 * every step succeeds. The other commands move a current-form index over the submission list and
 * keep the list, its check boxes, the e-mail strip, the counters and the form view in step with
 * that index. The form view always decodes the current submission from its list line. Handlers are
 * set in the constructor and cleared in the destructor.
 */
#include "submissions/operator/OperatorController.h"

#include "mail/agents/MailAgentDetection.h"
#include "profiles/servers/ServerListRules.h"
#include "foundation/StoreError.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreCommit.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/ShellView.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/FormContent.h"
#include "submissions/operator/FormContentView.h"
#include "submissions/operator/ReplyLinks.h"
#include "submissions/operator/SubmissionListView.h"

#include <map>

namespace velmora {

namespace {

const QString Yes = QStringLiteral("yes");

// The last record of the list whose Default is "yes".
template <ServerRecord R>
std::optional<R> LastDefaultRoute(const LineList& lines)
{
    const QList<R> records = DecodeRecords<R>(lines);
    const qsizetype found = ServerListRules::LastDefault(records);
    // Empty when no record is marked default, which LoadRoutes turns into a refusal.
    return found < 0 ? std::nullopt : std::optional<R>(records[found]);
}

} // namespace

OperatorController::OperatorController(ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports)
    : shell_(shell), state_(state), commands_(commands), ports_(ports)
{
    RegisterCommands();
}

OperatorController::~OperatorController()
{
    // The window may outlive this: its commands must not reach it any more.
    for (const QString& name : {
        QStringLiteral("actMainWork01"),
        QStringLiteral("actSubmList02"),
        QStringLiteral("actSubmList_Select"),
        QStringLiteral("actSubmList_Unselect"),
        QStringLiteral("actSubmRev01"),
        QStringLiteral("actSubmRev02"),
        QStringLiteral("actSubmRev03"),
        QStringLiteral("actSubmMain01"),
        QStringLiteral("actSubm_ListContent"),
        QStringLiteral("actSubm_FormContent"),
    })
        commands_.SetHandler(name, {});
}

void OperatorController::RegisterCommands()
{
    // Each window command name is bound to a member function; each lambda copies its member
    // pointer and calls it on this.
    const QList<std::pair<const char*, void (OperatorController::*)()>> handlers{
        {"actMainWork01", &OperatorController::Open},
        {"actSubmList02", &OperatorController::ShowList},
        {"actSubmList_Select", &OperatorController::SelectAll},
        {"actSubmList_Unselect", &OperatorController::UnselectAll},
        {"actSubmRev01", &OperatorController::ShowForm},
        {"actSubmRev02", &OperatorController::NextForm},
        {"actSubmRev03", &OperatorController::PreviousForm},
        {"actSubmMain01", &OperatorController::BackToBeginning},
    };
    for (const auto& [name, method] : handlers)
        commands_.SetHandler(QString::fromLatin1(name), [this, run = method] { (this->*run)(); });
    // These two are added here rather than taken from the window, so EmailCorrection can rebuild
    // the list or redraw the form by name.
    commands_.Add(QStringLiteral("actSubm_ListContent"), QString(), -1, [this] { RebuildList(); });
    commands_.Add(QStringLiteral("actSubm_FormContent"), QString(), -1, [this] { RenderCurrentForm(); });
}

void OperatorController::Refuse(const QString& text)
{
    (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

void OperatorController::Open()
{
    // Bounds-checked here because LoadProfile indexes the profile list with it.
    if (shell_.CurrentProfileIndex < 0 || shell_.CurrentProfileIndex >= shell_.ProfileList.size()) {
        Refuse(QStringLiteral("You have not chosen a profile from the list."));
        return;
    }
    // Built aside and taken over only when the opening succeeds, so a refusal leaves the mode
    // that was on screen (and its state) as it was.
    OperatorState loaded;
    // An exception from LoadProfile or LoadLists also leaves state_ untouched, as only loaded is
    // written before the move.
    LoadProfile(loaded);
    if (!LoadRoutes(loaded))
        return;
    LoadLists(loaded);
    // Marked before the move, so the first list shown already reflects the replies.
    MarkRepliedForms(loaded);
    loaded.IsOpen = true;
    // No form is current after opening, so the counter reads "Current form : 0".
    loaded.CurrentFormIndex = -1;
    state_ = std::move(loaded);
    // The shell's copy of the profile is set only once the move has happened.
    shell_.CurrentProfile = state_.CurrentProfile;
    // The list is filled before the mode switch shows it.
    RebuildList();
    ports_.shell.EnterOperatorList(true);
    ShowListTitle();
}

QString OperatorController::ListTitle(const QString& profileName)
{
    QString title = profileName;
    for (QChar& c : title) {
        // Only ASCII letters are raised, so "shop é" becomes "SHOP é : List of submissions".
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return title + QStringLiteral(" : List of submissions");
}

void OperatorController::ShowListTitle()
{
    ports_.view.SetModeTitle(ListTitle(state_.CurrentProfile.Name));
}

void OperatorController::LoadProfile(OperatorState& loaded)
{
    loaded.CurrentProfile = DecodeRecord<RProfileUnit>(shell_.ProfileList[shell_.CurrentProfileIndex]);
    const QString id = loaded.CurrentProfile.Id;
    EnsureProfileFolderOrThrow(id);
    loaded.ProfileFolder = ProfileFolder(id);
    // A command that broke off is finished (or dropped) before any file of the folder is read.
    StoreCommit::Recover(loaded.ProfileFolder);
    // Read after Recover, so the settings and structure are what a finished commit left.
    loaded.ProfileSettings = LoadProfileSettings(id);
    loaded.FormStructure = LoadFormStruct(id);
}

bool OperatorController::LoadRoutes(OperatorState& loaded)
{
    const QString id = loaded.CurrentProfile.Id;
    // Detected once and used for both server lists.
    const InstalledMailAgents agents = DetectMailAgents(ports_.agents);
    const auto incoming = LastDefaultRoute<RPOP3Host>(ServerListRules::CheckAgentRows<RPOP3Host>(LoadPop3List(id), agents));
    // POP3 is checked first; a missing incoming route refuses without SMTP being looked at.
    if (!incoming) {
        Refuse(QStringLiteral("You are either missing the required mail agents or POP3 servers for receiving incoming "
                              "submissions, or you did not set one of them as default."));
        return false;
    }
    loaded.IncomingRoute = *incoming;
    const auto outgoing = LastDefaultRoute<RSMTPHost>(ServerListRules::CheckAgentRows<RSMTPHost>(LoadSmtpList(id), agents));
    if (!outgoing) {
        Refuse(QStringLiteral("You are either missing the required mail agents or SMTP servers for sending out "
                              "replies, or you did not set one of them as default."));
        return false;
    }
    loaded.OutgoingRoute = *outgoing;
    return true;
}

void OperatorController::LoadLists(OperatorState& loaded)
{
    const QString id = loaded.CurrentProfile.Id;
    loaded.TemplateList = LoadReplyTemplates(id);
    loaded.DefaultTemplateIndex = -1;
    for (qsizetype i = 0; i < loaded.TemplateList.size(); ++i) {
        // The loop never stops early, so with several defaults the last one wins; the index stays
        // -1 when none is marked.
        if (DecodeRecord<RReplyUnit>(loaded.TemplateList[i]).Default == Yes)
            loaded.DefaultTemplateIndex = int(i);
    }
    loaded.SubmTempPath = ProfileFilePath(id, StoreFileName::SubmTemp);
    loaded.SubmPermPath = ProfileFilePath(id, StoreFileName::SubmPerm);
    loaded.ReplTempPath = ProfileFilePath(id, StoreFileName::ReplTemp);
    loaded.ReplPermPath = ProfileFilePath(id, StoreFileName::ReplPerm);
    loaded.DbMainPath = ProfileFilePath(id, StoreFileName::DbMain);
    loaded.SubmissionList = OperatorLines::Load(loaded.SubmTempPath);
    loaded.ReplyList = LoadReplies(id);
}

void OperatorController::MarkRepliedForms(OperatorState& loaded)
{
    // There is nothing to mark when either list is empty.
    if (loaded.SubmissionList.isEmpty() || loaded.ReplyList.isEmpty())
        return;
    // One index of the replies, then one pass over the submissions. A "yes" is never reset.
    // Only lines whose Id (the text before the first terminator) has a reply and whose row does
    // not show the reply yet are decoded; the changed lines are put back in one pass.
    const ReplyLinks links(loaded.ReplyList);
    const OperatorLines& lines = loaded.SubmissionList;
    std::map<qsizetype, QString> marked;
    LinePieces pieces;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines.LineBytes(i);
        // end is the length of the Id, the bytes before the first field terminator; a line without
        // a terminator is skipped.
        const qsizetype end = line.indexOf(FieldTerminator.toLatin1());
        if (end < 0 || !links.HasReply(lines.Text(line.first(end))))
            continue;
        // When the line cannot be split into the expected pieces, the full decode below decides.
        if (lines.Pieces(i, SubmissionPiece::Count, pieces) && pieces[SubmissionPiece::Replied] == QByteArrayView("yes"))
            continue; // marked already
        RMailUnitIn submission = DecodeRecord<RMailUnitIn>(lines.at(i));
        // The decoded record is tested again before it is re-encoded, so only lines that really
        // change go into marked.
        if (submission.Replied != Yes && links.HasReply(submission.Id)) {
            submission.Replied = Yes;
            // The map keeps one entry per line, with the indices in ascending order, for
            // ReplaceMany.
            marked.emplace(i, EncodeRecord(submission));
        }
    }
    loaded.SubmissionList.ReplaceMany(marked);
}

void OperatorController::RebuildList()
{
    // Cleared first, so the strip stays empty when no form is current.
    ports_.list.SetListEmail(QString());
    // Every rebuild clears the check boxes: a bulk command acts only on forms checked on the list
    // as it now stands, never on checks set before a receive, a reply or a removal. The list makes
    // each row from its line when it shows it.
    state_.Checked.assign(static_cast<size_t>(state_.SubmissionList.size()), 0);
    ports_.list.ShowSubmissionRows(state_);
    // An index that no longer points into the list leaves no form current.
    if (!state_.HasCurrentForm())
        state_.CurrentFormIndex = -1;
    // Called after the index is settled, so a form that dropped out of the list counts as "Current
    // form : 0".
    SetCounters();
    ports_.list.SelectSubmissionRow(state_.CurrentFormIndex);
    if (state_.HasCurrentForm()) {
        const SubmissionRow current = SubmissionRowAt(state_, state_.CurrentFormIndex);
        ports_.list.SetListEmail(current.email);
        // A reply written or deleted in the form view shows on its marker at once.
        ports_.form.SetReplyMarkerVisible(current.replied);
    }
}

void OperatorController::SetCounters()
{
    commands_.SetCaption(QStringLiteral("actRecordsTotal"),
                         QStringLiteral("Total forms : %1").arg(state_.SubmissionList.size()));
    commands_.SetCaption(QStringLiteral("actRepliesCurrent"),
                         QStringLiteral("Total replies : %1").arg(state_.ReplyList.size()));
    // The index is 0-based and the caption 1-based.
    commands_.SetCaption(QStringLiteral("actRecordsCurrent"),
                         QStringLiteral("Current form : %1").arg(state_.CurrentFormIndex + 1));
}

void OperatorController::OnListClicked(int row)
{
    // A click outside the rows, or on an empty list, leaves no form current.
    state_.CurrentFormIndex = row >= 0 && row < state_.SubmissionList.size() ? row : -1;
    ports_.list.SetListEmail(QString());
    SetCounters();
    if (state_.HasCurrentForm())
        ports_.list.SetListEmail(SubmissionRowAt(state_, state_.CurrentFormIndex).email);
}

void OperatorController::ShowList()
{
    RebuildList();
    ports_.shell.EnterOperatorList(false);
    ShowListTitle();
    ports_.list.FocusSubmissionList();
}

void OperatorController::SelectAll()
{
    SetAllChecked(true);
}

void OperatorController::UnselectAll()
{
    SetAllChecked(false);
}

void OperatorController::SetAllChecked(bool checked)
{
    // Nothing to check on an empty list, and the view is not told.
    if (state_.SubmissionList.isEmpty())
        return;
    state_.Checked.assign(static_cast<size_t>(state_.SubmissionList.size()), checked ? 1 : 0);
    ports_.list.ChecksChanged();
}

void OperatorController::ShowForm()
{
    if (!state_.HasCurrentForm()) {
        // Reset, so an out-of-range index does not linger.
        state_.CurrentFormIndex = -1;
        Refuse(QStringLiteral("You have not chosen a submission form from the list."));
        return;
    }
    // The form view gets the form's 1-based number.
    ports_.shell.EnterOperatorForm(state_.CurrentFormIndex + 1);
    ShowCurrentFormDetails();
}

void OperatorController::ShowCurrentFormDetails()
{
    // Needs a current form; each caller checks HasCurrentForm or sets a valid index first.
    state_.CurrentSubmission = DecodeRecord<RMailUnitIn>(state_.SubmissionList[state_.CurrentFormIndex]);
    RenderCurrentForm();
    ports_.form.SetFormEmail(state_.CurrentSubmission.Email);
    ports_.form.SetReplyMarkerVisible(state_.CurrentSubmission.Replied == Yes);
}

void OperatorController::RenderCurrentForm()
{
    if (state_.FormStructure.isEmpty()) {
        // Cleared first, so one form's values never stay under another form's title.
        ports_.form.ShowFormContent({});
        Refuse(QStringLiteral("Web Form structure has not been found."));
        return;
    }
    // BuildFormContent throws ConversionError for a structure line that does not decode; the box
    // then keeps what it showed before.
    ports_.form.ShowFormContent(BuildFormContent(state_.FormStructure, state_.CurrentSubmission));
}

void OperatorController::NextForm()
{
    if (!state_.HasCurrentForm()) {
        state_.CurrentFormIndex = -1;
        Refuse(QStringLiteral("You have not chosen a submission form from the list."));
        return;
    }
    // At the last form the index stays where it is, and after the refusal the row is selected
    // again.
    if (state_.CurrentFormIndex + 1 < state_.SubmissionList.size()) {
        MoveTo(state_.CurrentFormIndex + 1);
        return;
    }
    Refuse(QStringLiteral("This is the last submission in the list. You cannot go further."));
    ReselectInList();
}

void OperatorController::PreviousForm()
{
    if (!state_.HasCurrentForm()) {
        state_.CurrentFormIndex = -1;
        Refuse(QStringLiteral("You have not chosen a submission form from the list."));
        return;
    }
    if (state_.CurrentFormIndex > 0) {
        MoveTo(state_.CurrentFormIndex - 1);
        return;
    }
    Refuse(QStringLiteral("This is the first submission in the list."));
    ReselectInList();
}

void OperatorController::ReselectInList()
{
    ports_.list.SelectSubmissionRow(state_.CurrentFormIndex);
    // Focus moves to the list only while list mode is on screen.
    if (shell_.CurrentMode == QLatin1String("subm-list"))
        ports_.list.FocusSubmissionList();
}

void OperatorController::MoveTo(int index)
{
    state_.CurrentFormIndex = index;
    // The row is selected before the e-mail strip, the title and the form are set for it.
    ReselectInList();
    // After a rebuild that selects a row the e-mail strip shows that row's address.
    ports_.list.SetListEmail(SubmissionRowAt(state_, index).email);
    ports_.view.SetModeTitle(QStringLiteral("CURRENT FORM : #%1").arg(index + 1));
    ShowCurrentFormDetails();
    // Counters are set last, after the index they show has changed.
    SetCounters();
}

void OperatorController::BackToBeginning()
{
    // Every loaded list, path and route is dropped, so the next open reads everything from the
    // profile's files again.
    state_ = OperatorState();
    ports_.shell.EnterStartPage();
}

} // namespace velmora
