/*
 * Emulates the Simple MAPI calls over an in-memory store. Each call first checks missingCalls and
 * answers NotSupported when its name is listed. Calls that take a session then check that it came
 * from MAPILogon and is not yet logged off. Messages are found by id with a linear search, and
 * reads hand out heap copies that MAPIFreeBuffer must give back, which outstanding_ counts.
 */
#include "mail/agents/EmulatedSimpleMapi.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {
constexpr MapiResult kAttachmentNotFound = 11; // MAPI_E_ATTACHMENT_NOT_FOUND
constexpr MapiResult kUnknownRecipient = 14;   // MAPI_E_UNKNOWN_RECIPIENT
} // namespace

int EmulatedSimpleMapi::indexOf(const QString& id) const
{
    const auto it = std::find_if(store.begin(), store.end(), [&id](const auto& m) { return m.id == id; });
    return it == store.end() ? -1 : static_cast<int>(it - store.begin());
}

const EmulatedMapiStoredMessage* EmulatedSimpleMapi::Find(const QString& id) const
{
    const int index = indexOf(id);
    // The pointer refers into store and goes stale once store gains or loses an element.
    return index < 0 ? nullptr : &store[static_cast<size_t>(index)];
}

QString EmulatedSimpleMapi::AddMessage(const QString& subject, const QString& noteText, const QString& originatorName,
                                       const QString& originatorAddress, const QString& dateReceived)
{
    EmulatedMapiStoredMessage stored;
    // Ids run msg-1, msg-2 and so on, and are not reused after a deletion.
    stored.id = QStringLiteral("msg-%1").arg(nextMessage_++);
    stored.message.subject = subject;
    stored.message.noteText = noteText;
    stored.message.dateReceived = dateReceived;
    stored.message.originator = MapiRecipDesc{MapiRecipClass::Orig, originatorName, originatorAddress};
    store.push_back(stored);
    return stored.id;
}

MapiResult EmulatedSimpleMapi::MAPILogon(const QString&, const QString&, unsigned long, MapiSession* session)
{
    if (missing("MAPILogon"))
        return MapiCode::NotSupported;
    // A non-success logonResult is returned as is, and no session opens.
    if (logonResult != MapiCode::SuccessSuccess)
        return logonResult;
    // Sessions are numbered from 1 and never reused, so a logged-off number stays invalid.
    ++logons;
    *session = nextSession_++;
    sessions_.insert(*session);
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPIFindNext(MapiSession session, const QString&, const QString& seedMessageId,
                                            unsigned long, QString* messageId)
{
    if (missing("MAPIFindNext"))
        return MapiCode::NotSupported;
    if (!sessions_.contains(session))
        return MapiCode::InvalidSession;
    // Recorded before the seed is looked up, so a call with an unknown seed still appears here.
    findSeeds << seedMessageId;
    size_t next = 0;
    // An empty seed starts at the first message; otherwise the search goes on after the seed. With
    // store msg-1, msg-2, the seed msg-2 gives NoMessages, and a seed deleted meanwhile gives
    // InvalidMessage.
    if (!seedMessageId.isEmpty()) {
        const int seed = indexOf(seedMessageId);
        if (seed < 0)
            return MapiCode::InvalidMessage;
        next = static_cast<size_t>(seed) + 1;
    }
    if (next >= store.size())
        return MapiCode::NoMessages;
    *messageId = store[next].id;
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPIReadMail(MapiSession session, const QString& messageId, unsigned long flags,
                                            MapiMessage** message)
{
    if (missing("MAPIReadMail"))
        return MapiCode::NotSupported;
    if (!sessions_.contains(session))
        return MapiCode::InvalidSession;
    const int index = indexOf(messageId);
    if (index < 0 || unreadableIds.contains(messageId))
        return MapiCode::InvalidMessage;
    EmulatedMapiStoredMessage& stored = store[static_cast<size_t>(index)];
    // Only a read without Peek marks the message read.
    if (!(flags & MapiFlag::Peek))
        stored.read = true;
    *message = new MapiMessage(stored.message);
    ++outstanding_;
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPIFreeBuffer(MapiMessage* message)
{
    if (missing("MAPIFreeBuffer"))
        return MapiCode::NotSupported;
    // A null buffer succeeds without changing the count.
    if (message) {
        delete message;
        --outstanding_;
    }
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPISendMail(MapiSession session, const MapiMessage& message, unsigned long)
{
    if (missing("MAPISendMail"))
        return MapiCode::NotSupported;
    if (!sessions_.contains(session))
        return MapiCode::InvalidSession;
    // Recipients are checked before attachments, and a refused send records nothing in sent.
    for (const MapiRecipDesc& r : message.recips) {
        if (refusedRecipients.contains(r.address))
            return kUnknownRecipient;
    }
    for (const MapiFileDesc& f : message.files) {
        // Attachments must exist as files on disk at send time.
        if (!QFileInfo(f.pathName).isFile())
            return kAttachmentNotFound;
    }
    sent.push_back(message);
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPIDeleteMail(MapiSession session, const QString& messageId, unsigned long)
{
    if (missing("MAPIDeleteMail"))
        return MapiCode::NotSupported;
    if (!sessions_.contains(session))
        return MapiCode::InvalidSession;
    const int index = indexOf(messageId);
    if (index < 0 || undeletableIds.contains(messageId))
        return MapiCode::InvalidMessage;
    // After the erase the message can no longer serve as a MAPIFindNext seed.
    store.erase(store.begin() + index);
    deletedIds << messageId;
    return MapiCode::SuccessSuccess;
}

MapiResult EmulatedSimpleMapi::MAPILogoff(MapiSession session, unsigned long)
{
    if (missing("MAPILogoff"))
        return MapiCode::NotSupported;
    // erase returns 0 for an unknown or already closed session, so a second logoff fails.
    if (!sessions_.erase(session))
        return MapiCode::InvalidSession;
    ++logoffs;
    return MapiCode::SuccessSuccess;
}

} // namespace velmora
