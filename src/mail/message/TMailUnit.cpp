/*
 * Searches an owning unit list for an exact, case-sensitive message id, skipping null entries.
 */
#include "mail/message/TMailUnit.h"

#include <algorithm>

namespace velmora {

bool HasMessageId(const TMailUnitList& list, const QString& id)
{
    return std::any_of(list.begin(), list.end(),
                       [&id](const std::unique_ptr<TMailUnit>& unit) { return unit && unit->MessageId == id; });
}

} // namespace velmora
