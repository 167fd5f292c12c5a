#pragma once
// The rule by which every receiving route keeps a message for the profile.

#include "mail/message/TMailUnit.h"
#include <QSet>

namespace velmora {

// Appends unit to list and gives true when the marker occurs in its Body (case-sensitive, anywhere),
// its MessageId is not empty and no unit of the list has that MessageId yet; otherwise the unit is
// discarded and the result is false.
[[nodiscard]] bool AcceptReceivedUnit(TMailUnitList& list, std::unique_ptr<TMailUnit> unit, const QString& marker);

// The same rule for routes that accept many messages in a loop: knownIds holds the MessageId of
// every unit already taken (in list or elsewhere) and gains the id of the unit appended, so each
// check costs one hash look-up instead of a scan of the list.
[[nodiscard]] bool AcceptReceivedUnit(TMailUnitList& list, QSet<QString>& knownIds, std::unique_ptr<TMailUnit> unit,
                                      const QString& marker);

// The MessageId of every unit of list: the knownIds a receiving loop starts from.
[[nodiscard]] QSet<QString> KnownMessageIds(const TMailUnitList& list);

} // namespace velmora
