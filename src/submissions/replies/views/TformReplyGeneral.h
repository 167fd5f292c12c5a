#pragma once
// "GENERAL SETTINGS FOR TEMPLATE": title, sender, subject, default flag, the format and its
// source file. OK refuses a missing title, sender e-mail or (for HTML) page.

#include "composer/TemplateDialogPorts.h"

#include "shell/widgets/ResultDialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace velmora {

class FileChooserPort;
class MessageBoxPort;

class TformReplyGeneral : public ResultDialog, public TemplateGeneralDialogPort {
    Q_OBJECT
public:
    TformReplyGeneral(QWidget* owner, MessageBoxPort& messages, FileChooserPort& files);

    [[nodiscard]] std::optional<TemplateGeneralValues> RunTemplateGeneral(const TemplateGeneralValues& values) override;
    [[nodiscard]] TemplateGeneralValues Values() const;
    void SetValues(const TemplateGeneralValues& values);

private:
    QGroupBox* BuildSourceGroup(const QString& title, const QString& edit, const QString& button, QLineEdit*& field,
                                bool html);
    void ShowSourceGroup();
    void ChooseSource(bool html);
    void Confirm();

    MessageBoxPort& messages_;
    FileChooserPort& files_;
    QLineEdit* name_ = nullptr;
    QLineEdit* senderEmail_ = nullptr;
    QLineEdit* senderName_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QCheckBox* default_ = nullptr;
    QRadioButton* text_ = nullptr;
    QRadioButton* html_ = nullptr;
    QGroupBox* textGroup_ = nullptr;
    QGroupBox* htmlGroup_ = nullptr;
    QLineEdit* textSource_ = nullptr;
    QLineEdit* htmlSource_ = nullptr;
};

} // namespace velmora
