#pragma once
// Composes the notice a web form's handler sends for one visitor's submission: plain UTF-8 text,
// From the configured sender, To the configured recipients, Reply-To the visitor when there is one
// address for them, a Subject, a Date and a Message-ID in the sender's domain. Every header value
// goes through GMime's encoder (RFC 2047 for non-ASCII) after control characters became spaces,
// so no CR or LF from a visitor can start a header of its own.

#include "mail/message/MimeWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmora {

struct FormMailParts {
    QString sender;          // one valid address
    QStringList recipients;  // each a valid address
    QString replyTo;         // empty, or one valid address
    QString subject;
    QString body;
    QDateTime date;
};

// RefusedInput for an invalid sender, recipient or reply address (nothing is repaired).
[[nodiscard]] MailResult ComposeFormMail(const FormMailParts& parts, ComposedMail& out);

} // namespace velmora
