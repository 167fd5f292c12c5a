/*
 * Edits a template's general settings in a modal tool dialog. RunTemplateGeneral loads the values
 * with SetValues, runs the dialog, and returns Values only after OK. The plain/HTML radio pair
 * decides which of two source groups is visible; each group has a read-only path field that only
 * the file chooser fills. Confirm passes the current Values to TemplateGeneralRefusal and keeps
 * the dialog open with a message while that returns text.
 */
#include "submissions/replies/views/TformReplyGeneral.h"

#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"
#include "composer/FileChooserPort.h"
#include "submissions/replies/ReplyTexts.h"
#include "composer/views/ActiveWindowParent.h"
#include "submissions/replies/views/LabelledEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TformReplyGeneral::TformReplyGeneral(QWidget* owner, MessageBoxPort& messages, FileChooserPort& files)
    : ResultDialog(owner, Qt::Tool, QStringLiteral("TformReplyGeneral"), QStringLiteral("GENERAL SETTINGS FOR TEMPLATE")),
      messages_(messages), files_(files)
{
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    auto* form = new QFormLayout;
    name_ = AddLabelledEdit(*this, *form, QStringLiteral("Template title :"), QStringLiteral("txtReplyGeneral_Name"));
    senderEmail_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Sender e-mail :"), QStringLiteral("txtReplyGeneral_SendEmail"));
    senderName_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Sender name :"), QStringLiteral("txtReplyGeneral_SendName"));
    subject_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Subject of reply :"), QStringLiteral("txtReplyGeneral_Subject"));
    body->addLayout(form);
    default_ = new QCheckBox(QStringLiteral("set this template as default reply for incoming forms"), this);
    default_->setObjectName(QStringLiteral("cbReplyGeneral_Default"));
    body->addWidget(default_);
    auto* type = new QGroupBox(QStringLiteral(" Type of message "), this);
    auto* typeLayout = new QHBoxLayout(type);
    text_ = new QRadioButton(QStringLiteral("plain text, prepared by user"), type);
    text_->setObjectName(QStringLiteral("radioReplyGeneral_Text"));
    html_ = new QRadioButton(QStringLiteral("existing HTML page"), type);
    html_->setObjectName(QStringLiteral("radioReplyGeneral_HTML"));
    typeLayout->addWidget(text_);
    typeLayout->addWidget(html_);
    body->addWidget(type);
    // Both groups are built, and both paths kept, whichever format is picked; only their
    // visibility changes.
    textGroup_ = BuildSourceGroup(QStringLiteral(" Source text file (optional) "), QStringLiteral("txtMailerText_Source"),
                                  QStringLiteral("btMailerText_SourceOK"), textSource_, false);
    htmlGroup_ = BuildSourceGroup(QStringLiteral(" Source HTML file (mandatory)"), QStringLiteral("txtMailerHTML_Source"),
                                  QStringLiteral("btMailerHTML_SourceOK"), htmlSource_, true);
    body->addWidget(textGroup_);
    body->addWidget(htmlGroup_);
    layout->addLayout(body);
    // Only text_'s toggled signal is connected. The two radios share one group box, so checking
    // either one toggles text_ as well.
    connect(text_, &QRadioButton::toggled, this, &TformReplyGeneral::ShowSourceGroup);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformReplyGeneral::Confirm);
    layout->addWidget(bar.bar);
    setMinimumWidth(460);
}

// Creates a titled group holding a read-only path edit and a chooser button. It stores the edit
// through field, so the caller's member points at it, and binds the button to ChooseSource with
// the group's format.
QGroupBox* TformReplyGeneral::BuildSourceGroup(const QString& title, const QString& edit, const QString& button,
                                               QLineEdit*& field, bool html)
{
    auto* group = new QGroupBox(title, this);
    auto* row = new QHBoxLayout(group);
    field = new QLineEdit(group);
    field->setObjectName(edit);
    field->setReadOnly(true);
    // The trimmed title names the edit for screen readers, because the group titles carry padding
    // spaces.
    field->setAccessibleName(title.trimmed());
    auto* choose = new QPushButton(QStringLiteral("Choose source file"), group);
    choose->setObjectName(button);
    row->addWidget(field, 1);
    row->addWidget(choose);
    connect(choose, &QPushButton::clicked, this, [this, html] { ChooseSource(html); });
    return group;
}

void TformReplyGeneral::ShowSourceGroup()
{
    textGroup_->setVisible(text_->isChecked());
    htmlGroup_->setVisible(!text_->isChecked());
}

void TformReplyGeneral::ChooseSource(bool html)
{
    QLineEdit* field = html ? htmlSource_ : textSource_;
    // The path is cleared before asking, so cancelling the chooser leaves the field empty instead
    // of keeping the old file.
    field->clear();
    if (const auto path = ChooseExistingFile(files_, html ? FileFilters::Html : FileFilters::Text))
        field->setText(*path);
}

void TformReplyGeneral::SetValues(const TemplateGeneralValues& v)
{
    name_->setText(v.name);
    senderEmail_->setText(v.senderEmail);
    senderName_->setText(v.senderName);
    subject_->setText(v.subject);
    default_->setChecked(v.isDefault);
    (v.html ? html_ : text_)->setChecked(true);
    textSource_->setText(v.textSource);
    htmlSource_->setText(v.htmlSource);
    // This call is needed because setChecked emits toggled only on a change. If a value keeps the
    // same radio checked, for example on the first run, the groups would otherwise keep their old
    // visibility.
    ShowSourceGroup();
}

TemplateGeneralValues TformReplyGeneral::Values() const
{
    // The field order follows TemplateGeneralValues: name, sender e-mail, sender name, subject,
    // default, html, text source, HTML source.
    return {name_->text(), senderEmail_->text(), senderName_->text(), subject_->text(), default_->isChecked(),
            html_->isChecked(), textSource_->text(), htmlSource_->text()};
}

std::optional<TemplateGeneralValues> TformReplyGeneral::RunTemplateGeneral(const TemplateGeneralValues& values)
{
    SetValues(values);
    name_->setFocus(Qt::OtherFocusReason);
    const ActiveWindowParent over(*this);
    // Cancel gives no value, so the caller keeps its own values.
    if (!ExecForOk())
        return std::nullopt;
    return Values();
}

void TformReplyGeneral::Confirm()
{
    const QString refusal = TemplateGeneralRefusal(Values());
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(ReplyTexts::Mistake, ReplyTexts::Restricted, refusal);
        return;
    }
    accept();
}

} // namespace velmora
