#pragma once
// Where the text cursor last stood in the text box of the template editor or of the database
// message editor (fed by every cursor move), one value for the whole run: an editor opened again
// puts its cursor there, so "Add tag" continues where the user left off. It is kept as
// a position in the text box's own text (line breaks count once) and is clamped to the text when
// used, never landing between a CR and its LF.

#include <QString>

namespace velmora {

class CaretMemory {
public:
    void Remember(int position) { position_ = position < 0 ? 0 : position; }
    [[nodiscard]] int Position() const { return position_; }
    // Where a tag goes in text: the remembered position, at most the text's end, and moved past
    // an LF whose CR stands just before it.
    [[nodiscard]] int InsertionPoint(const QString& text) const;

private:
    int position_ = 0;
};

// The one caret memory of the application.
[[nodiscard]] CaretMemory& ApplicationCaretMemory();

} // namespace velmora
