#pragma once
// "TEMPLATE SELECTION": sender e-mail, name and subject over the list of templates, the default
// box and OK / Cancel; a view of TemplateSelectionModel.

#include "submissions/replies/ReplyDialogPorts.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace velmora {

class MessageBoxPort;

class TformAnketaReplyTemplates : public QDialog, public TemplateSelectionPort {
    Q_OBJECT
public:
    TformAnketaReplyTemplates(QWidget* owner, MessageBoxPort& messages);

    [[nodiscard]] bool RunTemplateSelection(TemplateSelectionModel& model) override;
    [[nodiscard]] QTreeWidget* List() const { return list_; }

private:
    void ShowModel();
    void TakeFields();
    void Confirm();

    MessageBoxPort& messages_;
    TemplateSelectionModel* model_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* default_ = nullptr;
    bool showing_ = false;
};

} // namespace velmora
