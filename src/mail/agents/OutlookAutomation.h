#pragma once
// The part of MS Outlook's automation object model that the agent operations use. A platform hands
// out the application object; everything below it is reached through these calls, named after the
// automation members they stand for.
//
// Failure model: a call that gives an object gives nullptr when the object cannot be had (the
// application cannot be created, the namespace or folder is missing). Any other failure of a call
// raises AgentError with the agent's text.

#include "mail/agents/AgentError.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace velmora {

namespace OutlookConstant {
inline constexpr int FolderInbox = 6; // olFolderInbox
inline constexpr int MailItem = 0;    // olMailItem
} // namespace OutlookConstant

// One item of a folder.
class OutlookItem {
public:
    virtual ~OutlookItem() = default;
    [[nodiscard]] virtual QString EntryID() const = 0;
    [[nodiscard]] virtual QString Subject() const = 0;
    [[nodiscard]] virtual QDateTime ReceivedTime() const = 0;
    [[nodiscard]] virtual QString Body() const = 0;
    virtual void Delete() = 0;
};

// A mail folder and its Items collection.
class OutlookFolder {
public:
    virtual ~OutlookFolder() = default;
    // Items.Count.
    [[nodiscard]] virtual int ItemCount() const = 0;
    // Items(index), counted from 1.
    [[nodiscard]] virtual std::unique_ptr<OutlookItem> Item(int index) = 0;
};

// A new, unsent mail item.
class OutlookMailItem {
public:
    virtual ~OutlookMailItem() = default;
    virtual void SetTo(const QString& to) = 0;
    virtual void SetSubject(const QString& subject) = 0;
    virtual void SetBody(const QString& body) = 0;
    // Attachments.Add(path).
    virtual void AddAttachment(const QString& path) = 0;
    virtual void Send() = 0;
};

class OutlookNamespace {
public:
    virtual ~OutlookNamespace() = default;
    [[nodiscard]] virtual std::unique_ptr<OutlookFolder> GetDefaultFolder(int folderType) = 0;
};

// The automation object "Outlook.Application".
class OutlookApplication {
public:
    virtual ~OutlookApplication() = default;
    [[nodiscard]] virtual std::unique_ptr<OutlookNamespace> GetNamespace(const QString& type) = 0;
    [[nodiscard]] virtual std::unique_ptr<OutlookMailItem> CreateItem(int itemType) = 0;
};

} // namespace velmora
