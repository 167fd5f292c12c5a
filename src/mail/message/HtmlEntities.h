#pragma once
// Character references of HTML text ("&amp;", "&eacute;", "&#233;", "&#xE9;") as the characters
// they stand for. Used by HtmlText for text and attribute values.

#include <QString>
#include <QStringView>

namespace velmora {

// Decodes the character reference that starts at text[at] (an '&'). Gives the number of characters
// it takes and appends what it stands for to out; 0 when no reference starts there (the '&' is then
// an ordinary character). Numeric references: zero, surrogates and values beyond U+10FFFF give
// U+FFFD, and 0x80 to 0x9F are read as windows-1252 as browsers do. Named references need their
// ';', except the five most common (amp, lt, gt, quot, nbsp) when no letter or digit follows.
[[nodiscard]] qsizetype DecodeCharacterReference(QStringView text, qsizetype at, QString& out);

// Text with every character reference decoded.
[[nodiscard]] QString DecodeHtmlEntities(QStringView text);

} // namespace velmora
