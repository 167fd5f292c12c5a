#pragma once
// The page of database mode (pgWorkArea10): the list of found records lvDBsearch_List, a view over
// FoundRecordsModel with a check box on every row. A double click runs "Show selected record";
// Space sets or clears the check box of the current row, whichever column has the focus.

#include "database/DatabasePorts.h"

#include <QWidget>

class QTableView;

namespace velmora {

class FoundRecordsModel;

class TDatabasePage : public QWidget, public DatabaseListView {
    Q_OBJECT
public:
    explicit TDatabasePage(QWidget* parent = nullptr);

    void ShowResults(DatabaseState& state) override;
    void ChecksChanged() override;
    [[nodiscard]] int SelectedRow() const override;

    [[nodiscard]] QTableView* List() const { return list_; }
    [[nodiscard]] FoundRecordsModel* Model() const { return model_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A row was double-clicked.
    void rowActivated();

private:
    void ToggleCurrentCheck();
    void FitAddressColumn();

    QTableView* list_ = nullptr;
    FoundRecordsModel* model_ = nullptr;
};

} // namespace velmora
