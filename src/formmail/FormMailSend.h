#pragma once
// Sends one composed mail the way the configuration says: through the program's SMTP session
// (TLS and authentication as configured) or, with a [sendmail] section, by running the local
// sendmail program with fixed arguments and the message on its standard input. No shell is
// involved and no request value is ever an argument.

#include "formmail/FormMailConfig.h"
#include "mail/message/MimeWriter.h"

namespace velmora::formmail {

[[nodiscard]] MailResult SendFormMail(const FormMailConfig& config, const ComposedMail& mail);

// The arguments sendmail gets: "-oi -f <sender> -- <recipient>...". The sender and recipients are
// the configured, checked addresses.
[[nodiscard]] QStringList SendmailArguments(const ComposedMail& mail);

} // namespace velmora::formmail
