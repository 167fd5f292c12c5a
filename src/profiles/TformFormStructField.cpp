/*
 * Builds a modal field dialog with a title strip, a name box, a title box and a button bar, and
 * runs it through ResultDialog. RunFieldDialog calls Prepare to load the values, reset the result,
 * place the dialog and focus a box. It returns the edited texts only when ExecForOk reports OK.
 * The OK button goes through Confirm, which lets FormFieldRules judge the name and keeps the
 * dialog open on refusal. done clears the name box's read-only state on every close.
 */
#include "profiles/TformFormStructField.h"

#include "profiles/FormFieldRules.h"
#include "shell/widgets/DialogFrame.h"
#include "shell/help/THelpWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int HelpContext = 11;

QLineEdit* AddBox(QVBoxLayout* layout, const QString& caption, const QString& objectName)
{
    // The sheet affects only read-only boxes, so the same call serves both boxes; only the name
    // box is ever made read-only, in Prepare.
    QLineEdit* box = AddCaptionedBox(*layout, caption, objectName);
    // A name that cannot be changed looks it.
    box->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #ececec; color: #505050; }"));
    return box;
}

} // namespace

TformFormStructField::TformFormStructField(QWidget* mainWindow, MessageBoxPort& messages)
    : ResultDialog(mainWindow, {}, QStringLiteral("TformFormStructField"), QStringLiteral("FIELD SETTINGS")),
      mainWindow_(mainWindow), messages_(messages)
{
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
    THelpWindow::SetHelpContext(this, HelpContext);
    setTabOrder(name_, title_);
    setTabOrder(title_, cancel_);
    setTabOrder(cancel_, ok_);
}

QWidget* TformFormStructField::BuildTitleStrip()
{
    const DialogTitleStrip strip = MakeDialogTitleStrip(*this, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4));
    close_ = strip.close;
    return strip.strip;
}

QWidget* TformFormStructField::BuildButtons()
{
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    cancel_ = bar.cancel;
    ok_ = bar.ok;
    connect(ok_, &QPushButton::clicked, this, &TformFormStructField::Confirm);
    return bar.bar;
}

void TformFormStructField::Prepare(const FormFieldDialogValues& values)
{
    name_->setReadOnly(values.nameReadOnly);
    name_->setText(values.name);
    title_->setText(values.title);
    ResetResult();
    if (mainWindow_)
        move(mainWindow_->frameGeometry().topLeft() + QPoint(5, 5));
    // A read-only name cannot be typed into, so focus goes to the title box instead; selecting all
    // lets the first keystroke replace the old text.
    QLineEdit* first = values.nameReadOnly ? title_ : name_;
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

std::optional<FormFieldDialogValues> TformFormStructField::RunFieldDialog(const FormFieldDialogValues& values)
{
    Prepare(values);
    if (!ExecForOk())
        return std::nullopt;
    // nameReadOnly is copied from the input rather than read from the box, because done has
    // already made the box editable again by the time the dialog has closed.
    return FormFieldDialogValues{name_->text(), title_->text(), values.nameReadOnly};
}

void TformFormStructField::Confirm()
{
    // On refusal the dialog stays open with focus back on the name box; accept is reached only for
    // a name the rule lets through.
    if (!FormFieldRules::AcceptDialogName(name_->text(), messages_)) {
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void TformFormStructField::done(int result)
{
    // The name box is editable again for the next use of the dialog.
    name_->setReadOnly(false);
    ResultDialog::done(result);
}

} // namespace velmora
