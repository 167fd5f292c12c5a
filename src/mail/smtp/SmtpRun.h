#pragma once
// One SMTP run: a number of messages sent over one connection, each built only when its turn
// comes (while the server takes the message before it), so memory does not grow with the number
// of messages.
//
//     const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, options);
//     const auto outcome = settings ? RunSmtp(*settings, count, source, progress) : std::nullopt;
//
// The settings may also be filled in by hand (host, port, security, login, password) by a program
// without stored routes. Each message the server accepts is reported at once (onAccepted), so the
// caller can record it before the next one goes out, or stop the run there. A Cancel in the
// progress window stops the run between two messages; the conversation still ends with QUIT. A
// caller without a progress window passes a QuietProgress (mail/progress/QuietProgress.h).
// The progress shows "Mail sending" at 0, then i / count * 100 after message i (from 0), and is
// closed when the run ends.

#include "mail/message/MimeWriter.h"
#include "mail/progress/ProgressSink.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/transport/MailError.h"
#include "mail/transport/MailTimeouts.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora {

struct SmtpRunOutcome {
    MailResult result;      // how the run ended; ok also after a cancel or a stop
    size_t accepted = 0;    // how many messages the server accepted
    bool cancelled = false; // stopped by the user between two messages
    bool stopped = false;   // stopped because onAccepted gave false
};

// Builds message index (from 0) into mail; a failed result ends the run with that result after the
// messages already sent. It is called while the message before it waits for the server's answer,
// and may be called for a message that is then not sent (the run stopped or was cancelled): it
// must only build.
using SmtpMessageSource = std::function<MailResult(size_t index, ComposedMail& mail)>;

// Called once the server has accepted message index; false stops the run before the next one.
using SmtpAcceptedCallback = std::function<bool(size_t index)>;

// Sends count messages. Nothing (nothing shown, nothing contacted) for count 0, a host that trims
// to empty or while another mail run is active.
[[nodiscard]] std::optional<SmtpRunOutcome> RunSmtp(const SmtpSessionSettings& settings, size_t count,
                                                    const SmtpMessageSource& source, ProgressSink& progress,
                                                    const SmtpAcceptedCallback& onAccepted = {},
                                                    const MailTimeouts& timeouts = {});

} // namespace velmora
