#pragma once
// The rows of the list of submitted forms as a table model: column 0 "E-mail" (check box and the
// reply icon), column 1 "Name of submitter". One row per line of the state's SubmissionList as it
// stood at the last SetRows; a row is made from its line (SubmissionRowAt) when the view asks for
// it, so 100,000 waiting forms cost nothing until they are on screen. The check boxes are those of
// the state (OperatorState::Checked); checking or clearing every row is one change signal.

#include "submissions/operator/SubmissionListView.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace velmora {

struct OperatorState;

class SubmissionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SubmissionListModel(QIcon withoutReply, QIcon replied, QObject* parent = nullptr);

    // One row per line of state->SubmissionList (nullptr: no rows); the check boxes read and write
    // state->Checked.
    void SetRows(OperatorState* state);
    // The check boxes changed in the state.
    void ChecksChanged();
    // The row as shown; empty outside the list.
    [[nodiscard]] SubmissionRow Row(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    OperatorState* state_ = nullptr;
    int rowCount_ = 0;
    QIcon withoutReply_;
    QIcon replied_;
};

} // namespace velmora
