/*
 * Edits the reply's sender e-mail, sender name and subject in a tool dialog. RunReplyGeneral fills
 * the edits, runs the dialog, and returns what was typed only on OK; Cancel gives no value. OK
 * goes through Confirm, which keeps the dialog open and shows a message while ReplyGeneralRefusal
 * returns text. A returned value has therefore passed that check.
 */
#include "submissions/replies/views/TformAnketaReplyGeneral.h"

#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"
#include "submissions/replies/ReplyTexts.h"
#include "composer/views/ActiveWindowParent.h"
#include "submissions/replies/views/LabelledEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TformAnketaReplyGeneral::TformAnketaReplyGeneral(QWidget* owner, MessageBoxPort& messages)
    : ResultDialog(owner, Qt::Tool, QStringLiteral("TformAnketaReplyGeneral"), QStringLiteral("GENERAL SETTINGS FOR REPLY")),
      messages_(messages)
{
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* form = new QFormLayout;
    form->setContentsMargins(12, 8, 12, 4);
    email_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Your e-mail :"), QStringLiteral("txtReplyGeneral_SendEmail"));
    name_ = AddLabelledEdit(*this, *form, QStringLiteral("Your name :"), QStringLiteral("txtReplyGeneral_SendName"));
    subject_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Subject of reply :"), QStringLiteral("txtReplyGeneral_Subject"));
    for (QLineEdit* edit : {email_, name_, subject_})
        edit->setMinimumWidth(280);
    layout->addLayout(form);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformAnketaReplyGeneral::Confirm);
    layout->addWidget(bar.bar);
}

std::optional<ReplyGeneralValues> TformAnketaReplyGeneral::RunReplyGeneral(const ReplyGeneralValues& values)
{
    email_->setText(values.senderEmail);
    name_->setText(values.senderName);
    subject_->setText(values.subject);
    email_->setFocus(Qt::OtherFocusReason);
    const ActiveWindowParent over(*this);
    // The edits are read only after an accepted run, so the result is exactly what Confirm
    // checked.
    if (!ExecForOk())
        return std::nullopt;
    // The result is built in the struct's order: e-mail, name, subject.
    return ReplyGeneralValues{email_->text(), name_->text(), subject_->text()};
}

void TformAnketaReplyGeneral::Confirm()
{
    const QString refusal = ReplyGeneralRefusal({email_->text(), name_->text(), subject_->text()});
    // Only a non-empty refusal stops OK. The message box's answer is ignored, and the dialog stays
    // open for correction.
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(ReplyTexts::Mistake, ReplyTexts::Restricted, refusal);
        return;
    }
    accept();
}

} // namespace velmora
