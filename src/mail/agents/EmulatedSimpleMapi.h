#pragma once
// Outlook Express's Simple MAPI as the tests see it: a message store enumerated in the order
// received, sessions, read marks, buffers that must be given back, and a record of what was sent.
// Switches make the logon, single reads, sends or deletions fail, or make a call missing from the
// library.

#include "mail/agents/SimpleMapi.h"

#include <QStringList>

#include <set>
#include <vector>

namespace velmora {

struct EmulatedMapiStoredMessage {
    QString id;
    MapiMessage message;
    bool read = false;
};

class EmulatedSimpleMapi : public SimpleMapi {
public:
    std::vector<EmulatedMapiStoredMessage> store;
    std::vector<MapiMessage> sent;

    // Faults.
    MapiResult logonResult = MapiCode::SuccessSuccess;
    QStringList unreadableIds;       // MAPIReadMail fails for these
    QStringList undeletableIds;      // MAPIDeleteMail fails for these
    QStringList refusedRecipients;   // MAPISendMail fails for a message to one of these addresses
    QStringList missingCalls;        // calls the library lacks, by name ("MAPIDeleteMail"…)

    // What happened.
    int logons = 0;
    int logoffs = 0;
    QStringList findSeeds;   // the seed of every MAPIFindNext call, in order
    QStringList deletedIds;

    [[nodiscard]] int OpenSessions() const { return static_cast<int>(sessions_.size()); }
    [[nodiscard]] int OutstandingBuffers() const { return outstanding_; }
    [[nodiscard]] const EmulatedMapiStoredMessage* Find(const QString& id) const;
    // Adds a message received from name <address>; its id is "msg-" and a running number.
    QString AddMessage(const QString& subject, const QString& noteText, const QString& originatorName,
                       const QString& originatorAddress, const QString& dateReceived = QStringLiteral("2001/02/03 04:05"));

    MapiResult MAPILogon(const QString& profileName, const QString& password, unsigned long flags,
                         MapiSession* session) override;
    MapiResult MAPIFindNext(MapiSession session, const QString& messageType, const QString& seedMessageId,
                            unsigned long flags, QString* messageId) override;
    MapiResult MAPIReadMail(MapiSession session, const QString& messageId, unsigned long flags,
                            MapiMessage** message) override;
    MapiResult MAPIFreeBuffer(MapiMessage* message) override;
    MapiResult MAPISendMail(MapiSession session, const MapiMessage& message, unsigned long flags) override;
    MapiResult MAPIDeleteMail(MapiSession session, const QString& messageId, unsigned long flags) override;
    MapiResult MAPILogoff(MapiSession session, unsigned long flags) override;

private:
    [[nodiscard]] bool missing(const char* call) const { return missingCalls.contains(QLatin1String(call)); }
    [[nodiscard]] int indexOf(const QString& id) const;

    std::set<MapiSession> sessions_;
    MapiSession nextSession_ = 1;
    int nextMessage_ = 1;
    int outstanding_ = 0;
};

} // namespace velmora
