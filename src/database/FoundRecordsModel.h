#pragma once
// The list of found records as a model: one row per line of ResultList, "Submitter e-mail" with
// the row's check box and "Submitter name". Rows are decoded only when the view asks for them, so
// a million found records cost no more than the rows in sight.

#include <QAbstractTableModel>
#include <QVariant>

namespace velmora {

struct DatabaseState;

class FoundRecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FoundRecordsModel(QObject* parent = nullptr);

    // Shows the result list of state (nullptr: nothing); the check boxes write state.Checked.
    void SetState(DatabaseState* state);
    // The check boxes changed in the state.
    void ChecksChanged();
    // The picture of every row (an icon, given by the view).
    void SetRecordIcon(const QVariant& icon) { icon_ = icon; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DatabaseState* state_ = nullptr;
    QVariant icon_;
};

} // namespace velmora
