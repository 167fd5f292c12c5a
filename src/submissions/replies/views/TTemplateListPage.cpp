#include "submissions/replies/views/TTemplateListPage.h"

#include "shell/widgets/ListRows.h"
#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace velmora {

TTemplateListPage::TTemplateListPage(QTreeWidget* list, QObject* parent) : QObject(parent), list_(list)
{
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(false);
    // The row comes from SelectedListRow rather than from the changed item, so the signal carries
    // the list's current selection.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { emit rowClicked(SelectedListRow(*list_)); });
    // A double click or Enter on a row edits it.
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit rowDoubleClicked(list_->indexOfTopLevelItem(item)); });
}

void TTemplateListPage::ShowTemplates(const QList<TemplateRow>& rows)
{
    static const QIcon text = ProgramPictures::ForIndex(ShellPicture::TemplateText);
    static const QIcon html = ProgramPictures::ForIndex(ShellPicture::TemplateHtml);
    static const QIcon mark = ProgramPictures::ForIndex(ShellPicture::DefaultMark);
    // Blocking signals stops the clear and refill from firing itemSelectionChanged, so a rebuild
    // never emits rowClicked.
    const QSignalBlocker quiet(list_);
    list_->clear();
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Template name"), QStringLiteral("Default")});
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, DefaultColumnWidth);
    // Items are added in the order of rows, so an index from either signal is also an index into
    // rows.
    for (const TemplateRow& row : rows) {
        auto* item = new QTreeWidgetItem(list_, {row.name, QString()});
        item->setIcon(0, row.html ? html : text);
        if (row.isDefault) {
            item->setIcon(1, mark);
            item->setData(1, Qt::AccessibleTextRole, QStringLiteral("Default"));
        }
    }
}

void TTemplateListPage::SelectTemplateRow(int row)
{
    SelectListRow(*list_, row);
}

void TTemplateListPage::FocusTemplateList()
{
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
