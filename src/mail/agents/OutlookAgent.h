#pragma once
// The MS Outlook route: receiving submissions from its Inbox, deleting Inbox items and sending
// through it, all through the platform's automation object.

#include "mail/message/TMailUnit.h"

namespace velmora {

class MailAgentPlatform;
class ProgressSink;

// Appends to list every Inbox item that AcceptReceivedUnit keeps (Source "msoutlook", MessageId the
// item's EntryID, Date its ReceivedTime, FromAddress and FromName the body's "email" field) and,
// with deleteFlag, deletes the items accepted by this run afterwards. False only when the
// application, its "MAPI" namespace or the Inbox cannot be had, or while another mail run is
// active; then nothing is touched. An error of the agent while walking the Inbox raises AgentError
// (units accepted before it stay in list); errors while deleting are swallowed, so the run still
// gives true with its list.
[[nodiscard]] bool ReceiveOutlookMail(TMailUnitList& list, const QString& marker, bool deleteFlag,
                                      const MailAgentPlatform& platform);

// Walks the whole Inbox and deletes the last item whose EntryID equals entryId. True when an item
// was deleted; false when the Inbox cannot be had or holds no such item.
[[nodiscard]] bool DeleteOutlookMail(const QString& entryId, const MailAgentPlatform& platform);

// Sends every unit as a mail item of its own (To, Subject, Body, and the attachment when there is
// one; the sender is the agent's own account), showing the progress window. False, showing
// nothing, for an empty list, when the application or a mail item cannot be created, or while
// another mail run is active; true when it ran through the list. An error of the agent while
// setting or sending an item closes the progress window and raises AgentError; units sent before
// it stay sent.
[[nodiscard]] bool SendOutlookMail(const TMailUnitList& list, ProgressSink& progress, const MailAgentPlatform& platform);

} // namespace velmora
