#include "profiles/TformFormStructField.h"

#include "profiles/FormFieldRules.h"
#include "shell/THelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int HelpContext = 11;

QLineEdit* AddBox(QVBoxLayout* layout, const QString& caption, const QString& objectName)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    box->setAccessibleName(caption.chopped(2).trimmed());
    box->setMinimumWidth(320);
    // A name that cannot be changed looks it.
    box->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #ececec; color: #505050; }"));
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return box;
}

} // namespace

TformFormStructField::TformFormStructField(QWidget* mainWindow, MessageBoxPort& messages)
    : QDialog(mainWindow), mainWindow_(mainWindow), messages_(messages)
{
    setObjectName(QStringLiteral("TformFormStructField"));
    setWindowTitle(QStringLiteral("FIELD SETTINGS"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(BuildTitleStrip());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    name_ = AddBox(body, QStringLiteral("Field name (used by CGI script) :"), QStringLiteral("txtFormField_Name"));
    body->addSpacing(6);
    title_ = AddBox(body, QStringLiteral("Field title (as seen by user) :"), QStringLiteral("txtFormField_Title"));
    layout->addLayout(body);
    layout->addWidget(BuildButtons());
    result_ = new QLabel(QStringLiteral("cancel"), this);
    result_->setObjectName(QStringLiteral("lblResult"));
    result_->hide();
    THelpWindow::SetHelpContext(this, HelpContext);
    setTabOrder(name_, title_);
    setTabOrder(title_, cancel_);
    setTabOrder(cancel_, ok_);
}

QWidget* TformFormStructField::BuildTitleStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("panTitle"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#panTitle{background:#316AC5;} QLabel{color:white;font-weight:bold;}"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 4, 4, 4);
    row->addWidget(new QLabel(windowTitle(), strip), 1);
    close_ = new QToolButton(strip);
    close_->setObjectName(QStringLiteral("imgCloseForm"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setFocusPolicy(Qt::NoFocus); // Escape closes the same way
    connect(close_, &QToolButton::clicked, this, &TformFormStructField::reject);
    row->addWidget(close_);
    return strip;
}

QWidget* TformFormStructField::BuildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 4, 12, 0);
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel_->setObjectName(QStringLiteral("btControl_Cancel"));
    ok_ = new QPushButton(QStringLiteral("OK"), bar);
    ok_->setObjectName(QStringLiteral("btControl_OK"));
    ok_->setDefault(true);
    row->addWidget(cancel_);
    row->addWidget(ok_);
    connect(cancel_, &QPushButton::clicked, this, &TformFormStructField::reject);
    connect(ok_, &QPushButton::clicked, this, &TformFormStructField::Confirm);
    return bar;
}

void TformFormStructField::Prepare(const FormFieldDialogValues& values)
{
    name_->setReadOnly(values.nameReadOnly);
    name_->setText(values.name);
    title_->setText(values.title);
    result_->setText(QStringLiteral("cancel"));
    if (mainWindow_)
        move(mainWindow_->frameGeometry().topLeft() + QPoint(5, 5));
    QLineEdit* first = values.nameReadOnly ? title_ : name_;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

std::optional<FormFieldDialogValues> TformFormStructField::RunFieldDialog(const FormFieldDialogValues& values)
{
    Prepare(values);
    exec();
    if (Result() != QLatin1String("ok"))
        return std::nullopt;
    return FormFieldDialogValues{name_->text(), title_->text(), values.nameReadOnly};
}

QString TformFormStructField::Result() const
{
    return result_->text();
}

void TformFormStructField::Confirm()
{
    if (!FormFieldRules::AcceptDialogName(name_->text(), messages_)) {
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    Finish(QStringLiteral("ok"));
}

void TformFormStructField::reject()
{
    Finish(QStringLiteral("cancel"));
}

void TformFormStructField::Finish(const QString& result)
{
    // The name box is editable again for the next use of the dialog.
    name_->setReadOnly(false);
    result_->setText(result);
    done(result == QLatin1String("ok") ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace velmora
