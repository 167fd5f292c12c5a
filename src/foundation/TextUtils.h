#pragma once
// Small text helpers shared by every part of the program.

#include <QString>

namespace velmora {

// folder + "/" (unless folder already ends with it) + name; an empty folder gives "/" + name.
[[nodiscard]] QString JoinPath(const QString& folder, const QString& name);

// Every non-overlapping occurrence of pattern, scanning from the left, replaced (case-sensitive).
// Replaced text is not scanned again; an empty pattern leaves the text unchanged.
[[nodiscard]] QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);

// count letters drawn at random (system random source) from 'a' to 'z'; empty for count <= 0.
[[nodiscard]] QString RandomLetters(int count);

// A new record id: local time as minutes, seconds, milliseconds ("nnsszzz") + 3 random letters.
[[nodiscard]] QString NewRecordId();

} // namespace velmora
