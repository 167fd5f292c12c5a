#pragma once
// One POP3 conversation (RFC 1939; STLS from RFC 2595): log in with USER/PASS, read the mailbox
// size, then for each message LIST i and RETR i. Only once every message has been fetched, and
// the before-delete handler (when set) agreed, are the messages the handler asked for marked with
// DELE i, and QUIT commits them. After each message the progress callback may ask to stop: the
// session then sends RSET and QUIT so nothing is deleted. Any error drops the connection without
// QUIT, which deletes nothing either.

#include "mail/MailSession.h"
#include <functional>
#include <vector>

namespace velmora {

class Pop3Session : public MailSession {
    Q_OBJECT
public:
    // Gets message number index (from 1) as received, dot-unstuffed, lines ending in CR LF.
    // Returns true to have the message deleted once the whole mailbox has been fetched.
    using MessageHandler = std::function<bool(int index, const QByteArray& raw)>;
    // Called after each message with the bytes fetched so far and the mailbox size (LIST).
    // Returns true to stop the session (cancel).
    using ProgressHandler = std::function<bool(qint64 doneBytes, qint64 totalBytes)>;
    // Called once after the last message was fetched and before any DELE. False (with a text in
    // error) ends the session with RSET and QUIT and a result of kind Store: nothing is deleted.
    using BeforeDeleteHandler = std::function<bool(QString& error)>;

    Pop3Session(LineSocket& socket, ConnectionSettings settings, QString login, QString password,
                QObject* parent = nullptr);

    void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }
    void setProgressHandler(ProgressHandler handler) { onProgress_ = std::move(handler); }
    void setBeforeDeleteHandler(BeforeDeleteHandler handler) { beforeDelete_ = std::move(handler); }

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
    void fetchComplete();
    void nextDeletion();
    void refuse(MailErrorKind kind, const QString& text, const QByteArray& reply);
    [[nodiscard]] QString redacted(const QByteArray& reply) const;

    ConnectionSettings settings_;
    QString login_;
    QString password_;
    MessageHandler onMessage_;
    ProgressHandler onProgress_;
    BeforeDeleteHandler beforeDelete_;
    State state_ = State::Connecting;
    int count_ = -1;
    int current_ = 0;
    qint64 mailboxSize_ = 0;
    qint64 currentSize_ = 0;
    qint64 doneBytes_ = 0;
    QByteArray message_;
    std::vector<int> toDelete_; // message numbers to delete, in fetch order
    size_t deleted_ = 0;        // how many of toDelete_ have been marked
    bool cancelled_ = false;
    QString storeError_; // set when the before-delete handler refused
};

} // namespace velmora
