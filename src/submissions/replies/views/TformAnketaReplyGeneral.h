#pragma once
// "GENERAL SETTINGS FOR REPLY": the reply's sender e-mail, sender name and subject; OK requires
// the e-mail and the subject.

#include "submissions/replies/ReplyDialogPorts.h"

#include "shell/widgets/ResultDialog.h"

class QLineEdit;

namespace velmora {

class MessageBoxPort;

class TformAnketaReplyGeneral : public ResultDialog, public ReplyGeneralDialogPort {
    Q_OBJECT
public:
    TformAnketaReplyGeneral(QWidget* owner, MessageBoxPort& messages);

    [[nodiscard]] std::optional<ReplyGeneralValues> RunReplyGeneral(const ReplyGeneralValues& values) override;

private:
    void Confirm();

    MessageBoxPort& messages_;
    QLineEdit* email_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* subject_ = nullptr;
};

} // namespace velmora
