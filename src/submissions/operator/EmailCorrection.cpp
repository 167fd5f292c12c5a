/*
 * Corrects the submitter's address of the current form. Correct reads the address shown on screen
 * and asks the dialog for a new one through AskNewEmail, with RefusalOf as the dialog's check.
 * Apply then writes the submission line, and every reply whose SubmissionId matches it, through
 * one StoreCommit. Apply changes copies of state_'s lists and moves them in only after the commit;
 * then the list command, and in form view the form command, are run so the views show the stored
 * data.
 */
#include "submissions/operator/EmailCorrection.h"

#include "mail/message/MailAddressList.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellMode.h"
#include "shell/core/ShellState.h"
#include "submissions/operator/ChangeEmailDialogPort.h"
#include "submissions/operator/FormContentView.h"
#include "foundation/StoreCommit.h"
#include "submissions/operator/OperatorFiles.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionListView.h"

namespace velmora {

EmailCorrection::EmailCorrection(const ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports)
    : shell_(shell), state_(state), commands_(commands), ports_(ports)
{
    // Both commands share one handler; Correct itself picks the view from the shell's current
    // mode.
    commands_.SetHandler(QStringLiteral("actDBEmail_Form"), [this] { Correct(); });
    commands_.SetHandler(QStringLiteral("actDBEmail_List"), [this] { Correct(); });
}

EmailCorrection::~EmailCorrection()
{
    // The window may outlive this: its commands must not reach it any more.
    for (const QString& name : {
        QStringLiteral("actDBEmail_Form"),
        QStringLiteral("actDBEmail_List"),
    })
        commands_.SetHandler(name, {});
}

QString EmailCorrection::BodyWithEmail(const QString& body, const QString& newEmail)
{
    // The same tags GetFieldValue finds: the first opening tag and the first closing tag.
    const QString open = QStringLiteral("<!email>");
    const qsizetype start = body.indexOf(open);
    const qsizetype end = body.indexOf(QStringLiteral("</!email>"));
    // Unchanged when either tag is missing, when the closing tag comes first, or when the value
    // between the tags is empty (end equal to start plus the opening tag's 8 characters).
    if (start < 0 || end < 0 || end <= start + open.size())
        return body;
    // For "a<!email>x@y</!email>b", start is 1 and end is 12, so the text becomes "a<!email>",
    // then the new address, then "</!email>b".
    return body.left(start + open.size()) + newEmail + body.mid(end);
}

void EmailCorrection::Refuse(const QString& text)
{
    (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

void EmailCorrection::Correct()
{
    const From from = shell_.CurrentMode == ModeText::SubmCurrentForm ? From::Form : From::List;
    const QString shown = from == From::Form ? ports_.form.FormEmail() : ports_.list.ListEmail();
    // The address shown in the view is checked as well as the state, so a current form whose
    // e-mail strip is blank is also refused.
    if (!state_.HasCurrentForm() || shown.trimmed().isEmpty()) {
        Refuse(QStringLiteral("You have not chosen a submission form for which you want to update the e-mail."));
        return;
    }
    // Decoded again from the stored line, so the dialog starts from the address as stored, not
    // from an older copy.
    state_.CurrentSubmission = DecodeRecord<RMailUnitIn>(state_.SubmissionList[state_.CurrentFormIndex]);
    const QString newEmail = AskNewEmail(state_.CurrentSubmission.Email);
    if (newEmail.isEmpty())
        return;
    Apply(newEmail);
    // The list (also the one behind the form view) shows the new address.
    commands_.Run(QStringLiteral("actSubm_ListContent"));
    if (from == From::Form)
        commands_.Run(QStringLiteral("actSubmRev01"));
}

QString EmailCorrection::RefusalOf(const QString& typed, const QString& oldEmail)
{
    const QString newEmail = typed.trimmed().toLower();
    // Blank is the dialog's own refusal; a change of letter case alone is no change.
    if (newEmail.isEmpty() || newEmail == oldEmail.toLower() || MailAddressList::IsValidAddress(newEmail))
        return {};
    return QStringLiteral("\"%1\" is not a valid e-mail address.").arg(newEmail);
}

QString EmailCorrection::AskNewEmail(const QString& oldEmail)
{
    // An address that is not valid is refused by the dialog, which stays open with the text.
    const std::optional<QString> typed =
        ports_.dialog.AskNewEmail(oldEmail, [&oldEmail](const QString& text) { return RefusalOf(text, oldEmail); });
    // The result is checked again, so a text the check refuses never reaches Apply even if the
    // dialog returns it.
    if (!typed || !RefusalOf(*typed, oldEmail).isEmpty())
        return {};
    const QString newEmail = typed->trimmed().toLower();
    if (newEmail.isEmpty() || newEmail == oldEmail.toLower())
        return {};
    return newEmail;
}

void EmailCorrection::Apply(const QString& newEmail)
{
    // Copies: if the commit throws, state_ still holds the old submission, list and replies.
    RMailUnitIn submission = state_.CurrentSubmission;
    submission.Email = newEmail;
    submission.Body = BodyWithEmail(submission.Body, newEmail);
    OperatorLines submissions = state_.SubmissionList;
    submissions.Replace(state_.CurrentFormIndex, EncodeRecord(submission));

    LineList replies = state_.ReplyList;
    bool repliesChanged = false;
    // Each reply whose SubmissionId is this submission's Id gets the new address; replies to other
    // forms keep their lines as they were.
    for (QString& line : replies) {
        RMailUnitOut reply = DecodeRecord<RMailUnitOut>(line);
        if (reply.SubmissionId != submission.Id)
            continue;
        reply.RecipientEmail = newEmail;
        line = EncodeRecord(reply);
        repliesChanged = true;
    }

    // The submission and its replies change together, and memory only after the files.
    StoreCommit commit(state_.ProfileFolder);
    commit.Replace(state_.SubmTempPath, submissions.Joined());
    // The reply file is written only when some reply changed.
    if (repliesChanged)
        commit.ReplaceLines(state_.ReplTempPath, replies);
    CommitOperatorFiles(state_, commit);
    state_.CurrentSubmission = std::move(submission);
    state_.SubmissionList = std::move(submissions);
    if (repliesChanged)
        state_.ReplyList = std::move(replies);
    ports_.form.SetFormEmail(newEmail);
    ports_.list.SetListEmail(newEmail);
}

} // namespace velmora
