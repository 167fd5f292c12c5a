#pragma once
// One repeated block found in a web form template:
//   "<!" kind "=" NAME ">" inner text "</!" kind "=" NAME ">"

#include <QString>

namespace velmora {

struct TComboTag {
    QString TagName; // NAME without leading and trailing blanks and control characters
    QString Prefix;  // "<!" + kind + "=", e.g. "<!vrstring="
    QString Block;   // the block as it stands in the template, opening through closing tag
    QString Inner;   // the text between the opening and the closing tag
    QString Value;   // empty when found; the caller puts here the text that replaces the block
};

} // namespace velmora
