/*
 * Shows a TemplateSelectionModel in a modal tool dialog and sends the user's actions back to it.
 * RunTemplateSelection attaches the model for one exec and detaches it afterwards. While it is
 * attached, a list click or a click on the default box updates the model, and then ShowModel
 * redraws every field from the model. TakeFields copies the typed sender and subject into the
 * model before the default box changes it and before OK asks the model for a refusal.
 */
#include "submissions/replies/views/TformAnketaReplyTemplates.h"

#include "shell/widgets/DialogFrame.h"
#include "shell/widgets/ListRows.h"
#include "foundation/MessageBoxPort.h"
#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/TemplateSelectionModel.h"
#include "composer/views/ActiveWindowParent.h"
#include "submissions/replies/views/LabelledEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

TformAnketaReplyTemplates::TformAnketaReplyTemplates(QWidget* owner, MessageBoxPort& messages)
    : QDialog(owner, Qt::Tool), messages_(messages)
{
    setObjectName(QStringLiteral("TformAnketaReplyTemplates"));
    setWindowTitle(QStringLiteral("TEMPLATE SELECTION"));
    setModal(true);
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    auto* form = new QFormLayout;
    email_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Your e-mail :"), QStringLiteral("txtReplyGeneral_SendEmail"));
    name_ = AddLabelledEdit(*this, *form, QStringLiteral("Your name :"), QStringLiteral("txtReplyGeneral_SendName"));
    subject_ =
        AddLabelledEdit(*this, *form, QStringLiteral("Subject of reply :"), QStringLiteral("txtReplyGeneral_Subject"));
    body->addLayout(form);
    auto* caption = new QLabel(QStringLiteral("List of available templates :"), this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvReplyTemplate_List"));
    list_->setAccessibleName(QStringLiteral("List of available templates"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Template name"), QStringLiteral("Default")});
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->setMinimumSize(380, 180);
    caption->setBuddy(list_);
    body->addWidget(caption);
    body->addWidget(list_);
    default_ = new QCheckBox(QStringLiteral("set this template as default for all submission forms"), this);
    default_->setObjectName(QStringLiteral("cbReplyGeneral_Default"));
    body->addWidget(default_);
    layout->addLayout(body);
    // Ignored while ShowModel is redrawing and when no model is attached, so only a selection made
    // by the user reaches the model.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (showing_ || !model_)
            return;
        model_->Click(SelectedListRow(*list_));
        ShowModel();
    });
    // The edits are copied into the model first, because ShowModel rewrites them from the model
    // and would otherwise drop unsaved typing.
    connect(default_, &QCheckBox::clicked, this, [this](bool checked) {
        TakeFields();
        model_->SetDefaultChecked(checked);
        ShowModel();
    });
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformAnketaReplyTemplates::Confirm);
    layout->addWidget(bar.bar);
}

void TformAnketaReplyTemplates::ShowModel()
{
    static const QIcon text = ProgramPictures::ForIndex(ShellPicture::TemplateText);
    static const QIcon html = ProgramPictures::ForIndex(ShellPicture::TemplateHtml);
    static const QIcon mark = ProgramPictures::ForIndex(ShellPicture::DefaultMark);
    showing_ = true;
    const QSignalBlocker quiet(list_);
    // Items are rebuilt only when the count differs, so a redraw after a click keeps the existing
    // items. The clear in RunTemplateSelection forces a rebuild on each run.
    if (list_->topLevelItemCount() != model_->Templates().size()) {
        list_->clear();
        for (const RReplyUnit& t : model_->Templates())
            new QTreeWidgetItem(list_, {t.Name, QString()});
    }
    // Icons and marks are reset on every row at each redraw, so moving the default also clears the
    // old mark.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        item->setIcon(0, model_->Templates().at(i).Format == QLatin1String("html") ? html : text);
        const bool marked = i == model_->MarkedRow();
        item->setIcon(1, marked ? mark : QIcon());
        // A screen reader hears the mark as the column's caption.
        item->setData(1, Qt::AccessibleTextRole, marked ? QStringLiteral("Default") : QString());
    }
    // The model's row is reselected under the signal blocker, so this does not trigger another
    // Click.
    SelectListRow(*list_, model_->SelectedRow());
    email_->setText(model_->senderEmail);
    name_->setText(model_->senderName);
    subject_->setText(model_->subject);
    default_->setChecked(model_->DefaultChecked());
    showing_ = false;
}

void TformAnketaReplyTemplates::TakeFields()
{
    model_->senderEmail = email_->text();
    model_->senderName = name_->text();
    model_->subject = subject_->text();
}

bool TformAnketaReplyTemplates::RunTemplateSelection(TemplateSelectionModel& model)
{
    // The model is held only for this run. model_ is reset to nullptr after exec, so later
    // selection signals find no model.
    model_ = &model;
    list_->clear();
    ShowModel();
    const ActiveWindowParent over(*this);
    const bool ok = exec() == Accepted;
    model_ = nullptr;
    return ok;
}

void TformAnketaReplyTemplates::Confirm()
{
    TakeFields();
    // An empty refusal accepts. Otherwise the message is shown and the dialog stays open, with the
    // fields already stored in the model.
    const QString refusal = model_->OkRefusal();
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(ReplyTexts::Mistake, ReplyTexts::Restricted, refusal);
        return;
    }
    accept();
}

} // namespace velmora
