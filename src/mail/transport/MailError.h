#pragma once
// What went wrong in a mail run: its kind, a text for the user and the server's own reply where
// there was one. A password never appears in any of these texts.

#include <QString>
#include <stdexcept>

namespace velmora {

// Store: the caller could not store what was received, so nothing was deleted at the source.
enum class MailErrorKind { None, Network, Timeout, Tls, Authentication, Protocol, RefusedInput, Cancelled, Agent, Store };

struct MailResult {
    MailErrorKind kind = MailErrorKind::None;
    QString text;        // for the user
    QString serverReply; // the server's reply line(s) that caused it, if any
    [[nodiscard]] bool ok() const { return kind == MailErrorKind::None; }
};

// Raised by a sending run that fails after it has started; the command that called it ends and the
// application shows text() in its standard error message.
class MailError : public std::runtime_error {
public:
    explicit MailError(MailResult r) : std::runtime_error(r.text.toStdString()), result_(std::move(r)) {}
    [[nodiscard]] const MailResult& result() const { return result_; }
private:
    MailResult result_;
};

} // namespace velmora
