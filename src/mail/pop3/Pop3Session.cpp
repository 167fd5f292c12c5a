#include "mail/pop3/Pop3Session.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

bool isOk(const QByteArray& reply)
{
    return reply == "+OK" || reply.startsWith("+OK ");
}

// The whole-number fields of a reply such as "+OK 2 320" or "1 160", from field `first` on.
bool readNumbers(const QByteArray& reply, int first, qint64& a, qint64& b)
{
    const QList<QByteArray> parts = reply.simplified().split(' ');
    if (parts.size() < first + 2)
        return false;
    bool okA = false;
    bool okB = false;
    a = parts[first].toLongLong(&okA);
    b = parts[first + 1].toLongLong(&okB);
    return okA && okB && a >= 0 && b >= 0;
}

// What a message announced with this LIST size may grow to on the wire: servers count line ends
// differently, so twice the size plus some room, never above the absolute cap.
qint64 messageLimit(qint64 listSize)
{
    return std::min(Pop3Session::kMaxMessageSize, listSize * 2 + 64 * 1024);
}

} // namespace

Pop3Session::Pop3Session(LineSocket& socket, ConnectionSettings settings, QString login, QString password,
                         QObject* parent)
    : MailSession(socket, parent), settings_(std::move(settings)), login_(std::move(login)),
      password_(std::move(password))
{
    socket.setMaxLineLength(kMaxReplyLine);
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

QString Pop3Session::serverDescription() const
{
    return QStringLiteral("The POP3 server %1").arg(settings_.host);
}

void Pop3Session::onConnected()
{
    if (state_ == State::Connecting)
        state_ = State::Greeting;
}

void Pop3Session::handle(const QByteArray& reply)
{
    if (isFinished())
        return;
    switch (state_) {
    case State::Transaction:
        return handleTransaction(reply);
    case State::Greeting: // expects the greeting "+OK ..."
        return handleGreeting(reply);
    case State::Capa:
    case State::CapaData:
        return handleCapa(reply);
    case State::Stat: // expects "+OK count size"
        return handleStat(reply);
    case State::ListAll: // expects "+OK" and then the scan listing
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused LIST."), reply);
        state_ = State::ListAllData;
        return;
    case State::ListAllData: // expects "index size" lines up to "."
        return handleListAllData(reply);
    case State::Stls:
    case State::User:
    case State::Pass:
        return handleLogin(reply);
    case State::SaslCapa:
    case State::SaslCapaData:
        return handleSaslCapa(reply);
    case State::Auth:
    case State::AuthResponse:
    case State::AuthError:
        return handleAuth(reply);
    case State::Connecting:
    case State::TlsHandshake:
    case State::Done:
        break;
    }
    refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server sent an unexpected reply."), reply);
}

void Pop3Session::handleLogin(const QByteArray& reply)
{
    if (state_ == State::Stls) { // expects "+OK" before the TLS handshake
        if (!isOk(reply))
            return refuse(MailErrorKind::Tls, QStringLiteral("The POP3 server does not offer STARTTLS."), reply);
        state_ = State::TlsHandshake;
        return socket().startTls();
    }
    if (state_ == State::User) { // expects "+OK" to the user name
        if (!isOk(reply))
            return refuse(MailErrorKind::Authentication, QStringLiteral("The POP3 server refused the user name."), reply);
        return send(State::Pass, "PASS " + password_.toUtf8()); // RFC 1939 section 7
    }
    // State::Pass: expects "+OK": logged in. The capabilities asked now are those of the
    // transaction state, over the connection as secured.
    if (!isOk(reply))
        return refuse(MailErrorKind::Authentication, QStringLiteral("The POP3 server refused the login."), reply);
    send(State::Capa, "CAPA"); // RFC 2449 section 5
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
    if (state_ == State::TlsHandshake && !isFinished())
        sendUser();
}

void Pop3Session::sendUser()
{
    // The login goes out only over TLS when the user asked for a secured connection.
    if (settings_.security != TransportSecurity::None && !socket().isEncrypted())
        return fail(MailErrorKind::Tls, QStringLiteral("The connection to the POP3 server is not encrypted."));
    if (oauth_.isSet())
        return send(State::SaslCapa, "CAPA"); // RFC 2449 section 6.3: the SASL mechanisms
    send(State::User, "USER " + login_.toUtf8()); // RFC 1939 section 7
}

void Pop3Session::handleSaslCapa(const QByteArray& reply)
{
    if (state_ == State::SaslCapa) {
        if (isOk(reply)) {
            state_ = State::SaslCapaData;
            return;
        }
        saslMechanisms_.insert(QStringLiteral("XOAUTH2")); // no CAPA: try the providers' mechanism
    } else if (reply != ".") {
        const QList<QByteArray> words = reply.simplified().toUpper().split(' ');
        if (words.first() == "SASL") {
            for (qsizetype i = 1; i < words.size(); ++i)
                saslMechanisms_.insert(QString::fromLatin1(words[i]));
        }
        return;
    }
    mechanism_ = ChooseOAuthMechanism(saslMechanisms_);
    if (mechanism_ == OAuthMechanism::None)
        return fail(MailErrorKind::Authentication,
                    QStringLiteral("The POP3 server does not offer a sign-in with OAuth2 (XOAUTH2 or OAUTHBEARER)."));
    // RFC 5034 section 4: the response goes after the server's "+", as a token is longer than the
    // 255 octets a command line with an initial response may take.
    initialResponse_ = OAuthInitialResponse(mechanism_, oauth_, settings_.host, settings_.port);
    send(State::Auth, "AUTH " + OAuthMechanismName(mechanism_));
}

void Pop3Session::handleAuth(const QByteArray& reply)
{
    const bool challenge = reply == "+" || reply.startsWith("+ ");
    if (state_ == State::Auth) { // expects "+": the server waits for the response
        if (!challenge)
            return refuse(MailErrorKind::Authentication, QStringLiteral("The POP3 server refused the sign-in method."), reply);
        return send(State::AuthResponse, initialResponse_);
    }
    if (state_ == State::AuthResponse) {
        if (isOk(reply)) // signed in: the capabilities of the transaction state, as after PASS
            return send(State::Capa, "CAPA");
        if (challenge) // RFC 7628 section 3.2.2: an error as a challenge, answered to end the exchange
            return send(State::AuthError, OAuthErrorChallengeAnswer(mechanism_));
    }
    refuse(MailErrorKind::Authentication, OAuthRefusedText(), reply);
}

void Pop3Session::handleCapa(const QByteArray& reply)
{
    if (state_ == State::Capa) {
        if (!isOk(reply)) // a server without CAPA: one command at a time, TOP tried
            return send(State::Stat, "STAT");
        serverHasTop_ = false;
        state_ = State::CapaData;
        return;
    }
    if (reply == ".")
        return send(State::Stat, "STAT"); // RFC 1939 section 5
    const QByteArray name = reply.simplified().split(' ').first().toUpper();
    if (name == "PIPELINING")
        pipelining_ = true;
    else if (name == "TOP")
        serverHasTop_ = true;
}

void Pop3Session::handleStat(const QByteArray& reply)
{
    qint64 count = 0;
    qint64 size = 0;
    if (!isOk(reply) || !readNumbers(reply, 1, count, size) || count >= std::numeric_limits<int>::max() / 2)
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server gave no mailbox status."), reply);
    count_ = int(count);
    mailboxSize_ = 0;
    send(State::ListAll, "LIST"); // RFC 1939 section 5
}

void Pop3Session::handleListAllData(const QByteArray& reply)
{
    if (reply == ".") {
        state_ = State::Transaction;
        sizes_.assign(size_t(count_) + 1, 0);
        if (count_ == 0)
            return fetchComplete();
        return fillWindow();
    }
    qint64 index = 0;
    qint64 size = 0;
    if (!readNumbers(reply, 0, index, size))
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server sent an unreadable listing."), reply);
    mailboxSize_ += size;
}

// Sends the next commands of the fetch: LIST 1, RETR 1, LIST 2, RETR 2, ... as many as the window
// allows (one at a time without PIPELINING).
void Pop3Session::fillWindow()
{
    const int total = 2 * count_;
    while (!cancelled_ && nextCommand_ < total && int(inFlight_.size()) < window()) {
        const int index = nextCommand_ / 2 + 1;
        if (nextCommand_ % 2 == 0)
            queue(Command::ListOne, index);
        else
            queue(headersOnly_ && !useRetr_ && serverHasTop_ ? Command::Top : Command::Retr, index);
        ++nextCommand_;
    }
}

void Pop3Session::handleTransaction(const QByteArray& reply)
{
    if (inData_)
        return handleFetchData(reply);
    if (inFlight_.empty())
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server sent an unexpected reply."), reply);
    const Pending head = inFlight_.front();
    switch (head.command) {
    case Command::ListOne: // expects "+OK index size"
        inFlight_.pop_front();
        return handleListOne(reply, head.index);
    case Command::Retr: // expects "+OK" and then the message
    case Command::Top:
        return handleFetchStart(reply, head);
    case Command::Dele: // expects "+OK": marked for deletion
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused to delete a message."), reply);
        inFlight_.pop_front();
        ++deletionsDone_;
        return sendDeletions();
    case Command::Rset: // expects "+OK": every mark removed; only then is QUIT safe
        if (!isOk(reply))
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused RSET."), reply);
        inFlight_.pop_front();
        return queue(Command::Quit, 0);
    case Command::Quit: // expects "+OK": the server commits the deletions
        inFlight_.pop_front();
        return handleQuit(reply);
    }
}

void Pop3Session::handleListOne(const QByteArray& reply, int index)
{
    qint64 number = 0;
    qint64 size = 0;
    if (!isOk(reply) || !readNumbers(reply, 1, number, size) || number != index)
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server gave no size for a message."), reply);
    if (size > kMaxMessageSize)
        return fail(MailErrorKind::Protocol,
                    QStringLiteral("The POP3 server holds a message of %1 MB, more than the %2 MB this program accepts.")
                        .arg(size / (1024 * 1024))
                        .arg(kMaxMessageSize / (1024 * 1024)));
    sizes_[size_t(index)] = size;
    fillWindow();
}

void Pop3Session::handleFetchStart(const QByteArray& reply, const Pending& head)
{
    if (!isOk(reply)) {
        if (head.command != Command::Top)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server refused to send a message."), reply);
        // TOP is optional (RFC 1939 section 7): fetch this and every later message whole.
        inFlight_.pop_front();
        useRetr_ = true;
        return queue(Command::Retr, head.index);
    }
    inData_ = true;
    message_.clear();
    messageLimit_ = messageLimit(sizes_[size_t(head.index)]);
    if (!cancelled_)
        message_.reserve(qsizetype(std::min(messageLimit_, sizes_[size_t(head.index)] + 1024)));
    // Inside the message a line may be as long as the message may be.
    socket().setMaxLineLength(qsizetype(messageLimit_));
}

void Pop3Session::handleFetchData(const QByteArray& line)
{
    if (line != ".") {
        if (message_.size() + line.size() + 2 > messageLimit_)
            return fail(MailErrorKind::Protocol,
                        QStringLiteral("The POP3 server sent a message longer than it announced (more than %1 bytes).")
                            .arg(messageLimit_));
        if (cancelled_)
            return;
        // A line starting with "." was byte-stuffed by the server (RFC 1939 section 3).
        if (line.startsWith('.'))
            message_.append(line.constData() + 1, line.size() - 1);
        else
            message_.append(line);
        message_.append("\r\n", 2);
        return;
    }
    inData_ = false;
    socket().setMaxLineLength(kMaxReplyLine);
    const int index = inFlight_.front().index;
    inFlight_.pop_front();
    if (inWholePass_)
        return wholeMessageDone(index);
    if (!cancelled_ && onMessage_ && onMessage_(index, message_))
        toDelete_.push_back(index);
    message_.clear();
    ++fetched_;
    if (cancelled_)
        return;
    doneBytes_ += sizes_[size_t(index)];
    if (onProgress_ && onProgress_(doneBytes_, mailboxSize_))
        return cancel();
    if (fetched_ >= count_)
        return fetchComplete();
    fillWindow();
}

void Pop3Session::cancel()
{
    cancelled_ = true;
    queue(Command::Rset, 0); // RFC 1939 section 5; answered after what is still in flight
}

void Pop3Session::fetchComplete()
{
    if (!inWholePass_ && !takeLateDecisions())
        return;
    if (chooseWhole_ && !inWholePass_) {
        inWholePass_ = true;
        for (int index : chooseWhole_()) {
            if (index >= 1 && index <= count_ && std::find(whole_.begin(), whole_.end(), index) == whole_.end())
                whole_.push_back(index);
        }
        if (!whole_.empty())
            return fillWholeWindow();
    }
    storeThenDelete();
}

bool Pop3Session::takeLateDecisions()
{
    if (!lateDecisions_)
        return true;
    std::vector<int> more;
    QString error;
    if (!lateDecisions_(more, error)) {
        refuseStore(error);
        return false;
    }
    std::vector<bool> marked(size_t(count_) + 1, false);
    for (int index : toDelete_)
        marked[size_t(index)] = true;
    for (int index : more) {
        if (index >= 1 && index <= count_ && !marked[size_t(index)]) {
            marked[size_t(index)] = true;
            toDelete_.push_back(index);
        }
    }
    return true;
}

void Pop3Session::fillWholeWindow()
{
    while (!cancelled_ && wholeSent_ < whole_.size() && int(inFlight_.size()) < window())
        queue(Command::Retr, whole_[wholeSent_++]);
}

void Pop3Session::wholeMessageDone(int index)
{
    const bool wanted = !cancelled_ && onWhole_ && onWhole_(index, message_);
    if (wanted && std::find(toDelete_.begin(), toDelete_.end(), index) == toDelete_.end())
        toDelete_.push_back(index);
    message_.clear();
    ++wholeDone_;
    if (cancelled_)
        return;
    if (onProgress_ && onProgress_(doneBytes_, mailboxSize_))
        return cancel();
    if (wholeDone_ >= whole_.size())
        return storeThenDelete();
    fillWholeWindow();
}

void Pop3Session::storeThenDelete()
{
    QString error;
    if (beforeDelete_ && !beforeDelete_(error))
        return refuseStore(error);
    sendDeletions();
}

void Pop3Session::refuseStore(const QString& error)
{
    storeError_ = error.isEmpty() ? QStringLiteral("The received messages could not be stored.") : error;
    queue(Command::Rset, 0); // nothing may be deleted
}

void Pop3Session::sendDeletions()
{
    while (deletionsSent_ < toDelete_.size() && int(inFlight_.size()) < window())
        queue(Command::Dele, toDelete_[deletionsSent_++]); // RFC 1939 section 5
    // QUIT only once every DELE was answered: a refused DELE must end without committing.
    if (deletionsDone_ == toDelete_.size() && inFlight_.empty())
        queue(Command::Quit, 0); // RFC 1939 section 6
}

void Pop3Session::handleQuit(const QByteArray& reply)
{
    if (!isOk(reply))
        return refuse(MailErrorKind::Protocol, QStringLiteral("The POP3 server could not finish the session."), reply);
    state_ = State::Done;
    socket().close();
    if (cancelled_)
        finish(MailResult{MailErrorKind::Cancelled, QStringLiteral("Mail receiving was cancelled."), {}});
    else if (!storeError_.isEmpty())
        finish(MailResult{MailErrorKind::Store, storeError_, {}});
    else
        finish(MailResult{});
}

void Pop3Session::send(State next, const QByteArray& command)
{
    state_ = next;
    socket().write(command + "\r\n");
}

void Pop3Session::queue(Command command, int index)
{
    inFlight_.push_back(Pending{command, index});
    const QByteArray number = QByteArray::number(index);
    switch (command) {
    case Command::ListOne:
        return socket().write("LIST " + number + "\r\n"); // RFC 1939 section 5
    case Command::Retr:
        return socket().write("RETR " + number + "\r\n"); // RFC 1939 section 5
    case Command::Top:
        return socket().write("TOP " + number + " 0\r\n"); // RFC 1939 section 7
    case Command::Dele:
        return socket().write("DELE " + number + "\r\n"); // RFC 1939 section 5
    case Command::Rset:
        return socket().write("RSET\r\n"); // RFC 1939 section 5
    case Command::Quit:
        return socket().write("QUIT\r\n"); // RFC 1939 section 6
    }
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
    const QString shown = redacted(reply.left(512));
    fail(kind, shown.isEmpty() ? text : text + QStringLiteral(" (") + shown + QLatin1Char(')'), shown);
}

QString Pop3Session::redacted(const QByteArray& reply) const
{
    QString text = WithoutOAuthSecrets(QString::fromUtf8(reply).trimmed(), oauth_, initialResponse_);
    if (!password_.isEmpty())
        text.replace(password_, QStringLiteral("********"));
    return text;
}

} // namespace velmora
