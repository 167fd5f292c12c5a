/*
 * Keeps a modal dialog's outcome as the text of a hidden child label. The done override writes it
 * on every close, so Result can be read after exec returns, and ExecForOk turns one run into a
 * boolean.
 */
#include "shell/widgets/ResultDialog.h"

#include "foundation/MessageKinds.h"

#include <QLabel>

namespace velmora {

ResultDialog::ResultDialog(QWidget* parent, Qt::WindowFlags flags, const QString& objectName, const QString& title)
    : QDialog(parent, flags)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // The label starts as cancel and is never shown; only its text matters.
    result_ = new QLabel(MessageKinds::Cancel, this);
    result_->setObjectName(QStringLiteral("lblResult"));
    result_->hide();
}

QString ResultDialog::Result() const
{
    return result_->text();
}

void ResultDialog::done(int result)
{
    // Every close path ends in done, so anything other than Accepted, the close button included,
    // records cancel.
    result_->setText(result == QDialog::Accepted ? MessageKinds::Ok : MessageKinds::Cancel);
    QDialog::done(result);
}

void ResultDialog::ResetResult()
{
    result_->setText(MessageKinds::Cancel);
}

bool ResultDialog::ExecForOk()
{
    // Reset first so that an ok from an earlier run cannot carry over into this one.
    ResetResult();
    exec();
    return Result() == MessageKinds::Ok;
}

} // namespace velmora
