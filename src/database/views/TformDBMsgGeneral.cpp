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

namespace {

QLineEdit* AddBox(QVBoxLayout* layout, const QString& caption, const QString& objectName)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    box->setAccessibleName(caption.chopped(2).trimmed());
    box->setMinimumWidth(320);
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return box;
}

} // namespace

TformDBMsgGeneral::TformDBMsgGeneral(QWidget* owner, MessageBoxPort& messages)
    : QDialog(owner, Qt::Tool), messages_(messages)
{
    setObjectName(QStringLiteral("TformDBMsgGeneral"));
    setWindowTitle(QStringLiteral("GENERAL MESSAGE SETTINGS"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(MakeDialogTitleStrip(*this, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4)).strip);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    email_ = AddBox(body, QStringLiteral("Your e-mail :"), QStringLiteral("txtReplyGeneral_SendEmail"));
    name_ = AddBox(body, QStringLiteral("Your name :"), QStringLiteral("txtReplyGeneral_SendName"));
    subject_ = AddBox(body, QStringLiteral("Subject of message :"), QStringLiteral("txtReplyGeneral_Subject"));
    layout->addLayout(body);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    ok_ = bar.ok;
    connect(ok_, &QPushButton::clicked, this, &TformDBMsgGeneral::Confirm);
    layout->addWidget(bar.bar);
}

void TformDBMsgGeneral::Prepare(const DbMessageGeneralValues& values)
{
    result_ = QStringLiteral("cancel");
    email_->setText(values.senderEmail);
    name_->setText(values.senderName);
    subject_->setText(values.subject);
    email_->setFocus(Qt::OtherFocusReason);
}

DbMessageGeneralValues TformDBMsgGeneral::Values() const
{
    return {email_->text(), name_->text(), subject_->text()};
}

std::optional<DbMessageGeneralValues> TformDBMsgGeneral::RunDbMessageGeneral(const DbMessageGeneralValues& values)
{
    Prepare(values);
    const TDialogOwner overEditor(*this);
    exec();
    if (result_ != QLatin1String("ok"))
        return std::nullopt;
    return Values();
}

void TformDBMsgGeneral::Confirm()
{
    const QString refusal = DbMessageGeneralRefusal(Values());
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(DatabaseTexts::Mistake, DatabaseTexts::Restricted, refusal);
        return;
    }
    result_ = QStringLiteral("ok");
    done(Accepted);
}

void TformDBMsgGeneral::reject()
{
    result_ = QStringLiteral("cancel");
    done(Rejected);
}

} // namespace velmora
