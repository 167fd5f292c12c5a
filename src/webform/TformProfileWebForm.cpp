/*
 * Builds a tool dialog from a title strip, three text boxes, a read-only template box with a
 * chooser button, and an OK and Cancel bar. RunWebFormDialog fills the boxes through Prepare, runs
 * the dialog, and returns the boxes' texts only when it ends with OK. OK goes through Confirm,
 * which lets WebFormDialogRules accept the values. On refusal the dialog stays open and focus
 * moves to the recipient box or the template button. A file picked with the template button is
 * combined with the current path by the same rules before it goes into the box.
 */
#include "webform/TformProfileWebForm.h"

#include "shell/widgets/DialogFrame.h"
#include "webform/WebFormDialogRules.h"
#include "webform/WebFormTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A caption ends in " :"; the box's accessible name is the caption without it.
QLineEdit* NewBox(const QString& caption, const QString& objectName)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    // chopped(2) drops the trailing " :", so "Form title :" becomes "Form title"; trimmed() then
    // removes any blank left before it.
    box->setAccessibleName(caption.chopped(2).trimmed());
    box->setMinimumWidth(380);
    return box;
}

QLabel* NewLabel(const QString& caption, QLineEdit* box)
{
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    return label;
}

QString OpenHtmlFile(QWidget* parent, const QString& startPath)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Template for web form"), startPath,
                                        QString(WebFormTexts::TemplateFilter));
}

} // namespace

TformProfileWebForm::TformProfileWebForm(QWidget* mainWindow, MessageBoxPort& messages)
    : ResultDialog(mainWindow, Qt::Tool, QStringLiteral("TformProfileWebForm"), WebFormTexts::DialogTitle),
      mainWindow_(mainWindow), messages_(messages), chooser_(&OpenHtmlFile)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(BuildTitleStrip());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 6);
    body->setSpacing(4);
    BuildBoxes(body);
    layout->addLayout(body);
    layout->addWidget(BuildButtons());
    // The order runs down the form, then to the template button, Cancel and OK; it needs every
    // widget to exist, so it comes after all the builders.
    setTabOrder(title_, recipient_);
    setTabOrder(recipient_, return_);
    setTabOrder(return_, template_);
    setTabOrder(template_, chooseTemplate_);
    setTabOrder(chooseTemplate_, cancel_);
    setTabOrder(cancel_, ok_);
}

QWidget* TformProfileWebForm::BuildTitleStrip()
{
    const DialogTitleStrip strip = MakeDialogTitleStrip(*this, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4));
    close_ = strip.close;
    return strip.strip;
}

void TformProfileWebForm::BuildBoxes(QVBoxLayout* body)
{
    const QString titleCaption = QStringLiteral("Form title :");
    const QString recipientCaption = QStringLiteral("Recipient e-mail :");
    const QString returnCaption = QStringLiteral("URL for user to return to after submission :");
    title_ = NewBox(titleCaption, QStringLiteral("txtProWebForm_Title"));
    recipient_ = NewBox(recipientCaption, QStringLiteral("txtProWebForm_Recipient"));
    return_ = NewBox(returnCaption, QStringLiteral("txtProWebForm_Return"));
    const QList<std::pair<QString, QLineEdit*>> rows{
        {titleCaption, title_}, {recipientCaption, recipient_}, {returnCaption, return_}};
    for (const auto& [caption, box] : rows) {
        body->addWidget(NewLabel(caption, box));
        body->addWidget(box);
        body->addSpacing(6);
    }
    // Built before its label so that template_ exists when NewLabel takes it as the label's buddy;
    // otherwise the buddy would be null.
    QWidget* templateRow = BuildTemplateRow();
    body->addWidget(NewLabel(QStringLiteral("Template for web form :"), template_));
    body->addWidget(templateRow);
}

QWidget* TformProfileWebForm::BuildTemplateRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    template_ = NewBox(QStringLiteral("Template for web form :"), QStringLiteral("txtProWebForm_Template"));
    template_->setReadOnly(true);
    chooseTemplate_ = new QPushButton(QStringLiteral("New template"), rowWidget);
    chooseTemplate_->setObjectName(QStringLiteral("btProWebForm_Template"));
    // Off so that this button, when it has focus, does not become the default button that Enter
    // presses.
    chooseTemplate_->setAutoDefault(false);
    connect(chooseTemplate_, &QPushButton::clicked, this, &TformProfileWebForm::ChooseTemplate);
    row->addWidget(template_, 1);
    row->addWidget(chooseTemplate_);
    return rowWidget;
}

QWidget* TformProfileWebForm::BuildButtons()
{
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(14, 6, 14, 0));
    cancel_ = bar.cancel;
    cancel_->setAutoDefault(false);
    ok_ = bar.ok;
    connect(ok_, &QPushButton::clicked, this, &TformProfileWebForm::Confirm);
    return bar.bar;
}

void TformProfileWebForm::Prepare(const WebFormDialogValues& values)
{
    title_->setText(values.title);
    recipient_->setText(values.recipient);
    return_->setText(values.returnUrl);
    template_->setText(values.templatePath);
    // Shows the start of a long path rather than its end.
    template_->setCursorPosition(0);
    ResetResult();
    // Without a main window the dialog stays where it is.
    if (mainWindow_)
        move(mainWindow_->frameGeometry().topLeft() + QPoint(5, 5));
    title_->setFocus(Qt::OtherFocusReason);
    title_->selectAll();
}

std::optional<WebFormDialogValues> TformProfileWebForm::RunWebFormDialog(const WebFormDialogValues& values)
{
    Prepare(values);
    // The values are read only after OK; any other end gives none.
    if (!ExecForOk())
        return std::nullopt;
    return Values();
}

WebFormDialogValues TformProfileWebForm::Values() const
{
    return {title_->text(), recipient_->text(), return_->text(), template_->text()};
}

void TformProfileWebForm::ChooseTemplate()
{
    const QString current = template_->text();
    const QString chosen = chooser_(this, current);
    // The rules decide from both texts what the box holds; the chooser gives an empty text when
    // nothing was chosen.
    const QString path = WebFormDialogRules::TemplateAfterChoice(current, chosen);
    template_->setText(path);
    template_->setCursorPosition(0);
}

void TformProfileWebForm::Confirm()
{
    const WebFormDialogValues values = Values();
    if (!WebFormDialogRules::Accept(values, messages_)) {
        // The refusal is asked for again only to pick the focus: the recipient box for a blank
        // recipient, the template button for any other refusal.
        const bool noRecipient = WebFormDialogRules::Refusal(values) == WebFormTexts::NoRecipient;
        (noRecipient ? static_cast<QWidget*>(recipient_) : chooseTemplate_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

} // namespace velmora
