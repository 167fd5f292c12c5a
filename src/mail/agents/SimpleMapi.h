#pragma once
// Simple MAPI as the Outlook Express operations call it: the published message, recipient and file
// descriptions as value types, and the calls by their published names. Results are the published
// codes; anything but SuccessSuccess is a failure.

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

using MapiResult = unsigned long;
using MapiSession = unsigned long; // LHANDLE

namespace MapiCode {
inline constexpr MapiResult SuccessSuccess = 0;
inline constexpr MapiResult UserAbort = 1;
inline constexpr MapiResult Failure = 2;
inline constexpr MapiResult LoginFailure = 3;
inline constexpr MapiResult NoMessages = 16;
inline constexpr MapiResult InvalidMessage = 17;
inline constexpr MapiResult InvalidSession = 19;
inline constexpr MapiResult NotSupported = 26;
} // namespace MapiCode

namespace MapiFlag {
inline constexpr unsigned long UseDefault = 0x40;      // MAPILogon: the default profile, no dialog
inline constexpr unsigned long GuaranteeFifo = 0x100;  // MAPIFindNext: in the order received
inline constexpr unsigned long LongMsgId = 0x4000;     // MAPIFindNext: identifiers up to 512 characters
inline constexpr unsigned long Peek = 0x80;            // MAPIReadMail: leave the message unread
} // namespace MapiFlag

namespace MapiRecipClass {
inline constexpr unsigned long Orig = 0; // MAPI_ORIG
inline constexpr unsigned long To = 1;   // MAPI_TO
} // namespace MapiRecipClass

// The identifier buffer handed to MAPIFindNext holds this many characters.
inline constexpr int MapiMessageIdLength = 512;

struct MapiRecipDesc {
    unsigned long recipClass = MapiRecipClass::To;
    QString name;
    QString address;
    bool operator==(const MapiRecipDesc&) const = default;
};

struct MapiFileDesc {
    unsigned long flags = 0;
    long position = -1; // -1: not placed in the text
    QString pathName;
    QString fileName;
    bool operator==(const MapiFileDesc&) const = default;
};

struct MapiMessage {
    QString subject;
    QString noteText;
    QString messageType;
    QString dateReceived; // "YYYY/MM/DD HH:MM" as the agent writes it
    QString conversationId;
    unsigned long flags = 0;
    std::optional<MapiRecipDesc> originator;
    std::vector<MapiRecipDesc> recips;
    std::vector<MapiFileDesc> files;
};

class SimpleMapi {
public:
    virtual ~SimpleMapi() = default;
    virtual MapiResult MAPILogon(const QString& profileName, const QString& password, unsigned long flags,
                                 MapiSession* session) = 0;
    // Gives in messageId the identifier of the message after seedMessageId (the first message for an
    // empty seed).
    virtual MapiResult MAPIFindNext(MapiSession session, const QString& messageType, const QString& seedMessageId,
                                    unsigned long flags, QString* messageId) = 0;
    // On success *message is a buffer of the library's, to be given back with MAPIFreeBuffer.
    virtual MapiResult MAPIReadMail(MapiSession session, const QString& messageId, unsigned long flags,
                                    MapiMessage** message) = 0;
    virtual MapiResult MAPIFreeBuffer(MapiMessage* message) = 0;
    virtual MapiResult MAPISendMail(MapiSession session, const MapiMessage& message, unsigned long flags) = 0;
    virtual MapiResult MAPIDeleteMail(MapiSession session, const QString& messageId, unsigned long flags) = 0;
    virtual MapiResult MAPILogoff(MapiSession session, unsigned long flags) = 0;
};

} // namespace velmora
