/*
 * Builds the page of found records as a flat tree view over FoundRecordsModel and hands the model
 * its state and check changes. A double click on a row is passed on as rowActivated.
 */
#include "database/TDatabasePage.h"

#include "database/FoundRecordsModel.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora {

TDatabasePage::TDatabasePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panDBsearch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page owns the model as its child.
    model_ = new FoundRecordsModel(this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("lvDBsearch_List"));
    list_->setAccessibleName(QStringLiteral("Found records"));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setAlternatingRowColors(true);
    list_->setUniformRowHeights(true); // a million rows scroll without measuring each
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setModel(model_);
    list_->header()->setStretchLastSection(true);
    // Column 0 starts 200 pixels wide; ShowResults sets it back to that width for each new state.
    list_->header()->resizeSection(0, 200);
    list_->header()->setSectionsMovable(false);
    // Grid lines between the cells; the selected row keeps the usual highlight.
    list_->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    layout->addWidget(list_);
    // A double click below the last row gives an invalid index and is ignored.
    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowActivated();
    });
}

void TDatabasePage::ShowResults(DatabaseState& state)
{
    // The model gets the address of the caller's state.
    model_->SetState(&state);
    list_->header()->resizeSection(0, 200);
}

void TDatabasePage::ChecksChanged()
{
    model_->ChecksChanged();
}

int TDatabasePage::SelectedRow() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // With single selection at most one row is selected; -1 stands for none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace velmora
