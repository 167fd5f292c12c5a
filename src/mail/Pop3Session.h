#pragma once
// One POP3 conversation (RFC 1939; STLS from RFC 2595): log in with USER/PASS, read the mailbox
// size, then for each message LIST i, RETR i and, when the handler asks for it, DELE i. After
// each message the progress callback may ask to stop: the session then sends RSET and QUIT so no
// deletion is committed. Any error drops the connection without QUIT.

#include "mail/MailSession.h"
#include <functional>

namespace velmora {

class Pop3Session : public MailSession {
    Q_OBJECT
public:
    // Gets message number index (from 1) as received, dot-unstuffed, lines ending in CR LF.
    // Returns true to mark the message for deletion.
    using MessageHandler = std::function<bool(int index, const QByteArray& raw)>;
    // Called after each message with the bytes fetched so far and the mailbox size (LIST).
    // Returns true to stop the session (cancel).
    using ProgressHandler = std::function<bool(qint64 doneBytes, qint64 totalBytes)>;

    Pop3Session(LineSocket& socket, ConnectionSettings settings, QString login, QString password,
                QObject* parent = nullptr);

    void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }
    void setProgressHandler(ProgressHandler handler) { onProgress_ = std::move(handler); }

    void start() override;

    // Number of messages STAT reported (-1 before).
    [[nodiscard]] int messageCount() const { return count_; }

private:
    enum class State { Connecting, Greeting, Stls, TlsHandshake, User, Pass, Stat, ListAll, ListAllData,
                       ListOne, Retr, RetrData, Dele, Rset, Quit, Done };

    void handle(const QByteArray& reply);
    void handleGreeting(const QByteArray& reply);
    void handleStat(const QByteArray& reply);
    void handleListAllData(const QByteArray& reply);
    void handleListOne(const QByteArray& reply);
    void handleRetrData(const QByteArray& line);
    void handleQuit(const QByteArray& reply);
    void onConnected();
    void onTlsStarted();
    void onDisconnected();
    void onSocketFailed(MailErrorKind kind, const QString& text);

    void send(State next, const QByteArray& command);
    void sendUser();
    void nextMessage();
    void messageDone();
    void refuse(MailErrorKind kind, const QString& text, const QByteArray& reply);
    [[nodiscard]] QString redacted(const QByteArray& reply) const;

    ConnectionSettings settings_;
    QString login_;
    QString password_;
    MessageHandler onMessage_;
    ProgressHandler onProgress_;
    State state_ = State::Connecting;
    int count_ = -1;
    int current_ = 0;
    qint64 mailboxSize_ = 0;
    qint64 currentSize_ = 0;
    qint64 doneBytes_ = 0;
    QByteArray message_;
    bool cancelled_ = false;
};

} // namespace velmora
