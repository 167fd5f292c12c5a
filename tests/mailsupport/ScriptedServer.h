#pragma once
// A real TCP server on 127.0.0.1 (port chosen by the system) that plays one script for the first
// client that connects, for faults a real mail server will not produce: a connection broken in the
// middle of a reply, a server that stops answering. Rows as in ScriptedLineSocket:
//   "S: text"  send "text\r\n";   "C: text"  the next line from the client must be "text";
//   "[drop]"   close the connection;   "wait"  send nothing more, keep the connection open;
//   "ignore"   like "wait", and whatever the client sends from then on is not checked.
//   "[flood N]"   send N bytes of "x" with no line end;   "[lines N]"  send N bytes as 1000-byte lines;
//   "[pause N]"   wait N milliseconds before the next row;
//   "[data]"      a client row: every line up to and including "." (an SMTP message), unchecked;
//   "[slowread]"  from now on read at most 128 KB from the client every 20 ms (a slow peer).
// The server stops (and its connection closes) when the object is destroyed.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmora::test {

class ScriptedServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedServer(QStringList script, QObject* parent = nullptr);
    ~ScriptedServer() override;

    // True when listening; port() is then the port to connect to.
    [[nodiscard]] bool isListening() const { return server_.isListening(); }
    [[nodiscard]] quint16 port() const { return server_.serverPort(); }
    [[nodiscard]] bool scriptDone() const { return next_ >= script_.size(); }
    [[nodiscard]] const QStringList& problems() const { return problems_; }
    // Lines the client sent, in order.
    [[nodiscard]] const QStringList& received() const { return received_; }

signals:
    void clientGone(); // the client closed its side

private:
    void onNewConnection();
    void onReadyRead();
    void play();
    void processLines();
    void readSlowly();
    [[nodiscard]] bool playSpecial(const QString& row);

    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    QStringList script_;
    qsizetype next_ = 0;
    QStringList problems_;
    QStringList received_;
    QByteArray buffer_;
    bool inData_ = false;
    bool paused_ = false;
    bool slowRead_ = false;
};

} // namespace velmora::test
