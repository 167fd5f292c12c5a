#pragma once
// What operator mode asks of the list of submitted forms (page pgSubmList): the rows with their
// check boxes and icons, the one selected row, and the e-mail strip under the list. The widget
// TSubmissionListPage implements it; controller tests record the calls.

#include <QList>
#include <QString>

namespace velmora {

struct OperatorState;

// One row of the list: caption (E-mail), sub-item (Name) and the icon of a replied form.
struct SubmissionRow {
    QString email;
    QString name;
    bool replied = false;
    bool operator==(const SubmissionRow&) const = default;
};

// The row of the list for the line at index of state.SubmissionList, as the record codec reads
// the line, without decoding the pieces the row does not show (a line that is no whole record
// shows blank; its date is read only when the form is shown). Empty for an index outside the list.
[[nodiscard]] SubmissionRow SubmissionRowAt(const OperatorState& state, qsizetype index);

class SubmissionListView {
public:
    virtual ~SubmissionListView() = default;
    // Replaces every row by one per line of state.SubmissionList (nothing selected); a row is made
    // with SubmissionRowAt when it is shown. The check boxes read and write state.Checked, one per
    // row.
    virtual void ShowSubmissionRows(OperatorState& state) = 0;
    // The check boxes changed in state.Checked.
    virtual void ChecksChanged() = 0;
    // Selects the row (-1: no selection) and scrolls it into view.
    virtual void SelectSubmissionRow(int row) = 0;
    // The e-mail field under the list (txtSubmList_Email).
    virtual void SetListEmail(const QString& email) = 0;
    [[nodiscard]] virtual QString ListEmail() const = 0;
    // The three counters' captions are commands; this gives the list the keyboard focus.
    virtual void FocusSubmissionList() = 0;
};

} // namespace velmora
