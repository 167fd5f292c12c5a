#pragma once
// One POP3 conversation (RFC 1939; STLS from RFC 2595; CAPA and PIPELINING from RFC 2449): log in
// with USER/PASS, or with an OAuth2 token by AUTH (RFC 5034: the SASL mechanisms CAPA announces,
// OAUTHBEARER before XOAUTH2, the response sent after the server's "+"), ask for the capabilities, read the mailbox size, then for each message LIST i
// and RETR i (or TOP i 0 when only the headers are wanted). When the server announces PIPELINING
// these commands go out ahead in a bounded window, in the same order, and the replies are read in
// order; otherwise one command waits for the reply to the one before. Only once every message has
// been fetched, and the before-delete handler (when set) agreed, are the messages the handler
// asked for (or the late decisions named) marked with DELE i, and QUIT commits them. A second pass may fetch a few chosen
// messages whole (RETR i) after the first, before anything is deleted. After each message the progress callback
// may ask to stop: the session then sends RSET and QUIT so nothing is deleted. Any error drops the
// connection without QUIT, which deletes nothing either. Reply lines are bounded (kMaxReplyLine)
// and so is every message (its LIST size with a margin, never above kMaxMessageSize).

#include "mail/auth/SaslOAuth.h"
#include "mail/transport/MailSession.h"
#include <deque>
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
    // Called once after the last message was fetched, before the before-delete handler: the
    // numbers of the messages to fetch once more, whole (RETR), for a closer look.
    using WholeMessageChooser = std::function<std::vector<int>()>;
    // Called once after the last message was fetched, before the whole-message pass and the
    // before-delete handler, for a message handler that hands messages on and decides later: the
    // numbers of further messages to delete, in fetch order (numbers outside the mailbox and
    // repeats are ignored). False (with a text in error) ends the session as a refused store does:
    // RSET and QUIT, nothing deleted, a result of kind Store.
    using LateDecisions = std::function<bool(std::vector<int>& toDelete, QString& error)>;

    static constexpr qsizetype kMaxReplyLine = 64 * 1024;            // outside message content
    static constexpr qint64 kMaxMessageSize = 100LL * 1024 * 1024;   // whatever LIST says
    static constexpr int kPipelineWindow = 64;                       // commands in flight at most

    Pop3Session(LineSocket& socket, ConnectionSettings settings, QString login, QString password,
                QObject* parent = nullptr);

    // Sign in with this token (AUTH) instead of USER/PASS; the password is then not used.
    void setOAuthCredential(OAuthSaslCredential credential) { oauth_ = std::move(credential); }
    void setMessageHandler(MessageHandler handler) { onMessage_ = std::move(handler); }
    void setProgressHandler(ProgressHandler handler) { onProgress_ = std::move(handler); }
    void setBeforeDeleteHandler(BeforeDeleteHandler handler) { beforeDelete_ = std::move(handler); }
    void setLateDecisions(LateDecisions decide) { lateDecisions_ = std::move(decide); }
    // Fetch only the headers (TOP i 0, RETR i when the server refuses TOP).
    void setHeadersOnly(bool headersOnly) { headersOnly_ = headersOnly; }
    // A second pass after the first: the messages `choose` names are fetched whole and handed to
    // `onWhole`, whose true has them deleted as well. Numbers outside the mailbox are ignored.
    void setWholeMessagePass(WholeMessageChooser choose, MessageHandler onWhole)
    {
        chooseWhole_ = std::move(choose);
        onWhole_ = std::move(onWhole);
    }

    void start() override;
    [[nodiscard]] QString serverDescription() const override;

    // Number of messages STAT reported (-1 before).
    [[nodiscard]] int messageCount() const { return count_; }
    // True when the server announced PIPELINING and the commands went out ahead.
    [[nodiscard]] bool pipelined() const { return pipelining_; }

private:
    enum class State { Connecting, Greeting, Stls, TlsHandshake, User, Pass, SaslCapa, SaslCapaData, Auth,
                       AuthResponse, AuthError, Capa, CapaData, Stat, ListAll, ListAllData, Transaction, Done };
    enum class Command { ListOne, Retr, Top, Dele, Rset, Quit };
    struct Pending {
        Command command;
        int index;
    };

    void handle(const QByteArray& reply);
    void handleLogin(const QByteArray& reply);
    void handleGreeting(const QByteArray& reply);
    void handleCapa(const QByteArray& reply);
    void handleSaslCapa(const QByteArray& reply);
    void handleAuth(const QByteArray& reply);
    void handleStat(const QByteArray& reply);
    void handleListAllData(const QByteArray& reply);
    void handleTransaction(const QByteArray& reply);
    void handleListOne(const QByteArray& reply, int index);
    void handleFetchStart(const QByteArray& reply, const Pending& head);
    void handleFetchData(const QByteArray& line);
    void handleQuit(const QByteArray& reply);
    void onConnected();
    void onTlsStarted();
    void onDisconnected();
    void onSocketFailed(MailErrorKind kind, const QString& text);

    void send(State next, const QByteArray& command);
    void queue(Command command, int index);
    void sendUser();
    void fillWindow();
    void messageDone();
    void cancel();
    void fetchComplete();
    [[nodiscard]] bool takeLateDecisions();
    void fillWholeWindow();
    void wholeMessageDone(int index);
    void storeThenDelete();
    void refuseStore(const QString& error);
    void sendDeletions();
    void refuse(MailErrorKind kind, const QString& text, const QByteArray& reply);
    [[nodiscard]] QString redacted(const QByteArray& reply) const;
    [[nodiscard]] int window() const { return pipelining_ ? kPipelineWindow : 1; }

    ConnectionSettings settings_;
    QString login_;
    QString password_;
    OAuthSaslCredential oauth_;
    OAuthMechanism mechanism_ = OAuthMechanism::None;
    QSet<QString> saslMechanisms_; // announced by CAPA before the sign-in
    QByteArray initialResponse_;   // what AUTH sent, kept out of every text shown
    MessageHandler onMessage_;
    ProgressHandler onProgress_;
    BeforeDeleteHandler beforeDelete_;
    LateDecisions lateDecisions_;
    WholeMessageChooser chooseWhole_;
    MessageHandler onWhole_;
    bool inWholePass_ = false;  // fetching the chosen messages whole
    std::vector<int> whole_;    // their numbers, in the order fetched
    size_t wholeSent_ = 0;
    size_t wholeDone_ = 0;
    bool headersOnly_ = false;
    bool useRetr_ = false; // the server refused TOP
    State state_ = State::Connecting;
    bool pipelining_ = false;
    bool serverHasTop_ = true; // until CAPA says otherwise
    int count_ = -1;
    qint64 mailboxSize_ = 0;
    std::vector<qint64> sizes_; // LIST size of each message, index 1..count_
    std::deque<Pending> inFlight_; // commands sent and not yet answered, oldest first
    int nextCommand_ = 0;          // the 2 * (i - 1) + k-th command of the fetch: LIST i (k 0), RETR i (k 1)
    int fetched_ = 0;              // messages fully received
    bool inData_ = false;          // reading the lines of the oldest fetch
    qint64 messageLimit_ = 0;
    qint64 doneBytes_ = 0;
    QByteArray message_;
    std::vector<int> toDelete_; // message numbers to delete, in fetch order
    size_t deletionsSent_ = 0;
    size_t deletionsDone_ = 0;
    bool cancelled_ = false;
    QString storeError_; // set when the before-delete handler refused
};

} // namespace velmora
