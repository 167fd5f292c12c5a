#include "mail/message/MailAcceptance.h"

namespace velmora {

namespace {

bool acceptable(const TMailUnit* unit, const QString& marker)
{
    return unit && !marker.isEmpty() && !unit->MessageId.isEmpty() && unit->Body.contains(marker, Qt::CaseSensitive);
}

} // namespace

bool AcceptReceivedUnit(TMailUnitList& list, std::unique_ptr<TMailUnit> unit, const QString& marker)
{
    if (!acceptable(unit.get(), marker) || HasMessageId(list, unit->MessageId))
        return false;
    list.push_back(std::move(unit));
    return true;
}

bool AcceptReceivedUnit(TMailUnitList& list, QSet<QString>& knownIds, std::unique_ptr<TMailUnit> unit,
                        const QString& marker)
{
    if (!acceptable(unit.get(), marker) || knownIds.contains(unit->MessageId))
        return false;
    knownIds.insert(unit->MessageId);
    list.push_back(std::move(unit));
    return true;
}

QSet<QString> KnownMessageIds(const TMailUnitList& list)
{
    QSet<QString> ids;
    ids.reserve(qsizetype(list.size()));
    for (const auto& unit : list)
        if (unit)
            ids.insert(unit->MessageId);
    return ids;
}

} // namespace velmora
