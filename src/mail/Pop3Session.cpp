/*
 * Drives one POP3 exchange as a state machine fed by socket lines: greeting, optional STLS, USER
 * and PASS, STAT, a full LIST to total the mailbox size, then LIST n and RETR n for each message
 * from 1 to the count. After the last message the before-delete handler runs, each message the
 * handler accepted gets DELE, and QUIT lets the server commit. Cancellation or a failed store
 * sends RSET before QUIT, so nothing is deleted. Every command sets state_ before it is written,
 * so each reply is read against the command that caused it.
 */
#include "mail/Pop3Session.h"

#include <limits>

namespace velmora {

namespace {

bool isOk(const QByteArray& reply)
{
    // A bare "+OK" or "+OK" followed by a space counts; "+OKAY" or "-ERR" do not.
    return reply == "+OK" || reply.startsWith("+OK ");
}

// The whole-number fields of a reply such as "+OK 2 320" or "1 160", from field `first` on.
bool readNumbers(const QByteArray& reply, int first, qint64& a, qint64& b)
{
    // simplified trims and collapses whitespace, so "+OK  2   320" still splits into three fields.
    const QList<QByteArray> parts = reply.simplified().split(' ');
    if (parts.size() < first + 2)
        return false;
    bool okA = false;
    bool okB = false;
    a = parts[first].toLongLong(&okA);
    b = parts[first + 1].toLongLong(&okB);
    // Both fields must be whole, non-negative numbers; any fields after them are ignored.
    return okA && okB && a >= 0 && b >= 0;
}

} // namespace

Pop3Session::Pop3Session(LineSocket& socket, ConnectionSettings settings, QString login, QString password,
                         QObject* parent)
    : MailSession(socket, parent), settings_(std::move(settings)), login_(std::move(login)),
      password_(std::move(password))
{
    connect(&socket, &LineSocket::connected, this, &Pop3Session::onConnected);
    connect(&socket, &LineSocket::tlsStarted, this, &Pop3Session::onTlsStarted);
    connect(&socket, &LineSocket::lineReceived, this, &Pop3Session::handle);
    connect(&socket, &LineSocket::disconnected, this, &Pop3Session::onDisconnected);
    connect(&socket, &LineSocket::failed, this, &Pop3Session::onSocketFailed);
}

void Pop3Session::start()
{
    state_ = State::Connecting;
    socket().connectToHost(settings_);
}

void Pop3Session::onConnected()
{
    // Only the first connection moves on, to wait for the greeting.
    if (state_ == State::Connecting)
        state_ = State::Greeting;
}

void Pop3Session::handle(const QByteArray& reply)
{
    if (isFinished())
        return;
    switch (state_) {
    case State::Greeting: // expects the greeting "+OK ..."
        return handleGreeting(reply);
    case State::Stls: // expects "+OK" before the TLS handshake
        if (!isOk(reply))
            return refuse(MailErrorKind::Tls, QStringLiteral("The POP3 server does not offer STARTTLS."), reply);
        state_ = State::TlsHandshake;
        // The next step comes from onTlsStarted, not from a reply line.
        return socket().startTls();
    case State::User: // expects "+OK" to the user name
        if (!isOk(reply))
            return refuse(MailErrorKind::Authentication, QStringLiteral("The POP3 server refused the user name."), reply);
        return send(State::Pass, "PASS " + password_.toUtf8()); // RFC 1939 section 7
    case State::Pass: // expects "+OK": logged in
        if (!isOk(reply))
            return refuse(MailErrorKind::Authentication, QStringLiteral("The POP3 server refused the login."), reply);
        return send(State::Stat, "STAT"); // RFC 1939 section 5
    case State::Stat: // expects "+OK count size"
        return handleStat(reply);
    case State::ListAll: // expects "+OK" and then the scan listing
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused LIST."), reply);
        // The "+OK" header of the listing is consumed here; the entries follow as ListAllData
        // lines.
        state_ = State::ListAllData;
        return;
    case State::ListAllData: // expects "index size" lines up to "."
        return handleListAllData(reply);
    case State::ListOne: // expects "+OK index size"
        return handleListOne(reply);
    case State::Retr: // expects "+OK" and then the message
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused to send a message."), reply);
        message_.clear();
        state_ = State::RetrData;
        return;
    case State::RetrData: // expects message lines up to "."
        return handleRetrData(reply);
    case State::Dele: // expects "+OK": marked for deletion
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused to delete a message."), reply);
        return nextDeletion();
    case State::Rset: // expects "+OK": every mark removed; only then is QUIT safe
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused RSET."), reply);
        return send(State::Quit, "QUIT"); // RFC 1939 section 6
    case State::Quit: // expects "+OK": the server commits the deletions
        return handleQuit(reply);
    case State::Connecting:
    case State::TlsHandshake:
    case State::Done:
        break;
    }
    // Lines that arrive while connecting, during the TLS handshake or after Done end the session
    // as a protocol error.
    refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server sent an unexpected reply."), reply);
}

void Pop3Session::handleGreeting(const QByteArray& reply)
{
    if (!isOk(reply))
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused the connection."), reply);
    if (settings_.security == TransportSecurity::StartTls)
        return send(State::Stls, "STLS"); // RFC 2595 section 4
    sendUser();
}

void Pop3Session::onTlsStarted()
{
    // Only a handshake started after STLS leads to USER; a TLS start in any other state is
    // ignored.
    if (state_ == State::TlsHandshake && !isFinished())
        sendUser();
}

void Pop3Session::sendUser()
{
    // The login goes out only over TLS when the user asked for a secured connection.
    if (settings_.security != TransportSecurity::None && !socket().isEncrypted())
        return fail(MailErrorKind::Tls, QStringLiteral("The connection to the POP3 server is not encrypted."));
    send(State::User, "USER " + login_.toUtf8()); // RFC 1939 section 7
}

void Pop3Session::handleStat(const QByteArray& reply)
{
    qint64 count = 0;
    qint64 size = 0;
    // The count must fit an int because message numbers are held as int; "+OK 2 320" gives count
    // 2.
    if (!isOk(reply) || !readNumbers(reply, 1, count, size) || count > std::numeric_limits<int>::max())
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server gave no mailbox status."), reply);
    count_ = int(count);
    mailboxSize_ = 0;
    send(State::ListAll, "LIST"); // RFC 1939 section 5
}

void Pop3Session::handleListAllData(const QByteArray& reply)
{
    // The "." ends the listing; with current_ at 0, nextMessage asks for message 1 or, for an
    // empty mailbox, goes straight to fetchComplete.
    if (reply == ".") {
        current_ = 0;
        return nextMessage();
    }
    qint64 index = 0;
    qint64 size = 0;
    if (!readNumbers(reply, 0, index, size))
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server sent an unreadable listing."), reply);
    // Only the sizes are summed, as the progress total; the listed numbers are not kept.
    mailboxSize_ += size;
}

void Pop3Session::handleListOne(const QByteArray& reply)
{
    qint64 index = 0;
    qint64 size = 0;
    // The reply must name the message asked for, as "+OK 1 160" for LIST 1, and its size becomes
    // this message's share of progress.
    if (!isOk(reply) || !readNumbers(reply, 1, index, size) || index != current_)
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server gave no size for a message."), reply);
    currentSize_ = size;
    send(State::Retr, "RETR " + QByteArray::number(current_)); // RFC 1939 section 5
}

void Pop3Session::handleRetrData(const QByteArray& line)
{
    if (line != ".") {
        // A line starting with "." was byte-stuffed by the server (RFC 1939 section 3).
        message_.append(line.startsWith('.') ? line.mid(1) : line);
        message_.append("\r\n");
        return;
    }
    // The handler gets the message number and raw text; true queues the number for DELE after
    // every message is fetched.
    if (onMessage_ && onMessage_(current_, message_))
        toDelete_.push_back(current_);
    message_.clear();
    messageDone();
}

void Pop3Session::messageDone()
{
    // Progress counts listed sizes, not bytes received: two messages of 160 in a 320-byte mailbox
    // report 160/320, then 320/320.
    doneBytes_ += currentSize_;
    if (onProgress_ && onProgress_(doneBytes_, mailboxSize_)) {
        // No DELE has been sent while fetching, so RSET then QUIT ends the session without
        // deleting anything.
        cancelled_ = true;
        return send(State::Rset, "RSET"); // RFC 1939 section 5
    }
    nextMessage();
}

void Pop3Session::nextMessage()
{
    // current_ equals count_ after the last message, and fetching ends.
    if (current_ >= count_)
        return fetchComplete();
    ++current_;
    send(State::ListOne, "LIST " + QByteArray::number(current_)); // RFC 1939 section 5
}

void Pop3Session::fetchComplete()
{
    QString error;
    // A handler returning false leads to RSET instead of DELE, so a failed store deletes nothing;
    // its error text, or a default, is kept for the result.
    if (beforeDelete_ && !beforeDelete_(error)) {
        storeError_ = error.isEmpty() ? QStringLiteral("The received messages could not be stored.") : error;
        return send(State::Rset, "RSET"); // RFC 1939 section 5: nothing may be deleted
    }
    deleted_ = 0;
    nextDeletion();
}

void Pop3Session::nextDeletion()
{
    if (deleted_ >= toDelete_.size())
        return send(State::Quit, "QUIT"); // RFC 1939 section 6
    // Deletions go one at a time; each "+OK" to DELE calls back here for the next.
    const int index = toDelete_[deleted_++];
    send(State::Dele, "DELE " + QByteArray::number(index)); // RFC 1939 section 5
}

void Pop3Session::handleQuit(const QByteArray& reply)
{
    if (!isOk(reply))
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server could not finish the session."), reply);
    state_ = State::Done;
    socket().close();
    // Cancellation outranks a store error; a session reaching this point otherwise succeeds.
    if (cancelled_)
        finish(MailResult{MailErrorKind::Cancelled, QStringLiteral("Mail receiving was cancelled."), {}});
    else if (!storeError_.isEmpty())
        finish(MailResult{MailErrorKind::Store, storeError_, {}});
    else
        finish(MailResult{});
}

void Pop3Session::send(State next, const QByteArray& command)
{
    // state_ is set before writing, so a reply arriving at once is handled for this command.
    state_ = next;
    socket().write(command + "\r\n");
}

void Pop3Session::onDisconnected()
{
    if (!isFinished())
        fail(MailErrorKind::Network, QStringLiteral("The POP3 server closed the connection."));
}

void Pop3Session::onSocketFailed(MailErrorKind kind, const QString& text)
{
    if (!isFinished())
        fail(kind, text);
}

void Pop3Session::refuse(MailErrorKind kind, const QString& text, const QByteArray& reply)
{
    const QString shown = redacted(reply);
    // The reply, with the password masked, is appended in parentheses and also passed on
    // separately.
    fail(kind, shown.isEmpty() ? text : text + QStringLiteral(" (") + shown + QLatin1Char(')'), shown);
}

QString Pop3Session::redacted(const QByteArray& reply) const
{
    QString text = QString::fromUtf8(reply).trimmed();
    // An empty password is skipped, since replacing an empty string would insert the mask between
    // every character.
    if (!password_.isEmpty())
        text.replace(password_, QStringLiteral("********"));
    return text;
}

} // namespace velmora
