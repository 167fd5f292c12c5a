#pragma once
// The rule by which every receiving route keeps a message for the profile.

#include "mail/message/TMailUnit.h"
#include <QSet>
#include <QString>
#include <optional>

namespace velmora {

// Appends unit to list and gives true when the marker occurs in its Body (case-sensitive, anywhere),
// its MessageId is not empty and no unit already taken is the same message: one with that
// MessageId and that body (as the store keeps it). knownIds holds the key (DigestedFormId of
// MessageId and Body) of every unit already taken (in list or elsewhere) and gains the key of the
// unit appended. Two forms sent under one Message-Id are both taken; the store gives the second an
// Id of its own. Otherwise the unit is discarded and the result is false.
[[nodiscard]] bool AcceptReceivedUnit(TMailUnitList& list, QSet<QString>& knownIds, std::unique_ptr<TMailUnit> unit,
                                      const QString& marker);

// The key of every unit of list: the knownIds a receiving loop starts from.
[[nodiscard]] QSet<QString> KnownMessageIds(const TMailUnitList& list);

// A form whose Message-Id is already stored for another form is stored under an Id of its own,
// made from the Message-Id and the body so that the same message received again gets the same
// Id: the Message-Id, "~" and the first 8 hex digits (lower case) of the SHA-256 of the body's
// UTF-8 text as the store keeps it (FormBodyAsStored). Deleting at the source finds the message
// again by that digest.
inline constexpr QChar FormDigestSeparator{u'~'};
inline constexpr qsizetype FormDigestLength = 8;

// The body as a store line gives it back: every line break (CR LF, lone CR, lone LF) as CR LF, the
// record marks 0x03 and 0x04 dropped. Two received bodies are the same form when these are equal.
[[nodiscard]] QString FormBodyAsStored(const QString& body);
// The 8 hex digits of a body.
[[nodiscard]] QString FormBodyDigest(const QString& body);
// messageId + "~" + FormBodyDigest(body).
[[nodiscard]] QString DigestedFormId(const QString& messageId, const QString& body);

struct DigestedFormIdParts {
    QString messageId;
    QString digest;
};
// The parts of an Id that ends in "~" and 8 lower-case hex digits after a non-empty Message-Id;
// nothing for any other Id.
[[nodiscard]] std::optional<DigestedFormIdParts> SplitDigestedFormId(const QString& id);

} // namespace velmora
