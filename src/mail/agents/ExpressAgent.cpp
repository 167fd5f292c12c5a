/*
 * Drives a local mail agent through Simple MAPI. SimpleMapiFor uses the library only when the
 * registry switch allows it, and MapiLogon wraps one session per public call. FindNext walks the
 * store by passing the previous identifier back as the seed. Receiving reads each message into a
 * unit and hands it to AcceptReceivedUnit; it deletes the accepted ones only after its session has
 * closed, through DeleteExpressMail, which opens its own session. Receive and send both take
 * MailRunGuard first, and sending converts each unit to a MapiMessage and advances the progress
 * once per message.
 */
#include "mail/agents/ExpressAgent.h"

#include "mail/message/MailAcceptance.h"
#include "mail/agents/MailAgent.h"
#include "mail/agents/MailAgentDetection.h"
#include "mail/agents/MailAgentPlatform.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/progress/SendingProgress.h"

#include <QFileInfo>

namespace velmora {

namespace {

// Every enumeration step passes these same flags, so receiving and deleting walk the store in the
// same order.
constexpr unsigned long kFindFlags = MapiFlag::GuaranteeFifo | MapiFlag::LongMsgId;

// A Simple MAPI session on the default profile, without a dialog; logged off when it ends.
class MapiLogon {
public:
    explicit MapiLogon(SimpleMapi* mapi) : mapi_(mapi)
    {
        // A null library skips the call and leaves loggedOn_ false, so the destructor does
        // nothing.
        loggedOn_ = mapi_ && mapi_->MAPILogon({}, {}, MapiFlag::UseDefault, &session_) == MapiCode::SuccessSuccess;
    }
    ~MapiLogon() { logoff(); }
    MapiLogon(const MapiLogon&) = delete;
    MapiLogon& operator=(const MapiLogon&) = delete;

    [[nodiscard]] bool loggedOn() const { return loggedOn_; }
    // Callers check loggedOn() first: with a null library this would dereference nullptr.
    [[nodiscard]] SimpleMapi& mapi() const { return *mapi_; }
    [[nodiscard]] MapiSession session() const { return session_; }
    void logoff()
    {
        if (loggedOn_)
            (void)mapi_->MAPILogoff(session_, 0);
        // Clearing the flag makes a second call a no-op, e.g. an explicit logoff followed by the
        // destructor.
        loggedOn_ = false;
    }

private:
    SimpleMapi* mapi_;
    MapiSession session_ = 0;
    bool loggedOn_ = false;
};

// The identifier of the message after seed, or nothing when the enumeration reports anything but
// success. An agent that answers with the seed itself would keep the walk going for ever; that
// counts as the end as well.
std::optional<QString> FindNext(const MapiLogon& logon, const QString& seed)
{
    QString id;
    // An empty seed asks for the first message; each later call passes the identifier returned
    // before.
    if (logon.mapi().MAPIFindNext(logon.session(), {}, seed, kFindFlags, &id) != MapiCode::SuccessSuccess)
        return std::nullopt;
    // An empty identifier also ends the walk, because as the next seed it would restart from the
    // first message.
    if (id.isEmpty() || id == seed)
        return std::nullopt;
    return id;
}

} // namespace

SimpleMapi* SimpleMapiFor(const MailAgentPlatform& platform)
{
    const std::optional<QString> enabled =
        platform.ReadKeyValue(RegistryRoot::LocalMachine, MailAgentRegistry::MessagingSubsystemKey, MailAgentRegistry::MapiValue);
    // A missing value and any text but "1" (for example "0") give nullptr without loading the
    // library.
    if (!enabled || *enabled != QLatin1String("1"))
        return nullptr;
    return platform.LoadSimpleMapi();
}

TMailUnit MailUnitFromExpressMessage(const QString& messageId, const MapiMessage& message, const QDateTime& readTime)
{
    TMailUnit unit;
    unit.Source = MailAgentId::OutlookExpress;
    unit.MessageId = messageId;
    // Without an originator, FromName and FromAddress keep their defaults.
    if (message.originator) {
        unit.FromName = message.originator->name;
        unit.FromAddress = message.originator->address.isEmpty() ? message.originator->name : message.originator->address;
    }
    unit.Subject = message.subject;
    unit.Date = readTime;
    unit.Body = message.noteText;
    return unit;
}

MapiMessage ExpressMessageFromMailUnit(const TMailUnit& unit)
{
    MapiMessage message;
    message.subject = unit.Subject;
    message.noteText = unit.Body;
    message.flags = 0;
    message.originator = MapiRecipDesc{MapiRecipClass::Orig, unit.FromName, unit.FromAddress};
    message.recips.push_back(MapiRecipDesc{MapiRecipClass::To, unit.RecipientName, unit.RecipientAddress});
    if (!unit.AttachmentPath.isEmpty()) {
        MapiFileDesc file;
        file.position = -1;
        file.pathName = unit.AttachmentPath;
        // Only the last path component is kept, e.g. "/out/report.pdf" gives "report.pdf".
        file.fileName = QFileInfo(unit.AttachmentPath).fileName();
        message.files.push_back(file);
    }
    return message;
}

bool ReceiveExpressMail(TMailUnitList& list, const QString& marker, bool deleteFlag, const MailAgentPlatform& platform)
{
    // These checks come before the guard, so such a refusal never takes the run lock.
    if (marker.isEmpty() || !DetectMailAgents(platform).outlookExpress)
        return false;
    MailRunGuard guard;
    if (!guard.acquired())
        return false;

    QStringList accepted;
    // Built once from the units already in list and shared by every AcceptReceivedUnit call, so a
    // duplicate within this run is caught too.
    QSet<QString> knownIds = KnownMessageIds(list);
    {
        // Scoped so the destructor logs off before DeleteExpressMail opens a session of its own.
        MapiLogon logon(SimpleMapiFor(platform));
        if (!logon.loggedOn())
            return false;
        QString seed;
        while (const std::optional<QString> id = FindNext(logon, seed)) {
            // The seed advances even if reading fails, so an unreadable message is passed over
            // rather than retried.
            seed = *id;
            MapiMessage* message = nullptr;
            if (logon.mapi().MAPIReadMail(logon.session(), *id, 0, &message) != MapiCode::SuccessSuccess || !message)
                continue;
            // The unit is built before MAPIFreeBuffer releases the message buffer.
            auto unit = std::make_unique<TMailUnit>(MailUnitFromExpressMessage(*id, *message, QDateTime::currentDateTime()));
            (void)logon.mapi().MAPIFreeBuffer(message);
            // Only accepted identifiers are collected, so a rejected or duplicate message stays in
            // the store even with deleteFlag.
            if (AcceptReceivedUnit(list, knownIds, std::move(unit), marker))
                accepted << *id;
        }
    }
    if (deleteFlag && !accepted.isEmpty())
        (void)DeleteExpressMail(accepted, platform);
    return true;
}

bool DeleteExpressMail(const QStringList& messageIds, const MailAgentPlatform& platform)
{
    if (messageIds.isEmpty())
        return false;
    MapiLogon logon(SimpleMapiFor(platform));
    if (!logon.loggedOn())
        return false;

    // Each identifier is tried once: a message the agent will not delete stays in the store, and
    // restarting for it again would never end. After a deletion the walk starts over from the
    // beginning; after a refusal it goes on from the refused message, which still exists.
    QStringList pending = messageIds;
    QString seed;
    // Example: store A, B, C and pending {B}: "" gives A (not pending), then B is deleted and the
    // seed is cleared, then A again, then C, then the end.
    while (!pending.isEmpty()) {
        const std::optional<QString> id = FindNext(logon, seed);
        if (!id)
            break;
        seed = *id;
        // removeAll gives the count removed; zero means the identifier was not requested. Repeated
        // identifiers in the input all go at once.
        if (!pending.removeAll(*id))
            continue;
        if (logon.mapi().MAPIDeleteMail(logon.session(), *id, 0) == MapiCode::SuccessSuccess)
            seed.clear();
    }
    return true;
}

bool SendExpressMail(const TMailUnitList& list, ProgressSink& progress, const MailAgentPlatform& platform)
{
    if (list.empty() || !DetectMailAgents(platform).outlookExpress)
        return false;
    MailRunGuard guard;
    if (!guard.acquired())
        return false;
    MapiLogon logon(SimpleMapiFor(platform));
    if (!logon.loggedOn())
        return false;

    bool allAccepted = true;
    {
        // The scope ends SendingProgress before the explicit logoff below.
        const auto total = static_cast<qint64>(list.size());
        SendingProgress sending(progress, total);
        for (qint64 i = 0; i < total; ++i) {
            const MapiMessage message = ExpressMessageFromMailUnit(*list[static_cast<size_t>(i)]);
            // A refusal only clears allAccepted; the loop goes on and the progress still advances
            // for that message.
            if (logon.mapi().MAPISendMail(logon.session(), message, 0) != MapiCode::SuccessSuccess)
                allAccepted = false;
            // Reports the zero-based index of the message just handed over.
            sending.MessageSent(i);
        }
    }
    logon.logoff();
    return allAccepted;
}

} // namespace velmora
