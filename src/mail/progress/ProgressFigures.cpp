/*
 * Integer-only percentage with halves rounded to even.
 */
#include "mail/progress/ProgressFigures.h"

namespace velmora {

int PercentHalfEven(qint64 part, qint64 whole)
{
    if (whole <= 0 || part <= 0)
        return 0;
    const qint64 scaled = part * 100;
    qint64 quotient = scaled / whole;
    const qint64 twiceRest = (scaled % whole) * 2;
    // 1 of 8: 100 / 8 is 12 rest 4; twice 4 equals the whole and 12 is even, so it stays 12.
    if (twiceRest > whole || (twiceRest == whole && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

} // namespace velmora
