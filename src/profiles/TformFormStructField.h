#pragma once
// The field dialog of the web form structure: a field's name and title. "OK" refuses an empty
// name and keeps the dialog open; "Cancel", the close picture and Escape close it with "cancel".

#include "profiles/FormFieldDialogPort.h"

#include "shell/widgets/ResultDialog.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class MessageBoxPort;

class TformFormStructField : public ResultDialog, public FormFieldDialogPort {
    Q_OBJECT
public:
    // mainWindow: the window the dialog is placed against (5 pixels in from its top left corner).
    TformFormStructField(QWidget* mainWindow, MessageBoxPort& messages);

    [[nodiscard]] std::optional<FormFieldDialogValues> RunFieldDialog(const FormFieldDialogValues& values) override;

    // Fills the boxes and places the dialog without showing it (RunFieldDialog starts with it).
    void Prepare(const FormFieldDialogValues& values);

    [[nodiscard]] QLineEdit* NameBox() const { return name_; }
    [[nodiscard]] QLineEdit* TitleBox() const { return title_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QToolButton* CloseButton() const { return close_; }

    void done(int result) override;

private:
    QWidget* BuildTitleStrip();
    QWidget* BuildButtons();
    void Confirm();

    QWidget* mainWindow_;
    MessageBoxPort& messages_;
    QLineEdit* name_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace velmora
