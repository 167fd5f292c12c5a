/*
 * A modal tool dialog that lists the two fixed tags in a two-column tree and uses a hidden line
 * edit to hold its result. ChooseTag clears the hidden box, puts the focus on the list, runs the
 * dialog under a TDialogOwner and returns the box's text, so an empty string means nothing was
 * chosen. OK and a double-click both run Confirm. Confirm demands a selected row, copies that
 * row's column 0 into the box and closes with Accepted. reject clears the box before it closes.
 */
#include "database/views/TformDBMsgTags.h"

#include "database/DatabaseTexts.h"
#include "database/views/TDialogOwner.h"
#include "shell/widgets/DialogFrame.h"
#include "shell/widgets/ListRows.h"
#include "shell/foundation/MessageBoxPort.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

TformDBMsgTags::TformDBMsgTags(QWidget* owner, MessageBoxPort& messages) : QDialog(owner, Qt::Tool), messages_(messages)
{
    setObjectName(QStringLiteral("TformDBMsgTags"));
    setWindowTitle(QStringLiteral("AVAILABLE TAGS"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    // Only the strip widget of the returned title parts is placed, above the list.
    layout->addWidget(MakeDialogTitleStrip(*this, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4)).strip);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvReplyTags_List"));
    list_->setAccessibleName(QStringLiteral("Available tags"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Field name"), QStringLiteral("Field title (as seen by user)")});
    // The first column gets 150 pixels, so the tag text fits beside the wider title column.
    list_->header()->resizeSection(0, 150);
    list_->setMinimumSize(380, 120);
    new QTreeWidgetItem(list_, {QStringLiteral("<!=email>"), QStringLiteral("E-mail")});
    new QTreeWidgetItem(list_, {QStringLiteral("<!=name>"), QStringLiteral("Name")});
    SelectListRow(*list_, -1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(list_);
    layout->addLayout(body);
    // A double-click takes the same path as OK, so it is checked for a selection in the same way.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TformDBMsgTags::Confirm);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    connect(bar.ok, &QPushButton::clicked, this, &TformDBMsgTags::Confirm);
    layout->addWidget(bar.bar);
    // The line edit is never shown. It carries the chosen tag from Confirm to the return of
    // ChooseTag.
    tag_ = new QLineEdit(this);
    tag_->setObjectName(QStringLiteral("txtReplyTags_Tag"));
    tag_->hide();
}

QString TformDBMsgTags::ChooseTag(const QList<RFormStructUnit>&)
{
    // Clearing before exec keeps a tag from an earlier run from being returned when this run ends
    // without Confirm.
    tag_->clear();
    list_->setFocus(Qt::OtherFocusReason);
    const TDialogOwner overEditor(*this);
    exec();
    // The text is read after exec returns. It holds column 0 of the confirmed row, or is empty on
    // any other way out.
    return tag_->text();
}

void TformDBMsgTags::Confirm()
{
    // A negative row means no row is selected.
    const int row = SelectedListRow(*list_);
    if (row < 0) {
        (void)messages_.GetAnswer(DatabaseTexts::Mistake, DatabaseTexts::Restricted, DatabaseTexts::NoTagChosen);
        return;
    }
    // Column 0 holds the tag itself (for example "<!=email>"); column 1 only holds its title.
    tag_->setText(list_->topLevelItem(row)->text(0));
    QDialog::done(Accepted);
}

// Escape and closing the window reach reject through QDialog, so every closing other than Confirm
// returns an empty tag.
void TformDBMsgTags::reject()
{
    tag_->clear();
    QDialog::done(Rejected);
}

} // namespace velmora
