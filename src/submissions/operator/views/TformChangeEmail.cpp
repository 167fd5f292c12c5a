/*
 * Builds the correction dialog's label, box and button bar once, then runs it modally through
 * AskNewEmail, which keeps the caller's check only for the length of that run. OK goes to Confirm,
 * which accepts only a non-blank text that the check, when there is one, answers with an empty
 * refusal. Any refusal is shown and focus goes back to the box, so the dialog stays open with the
 * text. The text is returned as typed, without trimming.
 */
#include "submissions/operator/views/TformChangeEmail.h"

#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TformChangeEmail::TformChangeEmail(QWidget* mainWindow, MessageBoxPort& messages)
    : ResultDialog(mainWindow, Qt::Tool, QStringLiteral("TformChangeEmail"), QStringLiteral("CORRECT RECEIVER E-MAIL")),
      messages_(messages)
{
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    auto* label = new QLabel(QStringLiteral("Receiver e-mail :"), this);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("txtChangeEmail_Email"));
    email_->setAccessibleName(QStringLiteral("Receiver e-mail"));
    email_->setMinimumWidth(300);
    label->setBuddy(email_);
    body->addWidget(label);
    body->addWidget(email_);
    layout->addLayout(body);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformChangeEmail::Confirm);
    layout->addWidget(bar.bar);
}

std::optional<QString> TformChangeEmail::AskNewEmail(const QString& current, const Check& check)
{
    check_ = check;
    email_->setText(current);
    email_->selectAll();
    email_->setFocus(Qt::OtherFocusReason);
    const bool ok = ExecForOk();
    // The check is dropped once the run ends, so it is not held past the call.
    check_ = {};
    if (!ok)
        return std::nullopt;
    return email_->text();
}

void TformChangeEmail::Confirm()
{
    // Only this blank test trims: "   " is refused, but " a@b " passes and is returned with its
    // spaces.
    if (email_->text().trimmed().isEmpty()) {
        (void)messages_.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted,
                                  QStringLiteral("You left the field blank. You should enter an e-mail in order to "
                                                 "complete the operation successfully."));
        email_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The check returns the refusal text itself, and an empty string means the text passes; with
    // no check set, every non-blank text passes.
    if (const QString refusal = check_ ? check_(email_->text()) : QString(); !refusal.isEmpty()) {
        (void)messages_.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, refusal);
        email_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

} // namespace velmora
