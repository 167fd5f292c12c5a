#pragma once
// One run of the handler: a CGI request in, a CGI response out, the administrator's messages to
// the log (the web server's error log). Also the flush of the spool for cron or a timer.

#include "formmail/FormMailRules.h"
#include "formmail/FormMailSpool.h"

#include <functional>

namespace velmora::formmail {

// Reads up to n bytes of the request body (less only at the end of the input).
using BodyReader = std::function<QByteArray(qint64 n)>;
using LogSink = std::function<void(const QString&)>;

struct HandlerParts {
    BodyReader readBody;
    MailSender send;                         // empty: SendFormMail with the loaded configuration
    LogSink log;
    std::function<qint64()> now;             // seconds since the epoch; empty: the clock
};

// Answers one request with the configuration at configPath.
[[nodiscard]] QByteArray HandleRequest(const QString& configPath, const CgiRequest& request, const HandlerParts& parts);

// Sends what the spool holds. 0 when the spool is empty afterwards (or held by other senders
// only), 1 when something stays, 2 when the configuration is unusable.
[[nodiscard]] int FlushSpool(const QString& configPath, const HandlerParts& parts);

// The name of the rate limit's state file in the spool folder.
[[nodiscard]] QString RateFile(const QString& spoolFolder);

} // namespace velmora::formmail
