/*
 * Presents ResultList of a DatabaseState as a two-column Qt table, decoding e-mail and name from a
 * row's line only when the view asks. Check marks live in state.Checked, not in the model: setData
 * writes them, and when other code changes them ChecksChanged must be called so the view repaints
 * column 0. SetState wraps the swap in a model reset, so views drop every cached row; with no
 * state the model has no rows.
 */
#include "database/FoundRecordsModel.h"

#include "database/DatabaseState.h"

namespace velmora {

namespace {

// A stored field as one line of text: stored line breaks read as blanks.
QString CellText(QByteArrayView stored)
{
    QString text = RecordLines::BytesToText(stored);
    text.replace(QChar(0x04), QChar(u' '));
    return text;
}

} // namespace

FoundRecordsModel::FoundRecordsModel(QObject* parent) : QAbstractTableModel(parent) {}

void FoundRecordsModel::SetState(DatabaseState* state)
{
    beginResetModel();
    state_ = state;
    endResetModel();
}

void FoundRecordsModel::ChecksChanged()
{
    // With no rows, index(rowCount() - 1, 0) would be invalid, so no signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int FoundRecordsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !state_)
        return 0;
    return static_cast<int>(state_->ResultList.size());
}

int FoundRecordsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FoundRecordsModel::data(const QModelIndex& index, int role) const
{
    if (!state_ || !index.isValid() || index.row() >= rowCount())
        return {};
    // Only column 0 carries the check box and the icon; the name column answers just the text
    // roles below.
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return state_->IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    if (index.column() == 0 && role == Qt::DecorationRole)
        return icon_;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    // A malformed line reads as the cleared record: empty e-mail and name.
    const RecordPieces pieces = state_->ResultList.Pieces(index.row());
    return CellText(index.column() == 0 ? pieces.email : pieces.name);
}

bool FoundRecordsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!state_ || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= rowCount())
        return false;
    // Checked needs an entry for this row: at() throws std::out_of_range otherwise, whereas
    // IsChecked reads a missing entry as unchecked.
    state_->Checked.at(static_cast<size_t>(index.row())) = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags FoundRecordsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only column 0 is made checkable, in step with data and setData.
    if (index.isValid() && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant FoundRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every section other than 0 gets the name header; columnCount limits sections to 0 and 1.
    return section == 0 ? QStringLiteral("Submitter e-mail") : QStringLiteral("Submitter name");
}

} // namespace velmora
