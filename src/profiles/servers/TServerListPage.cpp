/*
 * Adapts one of the window's QTreeWidget lists to the ServerListView interface. The constructor
 * sets up selection and editing and adds a word-wrapped agent label to the page's layout. It also
 * turns Qt's selection and double-click signals into row numbers. ShowServerRows rebuilds the list
 * from ServerListRow values without emitting those signals.
 */
#include "profiles/servers/TServerListPage.h"

#include "profiles/servers/ServerSettingsTexts.h"
#include "shell/widgets/ListRows.h"
#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace velmora {

// The label is parented to the list's page widget, not to this QObject, so it lives as long as the
// page.
TServerListPage::TServerListPage(QTreeWidget* list, const QString& labelName, QObject* parent)
    : QObject(parent), list_(list), label_(new QLabel(list->parentWidget()))
{
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setAlternatingRowColors(false);
    label_->setObjectName(labelName);
    label_->setWordWrap(true);
    label_->setContentsMargins(2, 4, 2, 2);
    // Without a page or a layout the label is created but placed nowhere.
    if (QWidget* page = list_->parentWidget(); page && page->layout())
        page->layout()->addWidget(label_);
    // itemSelectionChanged also fires on keyboard moves and on deselection, so rowClicked can
    // carry -1.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { emit rowClicked(SelectedRow()); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { emit rowDoubleClicked(list_->indexOfTopLevelItem(item)); });
}

void TServerListPage::SetUpColumns(const QString& listColumn)
{
    list_->setColumnCount(2);
    list_->setHeaderLabels({listColumn, ServerSettingsText::DefaultColumn});
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, DefaultColumnWidth);
}

void TServerListPage::ShowServerRows(const QString& listColumn, const QList<ServerListRow>& rows)
{
    // Blocks signals so that clear() and the new items do not emit rowClicked while the rows are
    // rebuilt.
    const QSignalBlocker quiet(list_);
    list_->clear();
    SetUpColumns(listColumn);
    // The icons are loaded once and then shared by every page and every rebuild.
    static const QIcon server = ProgramPictures::ForIndex(ShellPicture::ServerRow);
    static const QIcon agent = ProgramPictures::ForIndex(ShellPicture::AgentRow);
    static const QIcon mark = ProgramPictures::ForIndex(ShellPicture::DefaultMark);
    for (const ServerListRow& row : rows) {
        // Row positions follow the order of rows, so a list index equals the row index used by the
        // controller.
        auto* item = new QTreeWidgetItem(list_, {row.caption, QString()});
        item->setIcon(0, row.agent ? agent : server);
        // Only default rows get text and the mark in the second column; others leave it empty.
        if (row.isDefault) {
            item->setText(1, QStringLiteral("Yes"));
            item->setIcon(1, mark);
        }
    }
}

void TServerListPage::SelectServerRow(int row)
{
    SelectListRow(*list_, row);
}

int TServerListPage::SelectedRow() const
{
    return SelectedListRow(*list_);
}

void TServerListPage::SetPrimaryAgentText(const QString& text)
{
    label_->setText(text);
}

void TServerListPage::FocusServerList()
{
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
