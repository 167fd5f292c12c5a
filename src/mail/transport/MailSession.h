#pragma once
// Base of one protocol conversation (POP3, SMTP) over a LineSocket. A session ends exactly once,
// through finish() or abort(), and then emits finished(); result() says how it ended.

#include "mail/transport/LineSocket.h"
#include "mail/transport/MailError.h"
#include <QObject>
#include <chrono>

namespace velmora {

class MailSession : public QObject {
    Q_OBJECT
public:
    explicit MailSession(LineSocket& socket, QObject* parent = nullptr);
    ~MailSession() override = default;

    // Opens the connection and starts the conversation.
    virtual void start() = 0;
    // Ends the conversation at once with this result and drops the connection without a goodbye.
    void abort(const MailResult& result);

    [[nodiscard]] bool isFinished() const { return finished_; }
    [[nodiscard]] const MailResult& result() const { return result_; }
    [[nodiscard]] LineSocket& socket() const { return socket_; }
    // How the messages name the peer, e.g. "The POP3 server mail.example.org".
    [[nodiscard]] virtual QString serverDescription() const { return QStringLiteral("The mail server"); }
    // How long to wait for the server's next reply when the normal wait is `normal` (a session may
    // wait longer at some points, e.g. for the reply to a whole uploaded message).
    [[nodiscard]] virtual std::chrono::milliseconds replyWait(std::chrono::milliseconds normal) const { return normal; }

signals:
    void finished();

protected:
    // Records the result and emits finished(); later calls are ignored.
    void finish(const MailResult& result);
    // Shorthand for abort() with a result of this kind.
    void fail(MailErrorKind kind, const QString& text, const QString& serverReply = {});

private:
    LineSocket& socket_;
    MailResult result_;
    bool finished_ = false;
};

} // namespace velmora
