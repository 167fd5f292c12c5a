#include "submissions/operator/views/TformChangeEmail.h"

#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TformChangeEmail::TformChangeEmail(QWidget* mainWindow, MessageBoxPort& messages)
    : QDialog(mainWindow, Qt::Tool), messages_(messages)
{
    setObjectName(QStringLiteral("TformChangeEmail"));
    setWindowTitle(QStringLiteral("CORRECT RECEIVER E-MAIL"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(MakeDialogTitleStrip(*this, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4)).strip);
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
    result_ = new QLabel(QStringLiteral("cancel"), this);
    result_->setObjectName(QStringLiteral("lblResult"));
    result_->hide();
}

std::optional<QString> TformChangeEmail::AskNewEmail(const QString& current, const Check& check)
{
    check_ = check;
    email_->setText(current);
    email_->selectAll();
    email_->setFocus(Qt::OtherFocusReason);
    result_->setText(QStringLiteral("cancel"));
    exec();
    check_ = {};
    if (Result() != QLatin1String("ok"))
        return std::nullopt;
    return email_->text();
}

QString TformChangeEmail::Result() const
{
    return result_->text();
}

void TformChangeEmail::Confirm()
{
    if (email_->text().trimmed().isEmpty()) {
        (void)messages_.GetAnswer(QStringLiteral("mistake"), QStringLiteral("OPERATION RESTRICTED"),
                                  QStringLiteral("You left the field blank. You should enter an e-mail in order to "
                                                 "complete the operation successfully."));
        email_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const QString refusal = check_ ? check_(email_->text()) : QString(); !refusal.isEmpty()) {
        (void)messages_.GetAnswer(QStringLiteral("mistake"), QStringLiteral("OPERATION RESTRICTED"), refusal);
        email_->setFocus(Qt::OtherFocusReason);
        return;
    }
    Finish(QStringLiteral("ok"));
}

void TformChangeEmail::reject()
{
    Finish(QStringLiteral("cancel"));
}

void TformChangeEmail::Finish(const QString& result)
{
    result_->setText(result);
    QDialog::done(result == QLatin1String("ok") ? Accepted : Rejected);
}

} // namespace velmora
