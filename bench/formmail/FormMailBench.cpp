// 1,000 form posts by 20 parallel clients through a real web server (lighttpd running
// velmora-formmail as CGI) to a real SMTP server on loopback (aiosmtpd). Prints posts per second
// and checks that every form was mailed exactly once and none waits in the spool.
#include "mailsupport/LighttpdServer.h"
#include "mailsupport/SmtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Every check at the end compares against this count: accepted posts, mails received and distinct
// form numbers must each equal it.
constexpr int kPosts = 1000;
// The number of client threads, all drawing post numbers from one shared counter.
constexpr int kClients = 20;

// One HTTP/1.0 POST; the status code, or 0 when the exchange failed.
int Post(quint16 port, const QByteArray& body)
{
    // Each call opens its own socket on the calling thread and uses only blocking waits, so no
    // event loop is needed in the client threads.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000))
        return 0;
    socket.write("POST /cgi-bin/velmora-formmail HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    // The loop keeps reading until the server has closed the connection and nothing is left
    // buffered, or until 60 s pass with no new data; the bytesAvailable test drains what arrived
    // just before a timeout.
    while (socket.waitForReadyRead(60000) || socket.bytesAvailable() > 0) {
        reply += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
    }
    reply += socket.readAll();
    // In a status line like "HTTP/1.0 200 OK" the code sits at bytes 9 to 11, so mid(9, 3) gives
    // "200" and 200; any other reply gives 0.
    return reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing lighttpd is reported as skipped with exit status 0, so it does not count as a
    // failure.
    if (!velmora::test::LighttpdServer::unavailableReason().isEmpty()) {
        std::fprintf(stderr, "skipped: %s\n", qPrintable(velmora::test::LighttpdServer::unavailableReason()));
        return 0;
    }
    velmora::test::SmtpServer smtp(QStringLiteral("forms"), QStringLiteral("s3cret"));
    if (!smtp.start()) {
        std::fprintf(stderr, "the SMTP server did not start: %s\n", qPrintable(smtp.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("formmail.conf"));
    const QString spool = dir.filePath(QStringLiteral("spool"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The per-address limit is set high because all posts come from one visitor address; the spool
    // folder is counted after the run.
    file.write(QStringLiteral("[form BenchForm1]\nrecipient = owner@example.org\nsender = forms@example.org\n"
                              "[smtp]\nhost = 127.0.0.1\nport = %1\nsecurity = none\n"
                              "[limits]\nper_address_per_hour = 1000000\nspool = %2\n")
                   .arg(smtp.plainAuthPort()).arg(spool).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The CGI program's path comes from a compile-time macro; the configuration file reaches it
    // through an environment variable.
    velmora::test::LighttpdServer web(QStringLiteral(VELMORA_FORMMAIL_PROGRAM), {{QStringLiteral("VELMORA_FORMMAIL_CONFIG"), config}});
    if (!web.start()) {
        std::fprintf(stderr, "lighttpd did not start: %s\n", qPrintable(web.error()));
        return 1;
    }

    // next++ is atomic, so each number from 0 to kPosts-1 goes to exactly one client; a thread
    // stops once it draws a number at or past kPosts.
    std::atomic<int> next{0};
    std::atomic<int> accepted{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            for (int n = next++; n < kPosts; n = next++) {
                const QByteArray body = "tbID=BenchForm1&email=visitor%40example.net&name=Visitor+" + QByteArray::number(n)
                    + "&n=" + QByteArray::number(n) + "&comment=Bench+%C3%A9t%C3%A9";
                if (Post(web.port(), body) == 200)
                    ++accepted;
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    // The time covers only the posting, not the checks below.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    QSet<QString> numbers;
    int mails = 0;
    for (const auto& m : smtp.messages()) {
        ++mails;
        const QByteArray raw = m.raw;
        // The form's n value is read between "<!n>" and "</!n>": for "<!n>42</!n>" found at a,
        // mid(a+4, 2) gives "42". The set keeps distinct numbers, so a form mailed twice raises
        // mails but not numbers.
        const qsizetype at = raw.indexOf("<!n>");
        numbers.insert(QString::fromLatin1(raw.mid(at + 4, raw.indexOf("</!n>", at) - at - 4)));
    }
    // Each *.mail file left in the spool is a form that was accepted but not sent.
    const int waiting = QDir(spool).entryList({QStringLiteral("*.mail")}, QDir::Files).size();
    std::printf("formmail: %d posts by %d clients through lighttpd in %.2f s: %.1f posts/s\n", kPosts, kClients, seconds,
                kPosts / seconds);
    std::printf("formmail: %d accepted, %d mails, %lld distinct forms, %d waiting in the spool\n", accepted.load(), mails,
                static_cast<long long>(numbers.size()), waiting);
    const bool whole = accepted == kPosts && mails == kPosts && numbers.size() == kPosts && waiting == 0;
    if (!whole)
        std::fprintf(stderr, "formmail: forms were lost or mailed twice\n%s\n", qPrintable(web.cgiLog().left(2000)));
    return whole ? 0 : 1;
}
