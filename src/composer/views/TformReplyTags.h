#pragma once
// "AVAILABLE TAGS": the tag chooser of both message editors. OK hands the selected row's tag back
// through the hidden field txtReplyTags_Tag. The reply template editor lists one row per field of
// the form structure ("<!=" name ">", title), made afresh on each use with the first row selected;
// the database message editor lists fixed rows made once, none selected the first time, and its
// selection stays from one use to the next.

#include "composer/ComposerTexts.h"
#include "composer/TemplateDialogPorts.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QTreeWidget;

namespace velmora {

class MessageBoxPort;

// What tells the two editors' choosers apart.
struct TagChooserSetup {
    QString objectName = QStringLiteral("TformReplyTags");
    int listHeight = 220;
    // Rows (tag, title) made once; when there are none, the rows are the fields given on each use.
    QList<QStringList> fixedRows;
    // The complaint when OK is pressed with no row selected.
    QString noTagText = ComposerTexts::NoTagChosen;
};

class TformReplyTags : public QDialog, public TagChooserPort {
    Q_OBJECT
public:
    TformReplyTags(QWidget* owner, MessageBoxPort& messages, TagChooserSetup setup = {});

    // With fixed rows, the fields given are not used.
    [[nodiscard]] QString ChooseTag(const QList<RFormStructUnit>& fields) override;
    [[nodiscard]] QTreeWidget* List() const { return list_; }
    void reject() override;

private:
    void ShowFields(const QList<RFormStructUnit>& fields);
    void Confirm();

    MessageBoxPort& messages_;
    TagChooserSetup setup_;
    QTreeWidget* list_ = nullptr;
    QLineEdit* tag_ = nullptr;
};

} // namespace velmora
