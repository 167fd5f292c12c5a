/*
 * Registers the reply commands and runs the two single-form ones. ReplyToForm and EditReply follow
 * one path. LoadCurrentForm decodes the chosen form and finds its reply. RunEditor prepares the
 * editor model, may ask for a source, and shows the editor. On OK the result goes into copies of
 * the lists, which CommitLists writes together and only then adopts. state_ holds the lists and
 * current records, and work_ holds the index of the reply in hand and the chosen template;
 * ReplyEditorController reads and writes both.
 */
#include "submissions/replies/ReplyController.h"

#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreCommit.h"
#include "shell/core/ShellState.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionListView.h"
#include "submissions/replies/ReplyDialogPorts.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/ReplyWork.h"

namespace velmora {

namespace T = ReplyTexts;

ReplyController::ReplyController(ShellState& shell, OperatorState& state, ReplyWork& work, CommandRegistry& commands,
                                 ReplyEditorController& editor, Ports ports)
    : shell_(shell), state_(state), work_(work), commands_(commands), editor_(editor), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actSubmList03"), [this] { ReplyToForm(); });
    commands_.SetHandler(QStringLiteral("actSubmMain04"), [this] { ReplyToAll(); });
    commands_.SetHandler(QStringLiteral("actSubmList07"), [this] { DeleteReplies(); });
    // actSubmList04 may already exist in the registry: it then only gets its handler, otherwise it
    // is added with the label "Edit reply".
    if (commands_.Contains(QStringLiteral("actSubmList04")))
        commands_.SetHandler(QStringLiteral("actSubmList04"), [this] { EditReply(); });
    else
        commands_.Add(QStringLiteral("actSubmList04"), QStringLiteral("Edit reply"), -1, [this] { EditReply(); });
}

void ReplyController::Refuse(const QString& text)
{
    (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, text);
}

int ReplyController::FindReply(const OperatorState& state, const QString& submissionId)
{
    // The scan runs from the end, so the last match wins: with replies to form A at 0 and 3 the
    // result is 3.
    for (qsizetype i = state.ReplyList.size() - 1; i >= 0; --i)
        if (DecodeRecord<RMailUnitOut>(state.ReplyList.at(i)).SubmissionId == submissionId)
            return static_cast<int>(i);
    return -1;
}

bool ReplyController::LoadCurrentForm()
{
    if (!state_.HasCurrentForm()) {
        Refuse(T::NoFormChosen);
        return false;
    }
    state_.CurrentSubmission = DecodeRecord<RMailUnitIn>(state_.SubmissionList.at(state_.CurrentFormIndex));
    work_.CurrentReplyIndex = FindReply(state_, state_.CurrentSubmission.Id);
    // CurrentReply is cleared first so a form without a reply never shows the previous form's
    // reply.
    state_.CurrentReply = ClearRecord<RMailUnitOut>();
    if (work_.CurrentReplyIndex != -1)
        state_.CurrentReply = DecodeRecord<RMailUnitOut>(state_.ReplyList.at(work_.CurrentReplyIndex));
    return true;
}

void ReplyController::StartNewReply(const RMailUnitIn& form)
{
    RMailUnitOut& r = state_.CurrentReply;
    r = ClearRecord<RMailUnitOut>();
    // The Id is the form's Id followed by RandomLetters(3); SubmissionId keeps the plain form Id
    // that FindReply matches on.
    r.Id = form.Id + RandomLetters(3);
    r.SubmissionId = form.Id;
    r.ProfileId = state_.CurrentProfile.Id;
    r.RecipientEmail = form.Email;
    r.RecipientName = form.Name;
    r.ServerSenderEmail = state_.OutgoingRoute.SenderEmail;
    r.Format = QStringLiteral("text");
    work_.ChosenTemplateIndex = -1;
    // A default template is applied only when its index lies inside TemplateList; otherwise
    // ChosenTemplateIndex stays -1 and the reply starts as plain text. FillFromTemplate reads
    // CurrentSubmission, so that must be set before this call.
    const int def = state_.DefaultTemplateIndex;
    if (def >= 0 && def < state_.TemplateList.size()) {
        editor_.FillFromTemplate(DecodeRecord<RReplyUnit>(state_.TemplateList.at(def)));
        work_.ChosenTemplateIndex = def;
    }
}

bool ReplyController::RunEditor()
{
    editor_.Prepare();
    editor_.AskForSource();
    // On cancel TakeResult is skipped and the callers store nothing, so files and lists stay
    // unchanged.
    if (!ports_.editor.RunReplyEditor())
        return false;
    editor_.TakeResult();
    return true;
}

void ReplyController::StoreCurrentReply(LineList& replies) const
{
    const QString line = EncodeRecord(state_.CurrentReply);
    // -1 means the form had no reply, so the new one is appended; otherwise the old line is
    // replaced in place.
    if (work_.CurrentReplyIndex == -1)
        replies.append(line);
    else
        replies[work_.CurrentReplyIndex] = line;
}

void ReplyController::SetReplied(LineList& submissions, int formIndex, bool replied)
{
    RMailUnitIn form = DecodeRecord<RMailUnitIn>(submissions.at(formIndex));
    // Replied is stored as the text "yes" or "no".
    form.Replied = replied ? QStringLiteral("yes") : QStringLiteral("no");
    submissions[formIndex] = EncodeRecord(form);
}

void ReplyController::CommitLists(LineList replies, std::optional<LineList> submissions)
{
    // CommitLists takes the lists by value and moves them into state_ only after Commit returns,
    // so if Commit throws, the memory lists stay as they were.
    StoreCommit commit(state_.ProfileFolder);
    commit.ReplaceLines(state_.ReplTempPath, replies);
    if (submissions)
        commit.ReplaceLines(state_.SubmTempPath, *submissions);
    commit.Commit();
    state_.ReplyList = std::move(replies);
    if (submissions)
        state_.SubmissionList = std::move(*submissions);
}

void ReplyController::ReplyToForm()
{
    work_.ForAllForms = false;
    if (!LoadCurrentForm())
        return;
    if (work_.CurrentReplyIndex == -1)
        StartNewReply(state_.CurrentSubmission);
    if (!RunEditor())
        return;
    LineList replies = state_.ReplyList;
    StoreCurrentReply(replies);
    LineList submissions = state_.SubmissionList;
    SetReplied(submissions, state_.CurrentFormIndex, true);
    CommitLists(std::move(replies), std::move(submissions));
    // This is reached only when the commit did not throw.
    commands_.Run(QStringLiteral("actSubm_ListContent"));
}

void ReplyController::EditReply()
{
    work_.ForAllForms = false;
    if (!LoadCurrentForm())
        return;
    // Unlike ReplyToForm, EditReply never creates a reply.
    if (work_.CurrentReplyIndex == -1) {
        Refuse(T::FormWithoutReply);
        return;
    }
    if (!RunEditor())
        return;
    LineList replies = state_.ReplyList;
    StoreCurrentReply(replies);
    // Only the outbox changes: the form already has Replied "yes" because it has a reply.
    CommitLists(std::move(replies), std::nullopt);
    // The edited form's row is selected again in the list view.
    ports_.list.SelectSubmissionRow(state_.CurrentFormIndex);
}

} // namespace velmora
