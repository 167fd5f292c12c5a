#pragma once
// The page of the list of submitted forms (pgSubmList): the list lvSubmList_List with a check box
// and an icon on every row, and under it the e-mail strip panSubmList_Email with the current
// form's address and the "Correct e-mail" button. A passive view: clicks are reported by signals.

#include "submissions/operator/SubmissionListView.h"

#include <QWidget>

class QLineEdit;
class QTableView;
class QToolButton;

namespace velmora {

class SubmissionListModel;

class TSubmissionListPage : public QWidget, public SubmissionListView {
    Q_OBJECT
public:
    TSubmissionListPage(const QIcon& withoutReply, const QIcon& replied, const QIcon& correct, QWidget* parent = nullptr);

    void ShowSubmissionRows(OperatorState& state) override;
    void ChecksChanged() override;
    void SelectSubmissionRow(int row) override;
    void SetListEmail(const QString& email) override;
    [[nodiscard]] QString ListEmail() const override;
    void FocusSubmissionList() override;

    [[nodiscard]] QTableView* List() const { return list_; }
    [[nodiscard]] SubmissionListModel* Model() const { return model_; }

signals:
    // The user changed the selected row (-1: nothing selected).
    void rowChosen(int row);
    // A double-click on a row, or Enter on the current row.
    void rowDoubleClicked(int row);
    void correctEmailClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildEmailStrip(const QIcon& correct);
    void ReportSelection();
    void FitEmailColumn();
    void ToggleCheck(int row);

    SubmissionListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* email_ = nullptr;
    QToolButton* correct_ = nullptr;
    bool selecting_ = false;
};

} // namespace velmora
