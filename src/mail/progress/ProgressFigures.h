#pragma once
// Percentages shown by the mail runs' progress bar.

#include <QtGlobal>

namespace velmora {

// part / whole * 100 rounded to the nearest integer, halves to even (0 when whole <= 0).
[[nodiscard]] int PercentHalfEven(qint64 part, qint64 whole);

} // namespace velmora
