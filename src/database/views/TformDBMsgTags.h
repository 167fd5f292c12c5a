#pragma once
// "AVAILABLE TAGS" of the database message editor: the two fixed rows "<!=email>" (E-mail) and
// "<!=name>" (Name). The rows are made once: no row is selected the first time, and a selection
// stays from one use to the next. OK hands the selected tag back through txtReplyTags_Tag.

#include "submissions/replies/TemplateDialogPorts.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace velmora {

class MessageBoxPort;

class TformDBMsgTags : public QDialog, public TagChooserPort {
    Q_OBJECT
public:
    TformDBMsgTags(QWidget* owner, MessageBoxPort& messages);

    // The rows are the fixed ones whatever fields are given.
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
