#pragma once
// Text substitution on web form templates. The engine knows nothing of HTML: it finds its own
// markup by exact, case-sensitive matching and copies every other character unchanged.
//   repeated block:     "<!vrstring=" NAME ">" pattern "</!vrstring=" NAME ">"
//   single-value block: "<!vrsolo=" NAME ">" inner text "</!vrsolo=" NAME ">"
//   element mark:       "%element%", where a single-value block's value goes

#include <QLatin1String>
#include <QString>
#include <QStringView>

namespace velmora {

inline constexpr QLatin1String RepeatedBlockKind{"vrstring"};
inline constexpr QLatin1String SingleValueBlockKind{"vrsolo"};
inline constexpr QLatin1String ElementMark{"%element%"};

// The text without its leading and trailing characters up to U+0020 (blanks and control
// characters). Unlike QString::trimmed() it removes controls and keeps Unicode spaces.
[[nodiscard]] QString TrimBlanksAndControls(QStringView text);

// Replaces the first block from "<!" key ">" through the first "</!" key ">" after it by the
// replacement; the text is given unchanged when there is no such block.
[[nodiscard]] QString ReplaceBlock(const QString& key, const QString& text, const QString& replacement);

// Replaces every single-value block of this name by its inner text with the value put in place of
// the element mark, or by the bare value when the block is empty. An opening tag without a closing
// tag ends the work there. Inserted values are not searched again.
[[nodiscard]] QString ReplaceSolo(const QString& text, const QString& name, const QString& value);

// The inner text with its first element mark replaced by the value; unchanged when it has none.
[[nodiscard]] QString InsertElement(const QString& inner, const QString& value);

// The inner text of a block that begins with "<!" key ">" and ends with "</!" key ">": the block
// less as many characters at each end as those tags are long. Empty when the block lacks a tag.
[[nodiscard]] QString BlockContent(const QString& key, const QString& block);

} // namespace velmora
