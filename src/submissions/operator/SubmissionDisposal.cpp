/*
 * Handles the two commands that discard submissions. Dispose picks the forms and asks for
 * confirmation. Discard then builds the new submission and reply lists, writes them and any
 * archive records in one commit, and only afterwards swaps them into OperatorState. The screen is
 * refreshed by running other commands, and MoveOnFromFormView chooses which form the form view
 * shows next.
 */
#include "submissions/operator/SubmissionDisposal.h"

#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellMode.h"
#include "shell/core/ShellState.h"
#include "foundation/StoreCommit.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/operator/OperatorFiles.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/ReplyLinks.h"
#include "submissions/operator/SubmissionListView.h"

#include <optional>
#include <vector>

namespace velmora {

SubmissionDisposal::SubmissionDisposal(const ShellState& shell, OperatorState& state, CommandRegistry& commands,
                                       Ports ports)
    : shell_(shell), state_(state), commands_(commands), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actSubmList05"), [this] { Remove(); });
    commands_.SetHandler(QStringLiteral("actSubmList06"), [this] { MoveToDatabase(); });
}

SubmissionDisposal::~SubmissionDisposal()
{
    // The window may outlive this: its commands must not reach it any more.
    for (const QString& name : {
        QStringLiteral("actSubmList05"),
        QStringLiteral("actSubmList06"),
    })
        commands_.SetHandler(name, {});
}

// SubmissionIntake encodes this same record for a received form and compares its Email, Name and
// Date pieces with stored ones, so a change here changes which forms count as already archived.
RDatabaseUnit SubmissionDisposal::ArchiveRecord(const RMailUnitIn& submission)
{
    RDatabaseUnit record;
    record.Id = submission.Id;
    record.Reserved = submission.Reserved1;
    record.Email = submission.Email;
    record.Name = submission.Name;
    record.Date = submission.Date;
    return record;
}

void SubmissionDisposal::Remove()
{
    Dispose(Disposal::Remove);
}

void SubmissionDisposal::MoveToDatabase()
{
    Dispose(Disposal::Archive);
}

bool SubmissionDisposal::InFormView() const
{
    return shell_.CurrentMode == ModeText::SubmCurrentForm;
}

void SubmissionDisposal::Dispose(Disposal disposal)
{
    const QList<int> chosen = ChosenForms(disposal);
    // Nothing is written when no form was chosen or the user cancels; ChosenForms has already
    // shown its message.
    if (chosen.isEmpty() || !Confirmed())
        return;
    Discard(chosen, disposal);
    if (InFormView())
        MoveOnFromFormView();
    else
        commands_.Run(QStringLiteral("actSubm_ListContent"));
}

QList<int> SubmissionDisposal::ChosenForms(Disposal disposal)
{
    if (InFormView()) {
        if (state_.HasCurrentForm())
            return {state_.CurrentFormIndex};
        (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted,
                                        QStringLiteral("You have not chosen a submission form from the list."));
        return {};
    }
    QList<int> checked;
    // Out-of-range rows are dropped so that Discard can index SubmissionList and its flags without
    // checks.
    for (int row : state_.CheckedRows()) {
        if (row >= 0 && row < state_.SubmissionList.size())
            checked.append(row);
    }
    if (checked.isEmpty()) {
        const QString text = disposal == Disposal::Remove
            ? QStringLiteral("You have not selected any submission forms to be removed from the list.")
            : QStringLiteral("You have not selected any submission forms to be deleted.");
        (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
    }
    return checked;
}

bool SubmissionDisposal::Confirmed()
{
    // Any answer other than Cancel counts as consent.
    return ports_.messages.GetAnswer(MessageKinds::Question, MessageKinds::Confirm,
                                     QStringLiteral("Be advised that both the submission form and its reply will be "
                                                    "deleted. Do you want to proceeed?"))
        != MessageKinds::Cancel;
}

void SubmissionDisposal::Discard(const QList<int>& indices, Disposal disposal)
{
    // Lines are marked and the lists compacted once; each form loses the last of its replies.
    std::vector<char> removed(size_t(state_.SubmissionList.size()), 0);
    ReplyLinks replies(state_.ReplyList);
    LineList archived;
    for (int index : indices) {
        const auto submission = DecodeRecord<RMailUnitIn>(state_.SubmissionList[index]);
        removed[size_t(index)] = 1;
        if (disposal == Disposal::Archive)
            archived.append(EncodeRecord(ArchiveRecord(submission)));
        // The Id decoded from the submission line selects the reply; a form without a reply marks
        // nothing.
        replies.MarkLastReply(submission.Id);
    }
    OperatorLines submissions = state_.SubmissionList.Without(removed);
    // One commit: the forms leave submtemp.vdb, their replies repltemp.vdb and their records are
    // added at the end of dbmain.vdb (never read here) together, or nothing changes.
    StoreCommit commit(state_.ProfileFolder);
    commit.Replace(state_.SubmTempPath, submissions.Joined());
    LineList kept;
    // repltemp.vdb is rewritten only when some reply was marked, so discarding forms that have no
    // replies leaves it untouched.
    if (replies.AnyMarked()) {
        kept = replies.Remaining(state_.ReplyList);
        commit.ReplaceLines(state_.ReplTempPath, kept);
    }
    if (disposal == Disposal::Archive)
        commit.AppendLines(state_.DbMainPath, archived);
    // The Id index of dbmain.vdb follows the records added, when it was current before.
    std::optional<ArchivedIdIndex::IndexedAppend> index;
    // Created before the commit and told Committed only after the commit returns. If
    // CommitOperatorFiles throws, the index, the lists in memory and the screen are left
    // unchanged.
    if (disposal == Disposal::Archive)
        index.emplace(state_.DbMainPath);
    CommitOperatorFiles(state_, commit);
    if (index)
        index->Committed();
    state_.SubmissionList = std::move(submissions);
    if (replies.AnyMarked())
        state_.ReplyList = std::move(kept);
}

void SubmissionDisposal::MoveOnFromFormView()
{
    const qsizetype left = state_.SubmissionList.size();
    // With no form left there is nothing to show, so the current index is cleared and
    // actSubmList02 runs instead.
    if (left == 0) {
        state_.CurrentFormIndex = -1;
        commands_.Run(QStringLiteral("actSubmList02"));
        return;
    }
    // Example: of three forms, removing index 2 leaves two, so 2 becomes 0. Removing index 0 keeps
    // index 0, which now shows the former second form.
    if (state_.CurrentFormIndex >= left)
        state_.CurrentFormIndex = 0;
    // The list behind the form view and the counters follow the files too.
    commands_.Run(QStringLiteral("actSubm_ListContent"));
    commands_.Run(QStringLiteral("actSubmRev01"));
}

} // namespace velmora
