/*
 * Appends a unit only if it has a message id, its body holds the marker, and no listed unit has
 * that id.
 */
#include "mail/MailAcceptance.h"

namespace velmora {

bool AcceptReceivedUnit(TMailUnitList& list, std::unique_ptr<TMailUnit> unit, const QString& marker)
{
    if (!unit || marker.isEmpty() || unit->MessageId.isEmpty())
        return false;
    if (!unit->Body.contains(marker, Qt::CaseSensitive) || HasMessageId(list, unit->MessageId))
        return false;
    list.push_back(std::move(unit));
    return true;
}

} // namespace velmora
