/*
 * Implements the Outlook automation objects over one EmulatedOutlook: Application leads to
 * Namespace, then to the Inbox Folder and its items, and also to new mail items. Every object
 * holds a reference to the EmulatedOutlook, so it must outlive them. Each call reads or changes
 * its current state and switches and records what happened. Inbox items are named by serial, never
 * by position, so an item object keeps to its own item after others are removed.
 */
#include "mail/agents/EmulatedOutlook.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

class InboxItem : public OutlookItem {
public:
    InboxItem(EmulatedOutlook& outlook, quint64 serial) : outlook_(outlook), serial_(serial) {}

    QString EntryID() const override { return data().entryId; }
    QString Subject() const override { return data().subject; }
    QDateTime ReceivedTime() const override { return data().receivedTime; }
    QString Body() const override { return data().body; }
    void Delete() override
    {
        // Throws before anything changes, so the item stays in the Inbox.
        if (outlook_.failDeleting)
            throw AgentError(QStringLiteral("The item could not be deleted."));
        // The id is read before Remove, since data() throws once the item is gone.
        const QString id = data().entryId;
        outlook_.Remove(serial_);
        outlook_.deletedEntryIds << id;
    }

private:
    const EmulatedOutlookItem& data() const
    {
        // Looked up on every call, so reading a property of a deleted item throws instead of
        // giving stale data.
        const EmulatedOutlookItem* item = outlook_.Find(serial_);
        if (!item)
            throw AgentError(QStringLiteral("The item has been moved or deleted."));
        return *item;
    }

    EmulatedOutlook& outlook_;
    quint64 serial_;
};

class Folder : public OutlookFolder {
public:
    explicit Folder(EmulatedOutlook& outlook) : outlook_(outlook) {}

    int ItemCount() const override { return outlook_.InboxCount(); }
    std::unique_ptr<OutlookItem> Item(int index) override
    {
        // Indices run from 1 against the current count, so after a deletion the same index names
        // the next item.
        if (index < 1 || index > ItemCount())
            throw AgentError(QStringLiteral("Array index out of bounds."));
        // failReadingItem matches a position, not an item: with it at 2, whatever item is second
        // fails.
        if (index == outlook_.failReadingItem)
            throw AgentError(QStringLiteral("The operation failed. An object could not be found."));
        return std::make_unique<InboxItem>(outlook_, outlook_.SerialAt(index - 1));
    }

private:
    EmulatedOutlook& outlook_;
};

class MailItem : public OutlookMailItem {
public:
    explicit MailItem(EmulatedOutlook& outlook) : outlook_(outlook) {}

    void SetTo(const QString& to) override { check(); mail_.to = to; }
    void SetSubject(const QString& subject) override { check(); mail_.subject = subject; }
    void SetBody(const QString& body) override { check(); mail_.body = body; }
    void AddAttachment(const QString& path) override
    {
        check();
        if (!QFileInfo(path).isFile())
            throw AgentError(QStringLiteral("Cannot find this file. Verify the path and file name are correct."));
        mail_.attachments << path;
    }
    void Send() override
    {
        check();
        // The counter rises before the fault check, so a failing call is counted. With
        // failSendingAt 2, the second Send call of the run throws, even on a different item.
        ++outlook_.sendCalls;
        if (outlook_.sendCalls == outlook_.failSendingAt)
            throw AgentError(QStringLiteral("Outlook does not recognize one or more names."));
        outlook_.sent.push_back(mail_);
        // sent_ is set only on success, so an item whose Send threw can be sent again.
        sent_ = true;
    }

private:
    // Like the agent, a sent item can no longer be changed or sent.
    void check() const
    {
        if (sent_)
            throw AgentError(QStringLiteral("The item has been moved or deleted."));
    }

    EmulatedOutlook& outlook_;
    EmulatedOutlookSentMail mail_;
    bool sent_ = false;
};

class Namespace : public OutlookNamespace {
public:
    explicit Namespace(EmulatedOutlook& outlook) : outlook_(outlook) {}
    std::unique_ptr<OutlookFolder> GetDefaultFolder(int folderType) override
    {
        // Only the Inbox folder type is served; any other type, or an unavailable Inbox, gives
        // null.
        if (folderType != OutlookConstant::FolderInbox || !outlook_.inboxAvailable)
            return nullptr;
        return std::make_unique<Folder>(outlook_);
    }

private:
    EmulatedOutlook& outlook_;
};

class Application : public OutlookApplication {
public:
    explicit Application(EmulatedOutlook& outlook) : outlook_(outlook) {}
    std::unique_ptr<OutlookNamespace> GetNamespace(const QString& type) override
    {
        // The namespace name is compared case-sensitively.
        if (type != QLatin1String("MAPI") || !outlook_.namespaceAvailable)
            return nullptr;
        return std::make_unique<Namespace>(outlook_);
    }
    std::unique_ptr<OutlookMailItem> CreateItem(int itemType) override
    {
        if (itemType != OutlookConstant::MailItem || !outlook_.canCreateItems)
            return nullptr;
        // Counts only creations that succeed.
        ++outlook_.itemsCreated;
        return std::make_unique<MailItem>(outlook_);
    }

private:
    EmulatedOutlook& outlook_;
};

} // namespace

std::unique_ptr<OutlookApplication> EmulatedOutlook::CreateApplication()
{
    if (!applicationAvailable)
        return nullptr;
    ++applicationsCreated;
    return std::make_unique<Application>(*this);
}

void EmulatedOutlook::AddInboxItem(const EmulatedOutlookItem& item)
{
    // Serials start at 1 and are never reused, even after a removal.
    inbox_.push_back(Stored{nextSerial_++, item});
}

QStringList EmulatedOutlook::InboxEntryIds() const
{
    QStringList ids;
    for (const Stored& s : inbox_)
        ids << s.item.entryId;
    return ids;
}

const EmulatedOutlookItem* EmulatedOutlook::Find(quint64 serial) const
{
    const auto it = std::find_if(inbox_.begin(), inbox_.end(), [serial](const Stored& s) { return s.serial == serial; });
    return it == inbox_.end() ? nullptr : &it->item;
}

void EmulatedOutlook::Remove(quint64 serial)
{
    // Erases nothing when the serial is already gone.
    std::erase_if(inbox_, [serial](const Stored& s) { return s.serial == serial; });
}

} // namespace velmora
