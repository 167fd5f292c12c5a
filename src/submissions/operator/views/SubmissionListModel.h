#pragma once
// The rows of the list of submitted forms as a table model: column 0 "E-mail" (check box and the
// reply icon), column 1 "Name of submitter". The check boxes are those of the state
// (OperatorState::Checked); checking or clearing every row is one change signal.

#include "submissions/operator/SubmissionListView.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace velmora {

struct OperatorState;

class SubmissionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SubmissionListModel(QIcon withoutReply, QIcon replied, QObject* parent = nullptr);

    // The rows shown; the check boxes read and write state->Checked (nullptr: none checked).
    void SetRows(const QList<SubmissionRow>& rows, OperatorState* state);
    // The check boxes changed in the state.
    void ChecksChanged();
    [[nodiscard]] const QList<SubmissionRow>& Rows() const { return rows_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<SubmissionRow> rows_;
    OperatorState* state_ = nullptr;
    QIcon withoutReply_;
    QIcon replied_;
};

} // namespace velmora
