/*
 * Clamps the remembered caret to a given text for inserting, and holds the application's one caret
 * memory.
 */
#include "composer/CaretMemory.h"

namespace velmora {

int CaretMemory::InsertionPoint(const QString& text) const
{
    int at = position_ > text.size() ? static_cast<int>(text.size()) : position_;
    // For example, position 5 in "abcd\r\nx" becomes 6, just after the LF.
    if (at > 0 && at < text.size() && text.at(at - 1) == QLatin1Char('\r') && text.at(at) == QLatin1Char('\n'))
        ++at;
    return at;
}

CaretMemory& ApplicationCaretMemory()
{
    static CaretMemory memory;
    return memory;
}

} // namespace velmora
