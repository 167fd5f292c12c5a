#pragma once
// The body of a submission mail: the form's values as tagged sections
//   "<!" name ">" value "</!" name ">"
// in any order, possibly separated by other text, which is ignored. Names are matched exactly,
// letter case included; a name is any text without ">". The values are not trimmed.

#include <QString>
#include <QStringList>

namespace velmora {

// The value of the first section opened with this name: the text between the first opening tag
// and the first closing tag of the name. Empty when either tag is missing or when the first
// closing tag does not stand after the first opening tag.
[[nodiscard]] QString GetFieldValue(const QString& name, const QString& body);

// The names of the complete sections in order of appearance, as written (a name may repeat).
// Sections inside another section's value are not listed, and an unclosed section ends the list.
[[nodiscard]] QStringList GetSectionNames(const QString& body);

} // namespace velmora
