/*
 * Drives an SMTP client conversation as a state machine. Socket signals feed onLine, which
 * assembles multi-line replies into a Reply and passes each complete one to handle. handle
 * dispatches on state_ to the greeting, authentication, OAuth or transaction handler. Each handler
 * either calls send, which sets the next state before writing the command, or ends the session
 * through fail or refuse. Messages come one at a time from the outbox through nextMessage; after
 * the last one the session sends QUIT and finishes on its reply or on the disconnect. Texts that
 * reach the result pass through withoutSecrets first.
 */
#include "mail/smtp/SmtpSession.h"

#include <QRegularExpression>
#include <algorithm>

namespace velmora {

namespace {

const QByteArray kCrLf("\r\n");

// Rejects an empty address or one holding a control character, DEL or an angle bracket. The
// address is placed between < and > on a command line, and control characters include CR and LF,
// which would end that line early.
bool IsHeaderSafe(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    // The loop alone would accept an empty string, so emptiness is checked after it.
    return !text.isEmpty();
}

} // namespace

QString SmtpSession::Reply::text() const
{
    // Joins all lines with single spaces after the code, so a reply 250 with lines "a" and "b"
    // reads "250 a b". trimmed drops the space left over when the last line is empty.
    return QString::number(code) + QLatin1Char(' ') + lines.join(QLatin1Char(' ')).trimmed();
}

// Every socket signal is wired before start can connect. The lambda makes state() report Done
// after the session ends, whichever path ended it.
SmtpSession::SmtpSession(LineSocket& socket, SmtpSessionSettings settings, SmtpOutbox& outbox, QObject* parent)
    : MailSession(socket, parent), settings_(std::move(settings)), outbox_(outbox)
{
    connect(&socket, &LineSocket::connected, this, &SmtpSession::onConnected);
    connect(&socket, &LineSocket::lineReceived, this, &SmtpSession::onLine);
    connect(&socket, &LineSocket::tlsStarted, this, &SmtpSession::onTlsStarted);
    connect(&socket, &LineSocket::failed, this, &SmtpSession::onFailed);
    connect(&socket, &LineSocket::disconnected, this, &SmtpSession::onDisconnected);
    connect(this, &MailSession::finished, this, [this] { state_ = State::Done; });
}

void SmtpSession::start()
{
    // A sign-in error known in advance ends the session before any connection is opened.
    if (!settings_.signInError.isEmpty())
        return fail(MailErrorKind::Authentication, settings_.signInError);
    state_ = State::Connecting;
    socket().connectToHost(settings_.connection);
}

QByteArray SmtpSession::DotStuffed(const QByteArray& wire)
{
    QByteArray out;
    // Reserves the input size plus about one byte per 50 for added dots and CR bytes, plus room
    // for the final line end and dot line; out still grows past this when needed.
    out.reserve(wire.size() + wire.size() / 50 + 8);
    // lineStart is true at the first byte and after each line end, the only places where a leading
    // dot is doubled.
    bool lineStart = true;
    const char* p = wire.constData();
    const char* const end = p + wire.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF all end a line, as CR LF (RFC 5321 section 2.3.8).
            if (c == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            out.append("\r\n", 2);
            lineStart = true;
            continue;
        }
        // For example ".a\n..b" becomes "..a\r\n...b\r\n.\r\n": each leading dot gets one more,
        // and the later dot of ".." is copied as is.
        if (lineStart && c == '.')
            out.append('.');
        out.append(c);
        lineStart = false;
    }
    // An empty input leaves out empty, so the result is just "\r\n.\r\n".
    if (!out.endsWith(kCrLf))
        out.append(kCrLf);
    out.append(".\r\n");
    return out;
}

QString SmtpSession::serverDescription() const
{
    return QStringLiteral("The SMTP server %1").arg(settings_.connection.host);
}

// MailRun calls this on each activity and each timer expiry. The long wait begins only once the
// socket has handed every byte to the network; the upload itself keeps the normal wait.
std::chrono::milliseconds SmtpSession::replyWait(std::chrono::milliseconds normal) const
{
    // Once the whole message is out, the server may take its time (RFC 5321 section 4.5.3.2.6:
    // 10 minutes for the reply to the final dot).
    if (state_ == State::DataEnd && socket().bytesToWrite() == 0)
        return std::max(normal, std::chrono::milliseconds(std::chrono::minutes(10)));
    return normal;
}

void SmtpSession::onConnected()
{
    // Only Connecting moves on, so a connected signal in any other state changes nothing; the 220
    // greeting is then awaited in Greeting.
    if (state_ == State::Connecting)
        state_ = State::Greeting;
}

void SmtpSession::onLine(const QByteArray& line)
{
    // Lines arriving after the session ended are dropped.
    if (isFinished())
        return;
    // Accepts a code from 200 to 599 followed by a space, a hyphen or the end of the line. "250OK"
    // and "150 x" both end the session as a protocol error.
    static const QRegularExpression shape(QStringLiteral("^[2-5][0-9][0-9]([ -]|$)"));
    const QString text = QString::fromUtf8(line);
    if (!shape.match(text).hasMatch()) {
        fail(MailErrorKind::Protocol, QStringLiteral("The mail server sent an unrecognised reply."), withoutSecrets(text));
        return;
    }
    const int code = text.left(3).toInt();
    // pending_.lines is non-empty only while a multi-line reply is being assembled, and every line
    // of it must carry the same code.
    if (!pending_.lines.isEmpty() && pending_.code != code) {
        fail(MailErrorKind::Protocol, QStringLiteral("The mail server sent an inconsistent reply."), withoutSecrets(text));
        return;
    }
    pending_.code = code;
    // mid(4) keeps the text after the code and its separator. A bare "250" adds an empty line,
    // which still counts as one line.
    pending_.lines.append(text.mid(4));
    // The size check keeps at(3) inside a bare three-character code.
    if (text.size() > 3 && text.at(3) == QLatin1Char('-'))
        return; // more lines of this reply follow (RFC 5321 section 4.2.1)
    // pending_ is copied and cleared before dispatch, so the next reply starts empty whatever
    // handle does.
    const Reply reply = pending_;
    pending_ = Reply{};
    handle(reply);
}

void SmtpSession::onTlsStarted()
{
    // A TLS start that STARTTLS did not ask for is ignored.
    if (state_ != State::TlsHandshake || isFinished())
        return;
    sendHello(true); // RFC 3207 section 4.2: forget what was learnt before TLS, greet again
}

void SmtpSession::onFailed(MailErrorKind kind, const QString& text)
{
    // Socket error texts are masked like server replies before they reach the result.
    fail(kind, withoutSecrets(text));
}

void SmtpSession::onDisconnected()
{
    // A close after QUIT counts as success, whether or not the QUIT reply was read. In any other
    // state it is a network failure, which abort ignores once the session has already ended.
    if (state_ == State::Quit) {
        finish(MailResult{});
        return;
    }
    fail(MailErrorKind::Network, QStringLiteral("The mail server closed the connection."));
}

void SmtpSession::handle(const Reply& reply)
{
    // States that expect no reply turn any reply into a protocol failure.
    switch (state_) {
    case State::Greeting:
    case State::Ehlo:
    case State::Helo:
    case State::StartTls:
        handleGreetingAndHello(reply);
        break;
    case State::AuthLogin:
    case State::AuthLoginUser:
    case State::AuthLoginPassword:
    case State::AuthPlain:
        handleAuthentication(reply);
        break;
    case State::AuthOAuth:
    case State::AuthOAuthResponse:
    case State::AuthOAuthError:
        handleOAuth(reply);
        break;
    case State::MailFrom:
    case State::RcptTo:
    case State::Data:
    case State::DataEnd:
        handleTransaction(reply);
        break;
    // Any reply to QUIT, even a refusal, closes the socket and ends the session successfully.
    case State::Quit:
        socket().close();
        finish(MailResult{});
        break;
    case State::Idle:
    case State::Connecting:
    case State::TlsHandshake:
    case State::Done:
        refuse(MailErrorKind::Protocol, QStringLiteral("The mail server sent a reply out of turn."), reply);
        break;
    }
}

void SmtpSession::handleGreetingAndHello(const Reply& reply)
{
    switch (state_) {
    case State::Greeting: // RFC 5321 section 4.3.1: expect 220
        if (reply.code != 220)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the connection."), reply);
        return sendHello(true);
    case State::Ehlo: // RFC 5321 section 4.1.1.1: 250 with extensions; otherwise fall back to HELO
        if (reply.code != 250)
            return sendHello(false);
        readExtensions(reply);
        return afterHello();
    case State::Helo:
        if (reply.code != 250)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the greeting."), reply);
        // HELO brings no capability list, so afterHello fails when STARTTLS is required, and
        // password sign-in finds no mechanism.
        extensions_.clear();
        authMechanisms_.clear();
        return afterHello();
    case State::StartTls: // RFC 3207 section 4: 220 "ready to start TLS"
        if (reply.code != 220)
            return refuse(MailErrorKind::Tls, QStringLiteral("The mail server refused to start TLS; nothing was sent."), reply);
        // TlsHandshake waits for tlsStarted; a reply arriving meanwhile is out of turn.
        state_ = State::TlsHandshake;
        socket().startTls();
        return;
    default:
        return;
    }
}

void SmtpSession::handleAuthentication(const Reply& reply)
{
    // RFC 4954 section 4: 334 asks for the next piece, 235 accepts, anything else refuses.
    const bool challenge = reply.code == 334;
    // LOGIN sends the user name and the password as separate base64 lines, each after a 334; the
    // state records which one the server is asking for.
    if (state_ == State::AuthLogin && challenge)
        return send(State::AuthLoginUser, settings_.user.toUtf8().toBase64());
    if (state_ == State::AuthLoginUser && challenge)
        return send(State::AuthLoginPassword, settings_.password.toUtf8().toBase64());
    // LOGIN after the password and PLAIN both accept with 235, and then the first message is sent.
    if ((state_ == State::AuthLoginPassword || state_ == State::AuthPlain) && reply.code == 235)
        return nextMessage();
    refuse(MailErrorKind::Authentication, QStringLiteral("The mail server refused the login."), reply);
}

void SmtpSession::handleOAuth(const Reply& reply)
{
    if (state_ == State::AuthOAuth && reply.code == 334) // the response that did not fit the command
        return send(State::AuthOAuthResponse, initialResponse_);
    if (state_ == State::AuthOAuthResponse && reply.code == 235)
        return nextMessage();
    if (state_ == State::AuthOAuthResponse && reply.code == 334) // an error as a challenge (RFC 7628 3.2.2)
        return send(State::AuthOAuthError, OAuthErrorChallengeAnswer(mechanism_));
    // Anything else, including a refusal of the error answer in AuthOAuthError, ends the session
    // as an authentication failure.
    refuse(MailErrorKind::Authentication, OAuthRefusedText(), reply);
}

void SmtpSession::handleTransaction(const Reply& reply)
{
    // 251 is accepted only after RCPT TO; every other step needs 250.
    const bool ok = reply.code == 250 || (state_ == State::RcptTo && reply.code == 251);
    switch (state_) {
    case State::MailFrom:
        if (!ok)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the sender %1.").arg(current_.sender), reply);
        // The recipient index restarts for each message, since nextMessage replaced current_.
        nextRecipient_ = 0;
        return sendNextRecipient();
    case State::RcptTo:
        if (!ok)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the recipient %1.").arg(current_.recipients.value(nextRecipient_ - 1)), reply);
        return sendNextRecipient();
    case State::Data: // RFC 5321 section 4.1.1.4: 354, then the message and "."
        if (reply.code != 354)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the message."), reply);
        state_ = State::DataEnd;
        // The whole message is written in one call. Its final reply is read in DataEnd, where
        // replyWait lengthens the wait once the bytes are out.
        socket().write(DotStuffed(current_.wire));
        // The server now reads, checks and stores the message: build the next one meanwhile.
        outbox_.prepareNext();
        return;
    case State::DataEnd:
        if (!ok)
            return refuse(MailErrorKind::Protocol, QStringLiteral("The mail server refused the message."), reply);
        // The outbox hears of success only after the server has accepted the final dot.
        outbox_.messageSent();
        return nextMessage();
    default:
        return;
    }
}

void SmtpSession::send(State next, const QByteArray& command)
{
    // The state is set before writing, so the next reply is judged against this command. CR LF is
    // added here, and callers pass commands without it.
    state_ = next;
    socket().write(command + kCrLf);
}

QByteArray SmtpSession::helloName() const
{
    // Accepts a name of letters, digits, dots and hyphens that starts and ends with a letter or
    // digit, or a bracketed literal of digits, dots, colons and hex letters. Anything else, such
    // as "my host" or an empty name, becomes "localhost".
    static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$|^\\[[0-9.:A-Fa-f]+\\]$"));
    const QString name = settings_.localHostName.trimmed();
    return usable.match(name).hasMatch() ? name.toLatin1() : QByteArray("localhost");
}

void SmtpSession::sendHello(bool extended)
{
    // afterHello offers STARTTLS only after EHLO, hence usedEhlo_. Clearing the sets keeps
    // capabilities learnt before TLS, or from a refused EHLO, from carrying over.
    usedEhlo_ = extended;
    extensions_.clear();
    authMechanisms_.clear();
    if (extended)
        send(State::Ehlo, "EHLO " + helloName()); // RFC 5321 section 4.1.1.1
    else
        send(State::Helo, "HELO " + helloName());
}

void SmtpSession::readExtensions(const Reply& reply)
{
    for (qsizetype i = 1; i < reply.lines.size(); ++i) {
        const QStringList words = reply.lines.at(i).toUpper().split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        extensions_.insert(words.first());
        if (words.first() == QLatin1String("AUTH")) {
            for (qsizetype w = 1; w < words.size(); ++w)
                authMechanisms_.insert(words.at(w));
        }
    }
}

void SmtpSession::afterHello()
{
    // Only StartTls security demands the upgrade here. After the handshake the socket is
    // encrypted, so the second EHLO leads straight to authentication.
    const bool mustSecure = settings_.connection.security == TransportSecurity::StartTls;
    if (mustSecure && !socket().isEncrypted()) {
        if (!usedEhlo_ || !extensions_.contains(QStringLiteral("STARTTLS"))) {
            fail(MailErrorKind::Tls, QStringLiteral("The mail server does not offer STARTTLS; nothing was sent."));
            return;
        }
        send(State::StartTls, "STARTTLS"); // RFC 3207 section 4
        return;
    }
    authenticate();
}

void SmtpSession::authenticate()
{
    // A token takes precedence over a password; with neither user nor token, messages go out
    // without signing in.
    if (settings_.oauth.isSet())
        return authenticateOAuth();
    if (settings_.user.isEmpty())
        return nextMessage();
    // Any security setting other than None requires an encrypted socket before the password
    // leaves.
    if (settings_.connection.security != TransportSecurity::None && !socket().isEncrypted()) {
        fail(MailErrorKind::Tls, QStringLiteral("The connection is not encrypted; the password was not sent."));
        return;
    }
    // LOGIN is preferred when the server offers both mechanisms.
    if (authMechanisms_.contains(QStringLiteral("LOGIN")))
        return send(State::AuthLogin, "AUTH LOGIN"); // RFC 4954 section 4, LOGIN mechanism
    if (authMechanisms_.contains(QStringLiteral("PLAIN"))) {
        // The blob is a NUL, the user, another NUL and the password, base64-encoded onto the
        // command line.
        const QByteArray blob = '\0' + settings_.user.toUtf8() + '\0' + settings_.password.toUtf8();
        return send(State::AuthPlain, "AUTH PLAIN " + blob.toBase64()); // RFC 4954 section 4, RFC 4616
    }
    nextMessage(); // no mechanism we know: send without authentication
}

void SmtpSession::authenticateOAuth()
{
    if (settings_.connection.security != TransportSecurity::None && !socket().isEncrypted())
        return fail(MailErrorKind::Tls, QStringLiteral("The connection is not encrypted; the sign-in was not sent."));
    mechanism_ = ChooseOAuthMechanism(authMechanisms_);
    if (mechanism_ == OAuthMechanism::None)
        return fail(MailErrorKind::Authentication,
                    QStringLiteral("The mail server does not offer a sign-in with OAuth2 (XOAUTH2 or OAUTHBEARER); nothing was sent."));
    // initialResponse_ is kept both for sending and for masking in withoutSecrets.
    initialResponse_ = OAuthInitialResponse(mechanism_, settings_.oauth, settings_.connection.host, settings_.connection.port);
    const QByteArray command = "AUTH " + OAuthMechanismName(mechanism_);
    // RFC 4954 section 4: the initial response rides on the command when the line stays within
    // the 512 octets every server takes; otherwise it follows the server's empty challenge.
    if (command.size() + 1 + initialResponse_.size() + 2 <= 512)
        return send(State::AuthOAuthResponse, command + ' ' + initialResponse_);
    // Too long for one line: the bare command goes out and handleOAuth answers the 334 with the
    // response. With a 12-byte command, a response of up to 497 bytes fits, since 12 + 1 + 497 + 2
    // = 512.
    send(State::AuthOAuth, command);
}

void SmtpSession::nextMessage()
{
    // An outbox that is empty, even from the start, ends the conversation with QUIT.
    if (!outbox_.hasNext())
        return send(State::Quit, "QUIT"); // RFC 5321 section 4.1.1.10
    // current_ starts empty for each message before takeNext fills it.
    current_ = ComposedMail{};
    const MailResult built = outbox_.takeNext(current_);
    // A message that cannot be built ends the whole session with the outbox's own result.
    if (!built.ok()) {
        fail(built.kind, built.text, built.serverReply);
        return;
    }
    // No recipients, or any address that IsHeaderSafe rejects, ends the session before MAIL FROM.
    bool safe = IsHeaderSafe(current_.sender) && !current_.recipients.isEmpty();
    for (const QString& r : std::as_const(current_.recipients))
        safe = safe && IsHeaderSafe(r);
    if (!safe) {
        fail(MailErrorKind::RefusedInput, QStringLiteral("The message has no valid sender or recipient."));
        return;
    }
    // Every refused or broken transaction ends the conversation, so a new one always follows the
    // greeting or an accepted message and needs no RSET first (RFC 5321 section 4.1.1.5).
    send(State::MailFrom, "MAIL FROM:<" + current_.sender.toUtf8() + '>'); // 4.1.1.2
}

void SmtpSession::sendNextRecipient()
{
    // Once every recipient has been accepted, DATA follows.
    if (nextRecipient_ >= current_.recipients.size())
        return send(State::Data, "DATA");
    // The index advances before sending, which is why a refusal looks back one place.
    const QString recipient = current_.recipients.at(nextRecipient_++);
    send(State::RcptTo, "RCPT TO:<" + recipient.toUtf8() + '>'); // RFC 5321 section 4.1.1.3
}

void SmtpSession::refuse(MailErrorKind kind, const QString& text, const Reply& reply)
{
    // The masked server text is appended to the user message and also kept separately as the
    // server reply.
    const QString serverText = withoutSecrets(reply.text());
    fail(kind, text + QLatin1Char(' ') + serverText, serverText);
}

QString SmtpSession::withoutSecrets(QString text) const
{
    // OAuth secrets are masked first, then the password in three forms: the PLAIN blob in base64,
    // the base64 line LOGIN sends, and the plain password.
    text = WithoutOAuthSecrets(std::move(text), settings_.oauth, initialResponse_);
    const QString& password = settings_.password;
    // Without a password only the OAuth masking applies.
    if (password.isEmpty())
        return text;
    const QByteArray plainBlob = '\0' + settings_.user.toUtf8() + '\0' + password.toUtf8();
    for (const QString& secret : {QString::fromLatin1(plainBlob.toBase64()), QString::fromLatin1(password.toUtf8().toBase64()), password})
        text.replace(secret, QStringLiteral("****"));
    return text;
}

} // namespace velmora
