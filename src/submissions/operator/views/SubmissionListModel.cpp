#include "submissions/operator/views/SubmissionListModel.h"

#include <algorithm>

namespace velmora {

SubmissionListModel::SubmissionListModel(QIcon withoutReply, QIcon replied, QObject* parent)
    : QAbstractTableModel(parent), withoutReply_(std::move(withoutReply)), replied_(std::move(replied))
{
}

void SubmissionListModel::SetRows(const QList<SubmissionRow>& rows)
{
    beginResetModel();
    rows_ = rows;
    checked_.assign(size_t(rows_.size()), 0);
    endResetModel();
}

void SubmissionListModel::SetAllChecked(bool checked)
{
    if (rows_.isEmpty())
        return;
    checked_.assign(size_t(rows_.size()), checked ? 1 : 0);
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

void SubmissionListModel::CheckRows(const QList<int>& rows)
{
    int first = int(rows_.size());
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rows_.size())
            continue;
        checked_[size_t(row)] = 1;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
}

QList<int> SubmissionListModel::CheckedRows() const
{
    QList<int> rows;
    for (size_t i = 0; i < checked_.size(); ++i) {
        if (checked_[i])
            rows.append(int(i));
    }
    return rows;
}

int SubmissionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int SubmissionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SubmissionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SubmissionRow& row = rows_[index.row()];
    const bool caption = index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return caption ? row.email : row.name;
    case Qt::DecorationRole:
        return caption ? QVariant(row.replied ? replied_ : withoutReply_) : QVariant();
    case Qt::CheckStateRole:
        return caption ? QVariant(checked_[size_t(index.row())] ? Qt::Checked : Qt::Unchecked) : QVariant();
    default:
        return {};
    }
}

bool SubmissionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() >= rows_.size())
        return false;
    checked_[size_t(index.row())] = value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SubmissionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant SubmissionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("E-mail") : QStringLiteral("Name of submitter");
}

} // namespace velmora
