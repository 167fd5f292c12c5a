#pragma once
// An in-memory LineSocket that plays the server's side of a script and checks the client's side.
// Rows:
//   "S: text"     the server sends the line "text"
//   "C: text"     the client must write exactly "text\r\n" next
//   "[STARTTLS]"  the client must call startTls(); the socket then reports tlsStarted()
//   "[close]"     the client must call close()
//   "[drop]"      the server drops the connection (disconnected())
//   "wait"        the server says nothing more until the client acts (use last, for time-outs)
// Server rows run asynchronously (from the event loop) after connectToHost() and after each
// client row. Everything the client does is logged in the same notation; anything that does not
// match the script, and anything done after the script has ended, is listed in problems().

#include "mail/transport/LineSocket.h"
#include <QStringList>

namespace velmora::test {

class ScriptedLineSocket : public LineSocket {
    Q_OBJECT
public:
    explicit ScriptedLineSocket(QStringList script, QObject* parent = nullptr);

    void connectToHost(const ConnectionSettings& settings) override;
    void write(const QByteArray& data) override;
    void startTls() override;
    void close() override;
    [[nodiscard]] bool isEncrypted() const override { return encrypted_; }

    // True when every row of the script has been played or met.
    [[nodiscard]] bool scriptDone() const { return next_ >= script_.size(); }
    // Mismatches and surplus client actions, empty when the client followed the script.
    [[nodiscard]] const QStringList& problems() const { return problems_; }
    // Everything the client did, as "[connect]", "C: ...", "[STARTTLS]", "[close]".
    [[nodiscard]] const QStringList& log() const { return log_; }
    // The settings of the last connectToHost().
    [[nodiscard]] const ConnectionSettings& settings() const { return settings_; }

private:
    void clientAction(const QString& row);
    void playServerRows();
    void scheduleServerRows();

    QStringList script_;
    qsizetype next_ = 0;
    QStringList problems_;
    QStringList log_;
    QByteArray pending_; // written bytes not yet matched to a row
    ConnectionSettings settings_;
    bool encrypted_ = false;
    bool open_ = false;
};

} // namespace velmora::test
