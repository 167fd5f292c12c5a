#pragma once
// "AVAILABLE TAGS": one row per field of the form structure ("<!=" name ">", title); OK hands
// the selected row's tag back through the hidden field txtReplyTags_Tag.

#include "submissions/replies/TemplateDialogPorts.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace velmora {

class MessageBoxPort;

class TformReplyTags : public QDialog, public TagChooserPort {
    Q_OBJECT
public:
    TformReplyTags(QWidget* owner, MessageBoxPort& messages);

    [[nodiscard]] QString ChooseTag(const QList<RFormStructUnit>& fields) override;
    [[nodiscard]] QTreeWidget* List() const { return list_; }
    void reject() override;

private:
    void Confirm();

    MessageBoxPort& messages_;
    QTreeWidget* list_ = nullptr;
    QLineEdit* tag_ = nullptr;
};

} // namespace velmora
