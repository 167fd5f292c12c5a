#pragma once
// The rows of the list of submitted forms as a table model: column 0 "E-mail" (check box and the
// reply icon), column 1 "Name of submitter". Check marks are kept in one vector, so checking or
// clearing every row of a long list is a single pass and a single change signal.

#include "submissions/operator/SubmissionListView.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

namespace velmora {

class SubmissionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SubmissionListModel(QIcon withoutReply, QIcon replied, QObject* parent = nullptr);

    void SetRows(const QList<SubmissionRow>& rows);
    void SetAllChecked(bool checked);
    // Checks the given rows (ascending); one change signal for the span they cover.
    void CheckRows(const QList<int>& rows);
    [[nodiscard]] QList<int> CheckedRows() const;
    [[nodiscard]] const QList<SubmissionRow>& Rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SubmissionRow> rows_;
    std::vector<char> checked_;
    QIcon withoutReply_;
    QIcon replied_;
};

} // namespace velmora
