#include "submissions/operator/EmailCorrection.h"

#include "mail/message/MailAddressList.h"
#include "shell/core/CommandRegistry.h"
#include "shell/foundation/MessageBoxPort.h"
#include "shell/foundation/RecordCodec.h"
#include "shell/core/ShellMode.h"
#include "shell/core/ShellState.h"
#include "submissions/operator/ChangeEmailDialogPort.h"
#include "submissions/operator/FormContentView.h"
#include "submissions/operator/OperatorFiles.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionListView.h"

namespace velmora {

EmailCorrection::EmailCorrection(const ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports)
    : shell_(shell), state_(state), commands_(commands), ports_(ports)
{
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
    if (start < 0 || end < 0 || end <= start + open.size())
        return body;
    return body.left(start + open.size()) + newEmail + body.mid(end);
}

void EmailCorrection::Refuse(const QString& text)
{
    (void)ports_.messages.GetAnswer(QStringLiteral("mistake"), QStringLiteral("OPERATION RESTRICTED"), text);
}

void EmailCorrection::Correct()
{
    const From from = shell_.CurrentMode == ModeText::SubmCurrentForm ? From::Form : From::List;
    const QString shown = from == From::Form ? ports_.form.FormEmail() : ports_.list.ListEmail();
    if (!state_.HasCurrentForm() || shown.trimmed().isEmpty()) {
        Refuse(QStringLiteral("You have not chosen a submission form for which you want to update the e-mail."));
        return;
    }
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

QString EmailCorrection::AskNewEmail(const QString& oldEmail)
{
    const std::optional<QString> typed = ports_.dialog.AskNewEmail(oldEmail);
    if (!typed)
        return {};
    const QString newEmail = typed->trimmed().toLower();
    // A change of letter case alone is no change.
    if (newEmail.isEmpty() || newEmail == oldEmail.toLower())
        return {};
    if (!MailAddressList::IsValidAddress(newEmail)) {
        Refuse(QStringLiteral("\"%1\" is not a valid e-mail address. Nothing was changed.").arg(newEmail));
        return {};
    }
    return newEmail;
}

void EmailCorrection::Apply(const QString& newEmail)
{
    RMailUnitIn& submission = state_.CurrentSubmission;
    submission.Email = newEmail;
    submission.Body = BodyWithEmail(submission.Body, newEmail);
    LineList submissions = state_.SubmissionList;
    submissions[state_.CurrentFormIndex] = EncodeRecord(submission);
    WriteOperatorFileOrFail(state_.SubmTempPath, submissions);
    state_.SubmissionList = std::move(submissions);
    ports_.form.SetFormEmail(newEmail);
    ports_.list.SetListEmail(newEmail);

    LineList replies = state_.ReplyList;
    bool changed = false;
    for (QString& line : replies) {
        RMailUnitOut reply = DecodeRecord<RMailUnitOut>(line);
        if (reply.SubmissionId != submission.Id)
            continue;
        reply.RecipientEmail = newEmail;
        line = EncodeRecord(reply);
        changed = true;
    }
    if (!changed)
        return;
    WriteOperatorFileOrFail(state_.ReplTempPath, replies);
    state_.ReplyList = std::move(replies);
}

} // namespace velmora
