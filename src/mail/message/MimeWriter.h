#pragma once
// Composes the wire form of one outgoing message (MIME, CR LF line ends) and its envelope.

#include "mail/transport/MailError.h"
#include "mail/message/TMailUnit.h"
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace velmora {

// One message ready for SMTP: envelope sender, envelope recipients and the message bytes.
struct ComposedMail {
    QString sender;
    QStringList recipients;
    QByteArray wire; // header and body, CR LF line ends, not yet dot-stuffed
};

class MimeWriter {
public:
    // Builds the message of one unit: To from RecipientAddress (an address list), From with
    // FromName, Subject, X-Mailer = mailAgent, Date = sendTime, body by ContentType; an HTML page
    // goes out as multipart/alternative with its readable text beside it. Gives a
    // RefusedInput result for an invalid address or a page/attachment file that cannot be read.
    [[nodiscard]] static MailResult Compose(const TMailUnit& unit, const QString& mailAgent,
                                            const QDateTime& sendTime, ComposedMail& out);

};

} // namespace velmora
