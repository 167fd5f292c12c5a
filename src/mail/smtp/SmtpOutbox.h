#pragma once
// Where an SMTP session takes the messages it sends, one at a time, so that a message is built
// only when its turn comes (and a message that cannot be built ends the run after the ones sent).

#include "mail/transport/MailError.h"
#include "mail/message/MimeWriter.h"

namespace velmora {

class SmtpOutbox {
public:
    virtual ~SmtpOutbox() = default;
    // True while messages remain.
    [[nodiscard]] virtual bool hasNext() const = 0;
    // Builds the next message; a failed result ends the session with that result.
    [[nodiscard]] virtual MailResult takeNext(ComposedMail& mail) = 0;
    // The message last taken is out and the server is taking it: the time to build the next one,
    // so that it is ready when the answer comes. Building has no other effect; a failure or a
    // cancel is only reported when the next message is taken.
    virtual void prepareNext() {}
    // The server accepted the message last taken.
    virtual void messageSent() = 0;
};

} // namespace velmora
