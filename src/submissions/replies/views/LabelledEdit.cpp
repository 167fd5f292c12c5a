/*
 * Creates a line edit and its caption, both owned by owner, and adds them to the form as one row
 * with the caption as the edit's buddy.
 */
#include "submissions/replies/views/LabelledEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace velmora {

QLineEdit* AddLabelledEdit(QWidget& owner, QFormLayout& form, const QString& label, const QString& name)
{
    auto* edit = new QLineEdit(&owner);
    edit->setObjectName(name);
    // Every " :" is removed, not just the last one; for example, "Subject :" gives "Subject".
    edit->setAccessibleName(QString(label).remove(QStringLiteral(" :")));
    auto* caption = new QLabel(label, &owner);
    caption->setBuddy(edit);
    form.addRow(caption, edit);
    return edit;
}

} // namespace velmora
