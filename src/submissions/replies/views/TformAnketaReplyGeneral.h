#pragma once
// "GENERAL SETTINGS FOR REPLY": the reply's sender e-mail, sender name and subject; OK requires
// the e-mail and the subject.

#include "submissions/replies/ReplyDialogPorts.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmora {

class MessageBoxPort;

class TformAnketaReplyGeneral : public QDialog, public ReplyGeneralDialogPort {
    Q_OBJECT
public:
    TformAnketaReplyGeneral(QWidget* owner, MessageBoxPort& messages);

    [[nodiscard]] std::optional<ReplyGeneralValues> RunReplyGeneral(const ReplyGeneralValues& values) override;
    [[nodiscard]] QString Result() const;
    void reject() override;

private:
    void Confirm();
    void Finish(const QString& result);

    MessageBoxPort& messages_;
    QLineEdit* email_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QLabel* result_ = nullptr;
};

} // namespace velmora
