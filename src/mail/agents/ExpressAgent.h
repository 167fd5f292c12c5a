#pragma once
// The Outlook Express route through Simple MAPI: receiving, deleting and sending, and the
// conversions between a TMailUnit and a Simple MAPI message.

#include "mail/agents/SimpleMapi.h"
#include "mail/message/TMailUnit.h"

#include <QDateTime>
#include <QStringList>

namespace velmora {

class MailAgentPlatform;
class ProgressSink;

// The Simple MAPI library, when the registry's MAPI switch is "1" and the platform has the library;
// nullptr otherwise (every call then counts as failed).
[[nodiscard]] SimpleMapi* SimpleMapiFor(const MailAgentPlatform& platform);

// Reads every message of the store (in the order received; each one read is marked read) and
// appends those that AcceptReceivedUnit keeps; a message that cannot be read is skipped. With
// deleteFlag the accepted messages are deleted afterwards. False, touching nothing, when the marker
// is empty, Outlook Express is not installed, the logon fails, or another mail run is active.
[[nodiscard]] bool ReceiveExpressMail(TMailUnitList& list, const QString& marker, bool deleteFlag,
                                      const MailAgentPlatform& platform);

// Deletes the messages with these identifiers, restarting the enumeration after each deletion
// (a deleted message cannot serve as a seed). False when the list is empty or the logon fails;
// true when it ran, also when some message could not be deleted.
[[nodiscard]] bool DeleteExpressMail(const QStringList& messageIds, const MailAgentPlatform& platform);

// Hands every unit to the agent without a dialog, showing the progress window. False, showing
// nothing, for an empty list, when Outlook Express is not installed, the logon fails, or another
// mail run is active. A message the agent refuses does not stop the others; the result is then
// false.
[[nodiscard]] bool SendExpressMail(const TMailUnitList& list, ProgressSink& progress, const MailAgentPlatform& platform);

// A received message as a unit: Source "msexpress", MessageId the identifier, FromAddress the
// originator's address (its name when the address is empty), FromName its name, Subject, Body the
// note text, and Date the time of reading, readTime.
[[nodiscard]] TMailUnit MailUnitFromExpressMessage(const QString& messageId, const MapiMessage& message,
                                                   const QDateTime& readTime);

// A unit as a message to send: subject, note text, flags 0, the originator (FromName, FromAddress),
// one MAPI_TO recipient (RecipientName, RecipientAddress) and, only when AttachmentPath is set,
// one file not placed in the text.
[[nodiscard]] MapiMessage ExpressMessageFromMailUnit(const TMailUnit& unit);

} // namespace velmora
