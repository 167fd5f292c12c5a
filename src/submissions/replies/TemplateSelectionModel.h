#pragma once
// The template selection dialog's state: the rows (one per template), the selected row, the
// "working default" whose row carries the default mark, the default box and the three fields
// (sender e-mail, sender name, subject). The dialog shows it and reports clicks; OK hands the
// working default back as the new default of operator mode.

#include "foundation/RecordKinds.h"

#include <QList>
#include <QString>

namespace velmora {

class TemplateSelectionModel {
public:
    // templates in list order; defaultIndex: the current default of operator mode, or -1.
    TemplateSelectionModel(QList<RReplyUnit> templates, int defaultIndex);

    [[nodiscard]] const QList<RReplyUnit>& Templates() const { return templates_; }
    [[nodiscard]] int SelectedRow() const { return selected_; }
    [[nodiscard]] int WorkingDefault() const { return workingDefault_; }
    // The row that shows the default mark, -1 for none.
    [[nodiscard]] int MarkedRow() const { return workingDefault_; }
    [[nodiscard]] bool DefaultChecked() const { return defaultChecked_; }

    QString senderEmail, senderName, subject; // the three edit fields, as typed

    // A click on the list; row -1 when it left nothing selected.
    void Click(int row);
    // The default box checked or unchecked by the user.
    void SetDefaultChecked(bool checked);
    // OK's refusal, empty when a row is selected and the e-mail and subject are filled.
    [[nodiscard]] QString OkRefusal() const;

private:
    void FillFrom(int row);

    QList<RReplyUnit> templates_;
    int selected_ = -1;
    int workingDefault_ = -1;
    bool defaultChecked_ = false;
};

} // namespace velmora
