/*
 * A modal tool dialog with three captioned line edits (sender e-mail, sender name, subject) and an
 * OK/Cancel bar. RunDbMessageGeneral fills the boxes through Prepare, keeps a TDialogOwner alive
 * while ExecForOk runs the dialog, and returns the edited values only when it ends with OK. OK
 * goes through Confirm, which asks DbMessageGeneralRefusal about the current values. A refusal is
 * shown in a message box and the dialog stays open; otherwise the dialog accepts. Prepare calls
 * ResetResult, so each showing starts from a fresh result.
 */
#include "database/views/TformDBMsgGeneral.h"

#include "database/DatabaseTexts.h"
#include "database/views/TDialogOwner.h"
#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TformDBMsgGeneral::TformDBMsgGeneral(QWidget* owner, MessageBoxPort& messages)
    : ResultDialog(owner, Qt::Tool, QStringLiteral("TformDBMsgGeneral"), QStringLiteral("GENERAL MESSAGE SETTINGS")),
      messages_(messages)
{
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    email_ = AddCaptionedBox(*body, QStringLiteral("Your e-mail :"), QStringLiteral("txtReplyGeneral_SendEmail"));
    name_ = AddCaptionedBox(*body, QStringLiteral("Your name :"), QStringLiteral("txtReplyGeneral_SendName"));
    subject_ = AddCaptionedBox(*body, QStringLiteral("Subject of message :"), QStringLiteral("txtReplyGeneral_Subject"));
    layout->addLayout(body);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    ok_ = bar.ok;
    // OK is wired to Confirm and not to accept, so the values are checked before the dialog can
    // close.
    connect(ok_, &QPushButton::clicked, this, &TformDBMsgGeneral::Confirm);
    layout->addWidget(bar.bar);
}

void TformDBMsgGeneral::Prepare(const DbMessageGeneralValues& values)
{
    // The result is reset before the boxes are filled, so an earlier run's result does not carry
    // over into this one.
    ResetResult();
    email_->setText(values.senderEmail);
    name_->setText(values.senderName);
    subject_->setText(values.subject);
    // Typing starts in the first box, whichever box had the focus when the dialog was last closed.
    email_->setFocus(Qt::OtherFocusReason);
}

DbMessageGeneralValues TformDBMsgGeneral::Values() const
{
    return {email_->text(), name_->text(), subject_->text()};
}

std::optional<DbMessageGeneralValues> TformDBMsgGeneral::RunDbMessageGeneral(const DbMessageGeneralValues& values)
{
    Prepare(values);
    // The TDialogOwner is held for the whole modal run and is released on both return paths.
    const TDialogOwner overEditor(*this);
    if (!ExecForOk())
        return std::nullopt;
    // The boxes still exist after the dialog closes, so the values are read from them.
    return Values();
}

void TformDBMsgGeneral::Confirm()
{
    // An empty refusal text means the values pass; any other text is shown to the user as the
    // reason.
    const QString refusal = DbMessageGeneralRefusal(Values());
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(DatabaseTexts::Mistake, DatabaseTexts::Restricted, refusal);
        return;
    }
    accept();
}

} // namespace velmora
