#pragma once
// The modal dialog that ends with "ok" or "cancel". The outcome is kept in the hidden label
// lblResult: accept() closes with "ok"; reject(), Escape, "Cancel", the close picture and the
// window's close button close with "cancel".

#include <QDialog>

class QLabel;

namespace velmora {

class ResultDialog : public QDialog {
    Q_OBJECT
public:
    ResultDialog(QWidget* parent, Qt::WindowFlags flags, const QString& objectName, const QString& title);

    // "ok" or "cancel" once the dialog has closed; "cancel" while it is open.
    [[nodiscard]] QString Result() const;

    void done(int result) override;

protected:
    // The result goes back to "cancel" for the next run.
    void ResetResult();
    // Shows the dialog modally, starting from "cancel"; true when it closed with "ok".
    [[nodiscard]] bool ExecForOk();

private:
    QLabel* result_ = nullptr;
};

} // namespace velmora
