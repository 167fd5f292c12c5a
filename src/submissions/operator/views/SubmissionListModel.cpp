/*
 * Table model over a borrowed OperatorState. SetRows caches the row count inside a model reset,
 * and data builds each row on demand through SubmissionRowAt. Check states are read through
 * IsChecked and written directly into Checked. Because the count is cached, a change to
 * SubmissionList reaches the view only through another SetRows.
 */
#include "submissions/operator/views/SubmissionListModel.h"

#include "submissions/operator/OperatorState.h"

namespace velmora {

SubmissionListModel::SubmissionListModel(QIcon withoutReply, QIcon replied, QObject* parent)
    : QAbstractTableModel(parent), withoutReply_(std::move(withoutReply)), replied_(std::move(replied))
{
}

void SubmissionListModel::SetRows(OperatorState* state)
{
    beginResetModel();
    state_ = state;
    // A list of 3 lines gives rows 0 to 2; a null state gives no rows and makes Row return empty
    // rows.
    rowCount_ = state ? int(state->SubmissionList.size()) : 0;
    endResetModel();
}

void SubmissionListModel::ChecksChanged()
{
    // One signal covers column 0 of every row. Nothing is emitted when there are no rows, since
    // index(-1, 0) would be invalid.
    if (rowCount_ > 0)
        emit dataChanged(index(0, 0), index(rowCount_ - 1, 0), {Qt::CheckStateRole});
}

SubmissionRow SubmissionListModel::Row(int row) const
{
    // Negative or out-of-range rows, and a missing state, yield a default SubmissionRow.
    return state_ && row >= 0 && row < rowCount_ ? SubmissionRowAt(*state_, row) : SubmissionRow();
}

int SubmissionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount_;
}

int SubmissionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SubmissionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount_)
        return {};
    const bool caption = index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        const SubmissionRow row = Row(index.row());
        // Column 0 shows the e-mail and column 1 the submitter's name, for display, tool tip and
        // accessible text alike.
        return caption ? row.email : row.name;
    }
    case Qt::DecorationRole:
        return caption ? QVariant(Row(index.row()).replied ? replied_ : withoutReply_) : QVariant();
    case Qt::CheckStateRole:
        return caption ? QVariant(state_ && state_->IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
    default:
        return {};
    }
}

bool SubmissionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checked is bounds-checked on its own because it may be shorter than the cached row count.
    // PartiallyChecked or any other value is stored as 0.
    if (role != Qt::CheckStateRole || !state_ || !index.isValid() || index.column() != 0 || index.row() >= rowCount_
        || size_t(index.row()) >= state_->Checked.size())
        return false;
    state_->Checked[size_t(index.row())] = value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SubmissionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is editable; only column 0 carries a check box.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant SubmissionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every section other than 0 gets the name caption.
    return section == 0 ? QStringLiteral("E-mail") : QStringLiteral("Name of submitter");
}

} // namespace velmora
