/*
 * Reads, deletes and sends mail through the Outlook automation objects a MailAgentPlatform hands
 * out. OpenInbox builds the application, its "MAPI" namespace and the Inbox in that order, and
 * gives nothing if any step yields null or raises MailError. Receiving and deleting each open
 * their own Inbox this way. Receiving and sending hold a MailRunGuard for their whole run, so
 * neither starts while another mail run is active. Items are reached by index counted from 1 and
 * matched across calls by EntryID.
 */
#include "mail/agents/OutlookAgent.h"

#include "mail/message/MailAcceptance.h"
#include "mail/agents/MailAgent.h"
#include "mail/agents/MailAgentPlatform.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/agents/OutlookAutomation.h"
#include "mail/progress/SendingProgress.h"
#include "foundation/BodyFormat.h"

#include <QStringList>

#include <optional>

namespace velmora {

namespace {

// The application object, its "MAPI" namespace and the Inbox; released together.
struct OutlookInbox {
    std::unique_ptr<OutlookApplication> application;
    std::unique_ptr<OutlookNamespace> mapi;
    std::unique_ptr<OutlookFolder> folder;
};

// The three objects are filled in order, each from the one before, so an early return releases
// whatever was already made.
std::optional<OutlookInbox> OpenInbox(const MailAgentPlatform& platform)
{
    OutlookInbox inbox;
    try {
        inbox.application = platform.CreateOutlookApplication();
        if (!inbox.application)
            return std::nullopt;
        inbox.mapi = inbox.application->GetNamespace(QStringLiteral("MAPI"));
        if (!inbox.mapi)
            return std::nullopt;
        inbox.folder = inbox.mapi->GetDefaultFolder(OutlookConstant::FolderInbox);
        if (!inbox.folder)
            return std::nullopt;
    } catch (const MailError&) {
        return std::nullopt;
    }
    return inbox;
}

std::unique_ptr<TMailUnit> UnitFromItem(const OutlookItem& item)
{
    auto unit = std::make_unique<TMailUnit>();
    unit->Source = MailAgentId::MsOutlook;
    unit->MessageId = item.EntryID();
    unit->Subject = item.Subject();
    unit->Date = item.ReceivedTime();
    unit->Body = item.Body();
    // The sender is not read from the item but looked up as the "email" field of the body text;
    // the name just repeats the address.
    unit->FromAddress = GetFieldValue(QStringLiteral("email"), unit->Body);
    unit->FromName = unit->FromAddress;
    return unit;
}

std::unique_ptr<OutlookMailItem> NewMailItem(OutlookApplication& application)
{
    return application.CreateItem(OutlookConstant::MailItem);
}

} // namespace

bool ReceiveOutlookMail(TMailUnitList& list, const QString& marker, bool deleteFlag, const MailAgentPlatform& platform)
{
    MailRunGuard guard;
    if (!guard.acquired())
        return false;
    std::optional<OutlookInbox> inbox = OpenInbox(platform);
    if (!inbox)
        return false;

    // Only the items this run accepted are deleted: units the caller had in the list before came
    // from elsewhere.
    QStringList accepted;
    // Ids of the units already in the list, handed to AcceptReceivedUnit with each new unit.
    QSet<QString> knownIds = KnownMessageIds(list);
    const int count = inbox->folder->ItemCount();
    for (int i = 1; i <= count; ++i) {
        const std::unique_ptr<OutlookItem> item = inbox->folder->Item(i);
        if (!item)
            continue;
        std::unique_ptr<TMailUnit> unit = UnitFromItem(*item);
        // The id is copied before the unit is moved into AcceptReceivedUnit, because the pointer
        // is empty after the move.
        const QString id = unit->MessageId;
        if (AcceptReceivedUnit(list, knownIds, std::move(unit), marker))
            accepted << id;
    }
    // The count is read again after the walk, so deletion is skipped when the Inbox was empty to
    // begin with or is empty now; with count 0 the second read is not made.
    const bool stillHasItems = count > 0 && inbox->folder->ItemCount() > 0;
    // The Inbox objects are released here; each DeleteOutlookMail call below opens its own
    // application, namespace and Inbox.
    inbox.reset();

    if (deleteFlag && stillHasItems && !accepted.isEmpty()) {
        for (const QString& id : std::as_const(accepted)) {
            // A failed deletion must not cost the caller the messages already received.
            try {
                (void)DeleteOutlookMail(id, platform);
            } catch (const std::exception&) {
            }
        }
    }
    return true;
}

bool DeleteOutlookMail(const QString& entryId, const MailAgentPlatform& platform)
{
    std::optional<OutlookInbox> inbox = OpenInbox(platform);
    if (!inbox)
        return false;
    // Each item that does not match is released as the loop moves on; only the matching one is
    // kept alive until Delete.
    std::unique_ptr<OutlookItem> found;
    const int count = inbox->folder->ItemCount();
    for (int i = 1; i <= count; ++i) {
        std::unique_ptr<OutlookItem> item = inbox->folder->Item(i);
        if (item && item->EntryID() == entryId)
            found = std::move(item);
    }
    if (!found)
        return false;
    found->Delete();
    return true;
}

bool SendOutlookMail(const TMailUnitList& list, ProgressSink& progress, const MailAgentPlatform& platform)
{
    // An empty list returns before the guard is taken, so it never holds up another run.
    if (list.empty())
        return false;
    MailRunGuard guard;
    if (!guard.acquired())
        return false;
    std::unique_ptr<OutlookApplication> application;
    // The first unit uses the item made here, which also shows the application can create items
    // before any progress is shown.
    std::unique_ptr<OutlookMailItem> item;
    try {
        application = platform.CreateOutlookApplication();
        if (application)
            item = NewMailItem(*application);
    } catch (const MailError&) {
        return false;
    }
    if (!item)
        return false;

    const auto total = static_cast<qint64>(list.size());
    SendingProgress sending(progress, total);
    for (qint64 i = 0; i < total; ++i) {
        // A sent item is gone: every further unit gets a fresh one, so no recipient, text or
        // attachment of an earlier unit can carry over.
        if (!item) {
            item = NewMailItem(*application);
            if (!item)
                throw AgentError(QStringLiteral("MS Outlook could not create a new mail item."));
        }
        const TMailUnit& unit = *list[static_cast<size_t>(i)];
        item->SetTo(unit.RecipientAddress);
        item->SetSubject(unit.Subject);
        item->SetBody(unit.Body);
        if (!unit.AttachmentPath.isEmpty())
            item->AddAttachment(unit.AttachmentPath);
        item->Send();
        // Dropping the item after Send makes the next pass create a fresh one; no item is made
        // after the last send.
        item.reset();
        sending.MessageSent(i);
    }
    return true;
}

} // namespace velmora
