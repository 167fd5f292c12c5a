#pragma once
// "GENERAL MESSAGE SETTINGS": the sender's e-mail and name and the subject of a database message.
// OK requires the e-mail and the subject; "Cancel", the close picture and Escape give "cancel".

#include "database/DbMessagePorts.h"

#include "shell/widgets/ResultDialog.h"

class QLineEdit;
class QPushButton;

namespace velmora {

class MessageBoxPort;

class TformDBMsgGeneral : public ResultDialog, public DbMessageGeneralPort {
    Q_OBJECT
public:
    TformDBMsgGeneral(QWidget* owner, MessageBoxPort& messages);

    [[nodiscard]] std::optional<DbMessageGeneralValues> RunDbMessageGeneral(const DbMessageGeneralValues& values) override;
    // Fills the boxes without showing the dialog.
    void Prepare(const DbMessageGeneralValues& values);
    [[nodiscard]] DbMessageGeneralValues Values() const;
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }

private:
    void Confirm();

    MessageBoxPort& messages_;
    QLineEdit* email_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace velmora
