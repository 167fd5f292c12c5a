#include "composer/views/TformReplyTags.h"

#include "shell/widgets/DialogFrame.h"
#include "shell/widgets/ListRows.h"
#include "foundation/MessageBoxPort.h"
#include "composer/ReplyComposition.h"
#include "composer/views/ActiveWindowParent.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

TformReplyTags::TformReplyTags(QWidget* owner, MessageBoxPort& messages, TagChooserSetup setup)
    : QDialog(owner, Qt::Tool), messages_(messages), setup_(std::move(setup))
{
    setObjectName(setup_.objectName);
    setWindowTitle(QStringLiteral("AVAILABLE TAGS"));
    setModal(true);
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvReplyTags_List"));
    list_->setAccessibleName(QStringLiteral("Available tags"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Field name"), QStringLiteral("Field title (as seen by user)")});
    list_->header()->resizeSection(0, 150);
    list_->setMinimumSize(380, setup_.listHeight);
    for (const QStringList& row : std::as_const(setup_.fixedRows))
        new QTreeWidgetItem(list_, row);
    SelectListRow(*list_, -1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(list_);
    layout->addLayout(body);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TformReplyTags::Confirm);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformReplyTags::Confirm);
    layout->addWidget(bar.bar);
    tag_ = new QLineEdit(this);
    tag_->setObjectName(QStringLiteral("txtReplyTags_Tag"));
    tag_->hide();
}

QString TformReplyTags::ChooseTag(const QList<RFormStructUnit>& fields)
{
    tag_->clear();
    if (setup_.fixedRows.isEmpty())
        ShowFields(fields);
    else
        list_->setFocus(Qt::OtherFocusReason);
    const ActiveWindowParent over(*this);
    exec();
    return tag_->text();
}

void TformReplyTags::ShowFields(const QList<RFormStructUnit>& fields)
{
    list_->clear();
    for (const RFormStructUnit& field : fields)
        new QTreeWidgetItem(list_, {ReplyTag(field.FieldName), field.FieldTitle});
    if (!fields.isEmpty()) {
        SelectListRow(*list_, 0);
        list_->setFocus(Qt::OtherFocusReason);
    }
}

void TformReplyTags::Confirm()
{
    const int row = SelectedListRow(*list_);
    if (row < 0) {
        (void)messages_.GetAnswer(ComposerTexts::Mistake, ComposerTexts::Restricted, setup_.noTagText);
        return;
    }
    tag_->setText(list_->topLevelItem(row)->text(0));
    QDialog::done(Accepted);
}

void TformReplyTags::reject()
{
    tag_->clear();
    QDialog::done(Rejected);
}

} // namespace velmora
