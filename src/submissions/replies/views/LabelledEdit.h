#pragma once
// One captioned line edit of the reply dialogs: the caption is the edit's buddy, and the edit's
// accessible name is the caption without its trailing " :".

class QFormLayout;
class QLineEdit;
class QString;
class QWidget;

namespace velmora {

// Adds the row "label [edit]" to form; the edit, named name, belongs to owner.
QLineEdit* AddLabelledEdit(QWidget& owner, QFormLayout& form, const QString& label, const QString& name);

} // namespace velmora
