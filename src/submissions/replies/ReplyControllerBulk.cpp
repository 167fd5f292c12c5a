// ReplyController: the commands that act on many forms, "Reply to all forms" and "Delete
// selected replies".
#include "submissions/replies/ReplyController.h"

#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellState.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/ReplyLinks.h"
#include "submissions/operator/SubmissionListView.h"
#include "composer/ReplyComposition.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/ReplyWork.h"

namespace velmora {

namespace T = ReplyTexts;

void ReplyController::ReplyToAll()
{
    if (state_.SubmissionList.isEmpty()) {
        Refuse(T::NothingToReplyTo);
        return;
    }
    work_.ForAllForms = true;
    // No reply is replaced, because RepliesForAllForms builds a new outbox: once committed, the
    // earlier replies of every form are gone.
    work_.CurrentReplyIndex = -1;
    // The first form stands in as CurrentSubmission so StartNewReply and a default template's fill
    // have a form to work from.
    state_.CurrentSubmission = DecodeRecord<RMailUnitIn>(state_.SubmissionList.first());
    StartNewReply(state_.CurrentSubmission);
    // The reply stands for every form: it names no form or receiver until each form gets its copy.
    state_.CurrentReply.Id.clear();
    state_.CurrentReply.SubmissionId.clear();
    state_.CurrentReply.RecipientEmail.clear();
    state_.CurrentReply.RecipientName.clear();
    if (work_.ChosenTemplateIndex != -1) {
        const RReplyUnit t = DecodeRecord<RReplyUnit>(state_.TemplateList.at(work_.ChosenTemplateIndex));
        (void)ports_.messages.GetAnswer(T::Info, T::TemplateCaption, T::TemplateUsed + t.Name);
    }
    const bool ok = RunEditor();
    // ForAllForms is reset whether or not OK was pressed, so later single-form runs do not open
    // with locked text.
    work_.ForAllForms = false;
    if (!ok)
        return;

    std::optional<RReplyUnit> inUse;
    // The index is range-checked again; outside the list no template is in use, and every form
    // gets the editor's text unchanged.
    if (work_.ChosenTemplateIndex >= 0 && work_.ChosenTemplateIndex < state_.TemplateList.size())
        inUse = DecodeRecord<RReplyUnit>(state_.TemplateList.at(work_.ChosenTemplateIndex));
    LineList submissions = state_.SubmissionList;
    LineList replies = RepliesForAllForms(submissions, inUse);
    CommitLists(std::move(replies), std::move(submissions));
    (void)ports_.messages.GetAnswer(T::Info, T::Completed, T::AllPrepared);
    // "List of submitted forms": the list is shown, also when the command came from the form view.
    commands_.Run(QStringLiteral("actSubmList02"));
}

LineList ReplyController::RepliesForAllForms(LineList& submissions, const std::optional<RReplyUnit>& inUse)
{
    // Only a non-HTML template has its text filled per form; with an HTML template or none, every
    // reply copies the shared text or page.
    const bool fillText = inUse && inUse->Format != QLatin1String("html");
    // shared is the editor's result; each form's copy starts from it and gets its own Id, form
    // link and receiver.
    const RMailUnitOut shared = state_.CurrentReply;
    const QStringList fieldNames = fillText ? StructureFieldNames(state_.FormStructure) : QStringList();
    LineList replies;
    replies.reserve(submissions.size());
    for (qsizetype i = 0; i < submissions.size(); ++i) {
        RMailUnitIn form = DecodeRecord<RMailUnitIn>(submissions.at(i));
        form.Replied = QStringLiteral("yes");
        submissions[i] = EncodeRecord(form);
        RMailUnitOut reply = shared;
        reply.Id = form.Id + RandomLetters(3);
        reply.SubmissionId = form.Id;
        reply.RecipientEmail = form.Email;
        reply.RecipientName = form.Name;
        if (fillText)
            reply.Text = FillReplyTags(inUse->Text, fieldNames, form.Body, {form.Name, form.Email});
        replies.append(EncodeRecord(reply));
        // After the loop CurrentSubmission holds the last form.
        state_.CurrentSubmission = std::move(form);
    }
    return replies;
}

void ReplyController::DeleteReplies()
{
    // The form view removes the reply of the form on show; any other mode works on the checked
    // rows of the list.
    if (shell_.CurrentMode == QLatin1String("subm-current_form"))
        DeleteFormViewReply();
    else
        DeleteCheckedReplies();
}

void ReplyController::DeleteFormViewReply()
{
    // With no current form nothing happens, and no message is shown.
    if (!state_.HasCurrentForm())
        return;
    // Only Cancel stops; any other answer goes ahead.
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::DeleteFormReplyQuestion) == T::Cancel)
        return;
    const int index = state_.CurrentFormIndex;
    LineList submissions = state_.SubmissionList;
    SetReplied(submissions, index, false);
    const QString id = DecodeRecord<RMailUnitIn>(submissions.at(index)).Id;
    LineList replies = state_.ReplyList;
    // FindReply searches state_.ReplyList, and replies is an unchanged copy of it, so the index is
    // valid in replies.
    if (const int reply = FindReply(state_, id); reply != -1)
        replies.removeAt(reply);
    CommitLists(std::move(replies), std::move(submissions));
    commands_.Run(QStringLiteral("actSubmRev01"));
}

void ReplyController::DeleteCheckedReplies()
{
    if (state_.SubmissionList.isEmpty() || state_.ReplyList.isEmpty()) {
        Refuse(T::NoRepliesInList);
        return;
    }
    QList<std::pair<int, QString>> replied; // row and form Id of each checked form with a reply
    for (const int row : state_.CheckedRows()) {
        // Checked rows outside the list are skipped, not refused.
        if (row < 0 || row >= state_.SubmissionList.size())
            continue;
        const RMailUnitIn form = DecodeRecord<RMailUnitIn>(state_.SubmissionList.at(row));
        // Only forms marked "yes" count: for example, with rows 1 and 4 checked and only row 4
        // replied, only row 4 is changed.
        if (form.Replied == QLatin1String("yes"))
            replied.append({row, form.Id});
    }
    if (replied.isEmpty()) {
        Refuse(T::NoRepliesChecked);
        return;
    }
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::DeleteRepliesQuestion) == T::Cancel)
        return;
    ReplyLinks links(state_.ReplyList);
    LineList submissions = state_.SubmissionList;
    for (const auto& [row, id] : replied) {
        SetReplied(submissions, row, false);
        links.MarkLastReply(id);
    }
    // The unmarked forms and the shortened outbox are written in one commit.
    CommitLists(links.Remaining(state_.ReplyList), std::move(submissions));
    commands_.Run(QStringLiteral("actSubm_ListContent"));
}

} // namespace velmora
