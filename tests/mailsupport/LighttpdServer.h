#pragma once
// A real web server for the tests and benchmarks: lighttpd on a free loopback port, serving a
// folder of pages and running one CGI program at /cgi-bin/velmora-formmail with the environment
// given. The CGI program's standard error goes to a log file of its own. Stops with this object.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class LighttpdServer {
public:
    LighttpdServer(QString cgiProgram, QMap<QString, QString> environment);
    ~LighttpdServer();
    LighttpdServer(const LighttpdServer&) = delete;
    LighttpdServer& operator=(const LighttpdServer&) = delete;

    // Why it cannot run here (no lighttpd), or empty.
    [[nodiscard]] static QString unavailableReason();
    [[nodiscard]] bool start();
    [[nodiscard]] const QString& error() const { return error_; }
    [[nodiscard]] quint16 port() const { return port_; }
    // http://127.0.0.1:<port>
    [[nodiscard]] QString baseUrl() const;
    // The folder served at "/".
    [[nodiscard]] QString documentRoot() const { return dir_.filePath(QStringLiteral("www")); }
    // What the CGI program wrote to its standard error so far.
    [[nodiscard]] QString cgiLog() const;

private:
    QString cgiProgram_;
    QMap<QString, QString> environment_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};

} // namespace velmora::test
