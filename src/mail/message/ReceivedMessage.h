#pragma once
// What the program reads from one received mail message, decoded to Unicode.

#include <QDateTime>
#include <QString>

namespace velmora {

struct ReceivedMessage {
    QString messageId;     // the "Message-Id" header as written (angle brackets kept), trimmed
    QString fromAddress;   // first mailbox of "From"
    QString fromName;      // its display name, encoded words decoded
    QString senderAddress; // mailbox of "Sender"
    QString senderName;
    QString subject;       // encoded words decoded
    QDateTime date;        // "Date" header in local time; invalid when missing or unreadable
    QString body;          // see MimeReader; line breaks as CR LF
};

} // namespace velmora
