#include "database/views/TDatabasePage.h"

#include "database/FoundRecordsModel.h"
#include "shell/widgets/CheckBoxRowDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int AddressColumnWidth = 200;

} // namespace

TDatabasePage::TDatabasePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panDBsearch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model_ = new FoundRecordsModel(this);
    // A table view: its rows cost a few bytes each in the vertical header, where a tree view keeps
    // an item per row; every row has the same height, so a million rows scroll without measuring.
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("lvDBsearch_List"));
    list_->setAccessibleName(QStringLiteral("Found records"));
    list_->setAlternatingRowColors(true);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setCornerButtonEnabled(false);
    list_->setTabKeyNavigation(false); // Tab leaves the list, as in the other lists
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->setModel(model_);
    list_->setItemDelegate(new CheckBoxRowDelegate(list_));
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->resizeSection(0, AddressColumnWidth);
    list_->horizontalHeader()->setSectionsMovable(false);
    list_->installEventFilter(this);
    list_->setStyleSheet(QStringLiteral("QTableView { gridline-color: #d8d8d8; }"));
    layout->addWidget(list_);
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowActivated();
    });
}

void TDatabasePage::ShowResults(DatabaseState& state)
{
    model_->SetState(&state);
    FitAddressColumn();
}

// The address column is 200 pixels wide, wider when the addresses on screen need more room (at
// most half of the list), so the usual address is not cut off behind the check box and the icon.
// Only the rows in view are measured.
void TDatabasePage::FitAddressColumn()
{
    const int needed = model_->rowCount() > 0 ? static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(0) : 0;
    const int widest = std::max(AddressColumnWidth, list_->viewport()->width() / 2);
    list_->horizontalHeader()->resizeSection(0, std::clamp(needed, AddressColumnWidth, widest));
}

bool TDatabasePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && list_->currentIndex().isValid()) {
            ToggleCurrentCheck();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDatabasePage::ToggleCurrentCheck()
{
    const QModelIndex box = model_->index(list_->currentIndex().row(), 0);
    const bool checked = model_->data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TDatabasePage::ChecksChanged()
{
    model_->ChecksChanged();
}

int TDatabasePage::SelectedRow() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace velmora
