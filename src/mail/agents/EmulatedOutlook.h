#pragma once
// MS Outlook as the tests see it: an Inbox of items and a record of what was sent, behind the
// automation calls of OutlookAutomation.h. Switches make the application, the namespace or the
// Inbox unavailable and make single calls fail the way the agent fails (AgentError).

#include "mail/agents/OutlookAutomation.h"

#include <QStringList>

#include <vector>

namespace velmora {

struct EmulatedOutlookItem {
    QString entryId;
    QString subject;
    QDateTime receivedTime;
    QString body;
};

struct EmulatedOutlookSentMail {
    QString to;
    QString subject;
    QString body;
    QStringList attachments;
};

class EmulatedOutlook {
public:
    // What can be had.
    bool applicationAvailable = false; // the automation object can be created
    bool namespaceAvailable = true;    // GetNamespace("MAPI")
    bool inboxAvailable = true;        // GetDefaultFolder(6)
    bool canCreateItems = true;        // CreateItem(0)

    std::vector<EmulatedOutlookSentMail> sent;

    // Faults: reading item number failReadingItem (from 1) raises, as do the failSendingAt-th call
    // of Send (from 1) and every Delete while failDeleting is set; 0 / false: never.
    int failReadingItem = 0;
    int failSendingAt = 0;
    bool failDeleting = false;

    // What happened.
    int applicationsCreated = 0;
    int itemsCreated = 0;
    int sendCalls = 0;
    QStringList deletedEntryIds;

    void AddInboxItem(const EmulatedOutlookItem& item);
    [[nodiscard]] int InboxCount() const { return static_cast<int>(inbox_.size()); }
    [[nodiscard]] QStringList InboxEntryIds() const;

    [[nodiscard]] std::unique_ptr<OutlookApplication> CreateApplication();

    // Used by the automation objects: an item object names its item by a serial, so it keeps
    // pointing at its own item when others are deleted before it.
    [[nodiscard]] const EmulatedOutlookItem* Find(quint64 serial) const;
    [[nodiscard]] quint64 SerialAt(int index) const { return inbox_.at(static_cast<size_t>(index)).serial; }
    void Remove(quint64 serial);

private:
    struct Stored {
        quint64 serial;
        EmulatedOutlookItem item;
    };
    std::vector<Stored> inbox_;
    quint64 nextSerial_ = 1;
};

} // namespace velmora
