#pragma once
// An error raised by a local mail agent after its objects were created (walking the Inbox, setting
// or sending an item). It is a MailError of kind Agent, so the calling command ends the same way as
// after a refused SMTP command and shows the agent's own text.

#include "mail/transport/MailError.h"

namespace velmora {

class AgentError : public MailError {
public:
    explicit AgentError(const QString& text) : MailError(MailResult{MailErrorKind::Agent, text, {}}) {}
};

} // namespace velmora
