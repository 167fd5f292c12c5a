#pragma once
// The dialog of "Create submission form": the form's title, the recipient e-mail, the address a
// visitor returns to and the template. "OK" refuses a blank recipient or a missing template and
// keeps the dialog open; "Cancel", the close picture and Escape close it with "cancel".

#include "webform/WebFormDialogPort.h"

#include "shell/widgets/ResultDialog.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class MessageBoxPort;

class TformProfileWebForm : public ResultDialog, public WebFormDialogPort {
    Q_OBJECT
public:
    // Asks for an HTML file, starting at this path; an empty text when none was chosen.
    using FileChooser = std::function<QString(QWidget* parent, const QString& startPath)>;

    // mainWindow: the window the dialog is placed against (5 pixels in from its top left corner).
    TformProfileWebForm(QWidget* mainWindow, MessageBoxPort& messages);

    [[nodiscard]] std::optional<WebFormDialogValues> RunWebFormDialog(const WebFormDialogValues& values) override;

    // Fills the boxes and places the dialog without showing it (RunWebFormDialog starts with it).
    void Prepare(const WebFormDialogValues& values);
    // The boxes' texts.
    [[nodiscard]] WebFormDialogValues Values() const;
    // Replaces the platform's file-open dialog of "New template".
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    [[nodiscard]] QLineEdit* TitleBox() const { return title_; }
    [[nodiscard]] QLineEdit* RecipientBox() const { return recipient_; }
    [[nodiscard]] QLineEdit* ReturnBox() const { return return_; }
    [[nodiscard]] QLineEdit* TemplateBox() const { return template_; }
    [[nodiscard]] QPushButton* TemplateButton() const { return chooseTemplate_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }
    [[nodiscard]] QToolButton* CloseButton() const { return close_; }

private:
    QWidget* BuildTitleStrip();
    void BuildBoxes(QVBoxLayout* body);
    QWidget* BuildTemplateRow();
    QWidget* BuildButtons();
    void ChooseTemplate();
    void Confirm();

    QWidget* mainWindow_;
    MessageBoxPort& messages_;
    FileChooser chooser_;
    QLineEdit* title_ = nullptr;
    QLineEdit* recipient_ = nullptr;
    QLineEdit* return_ = nullptr;
    QLineEdit* template_ = nullptr;
    QPushButton* chooseTemplate_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace velmora
