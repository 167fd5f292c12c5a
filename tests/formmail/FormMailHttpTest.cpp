// The handler run by a real web server (lighttpd on loopback), sending to a real SMTP server
// (aiosmtpd): the status of each hostile or ordinary request over HTTP, what reached the mail
// server, and that nothing a visitor sent became a header.
#include "FormMailFixture.h"
#include "HttpClient.h"
#include "foundation/QtPrinters.h"
#include "mailsupport/LighttpdServer.h"
#include "mailsupport/SmtpServer.h"

#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

namespace velmora::formmail::test {
namespace {

using velmora::test::LighttpdServer;
using velmora::test::ReceivedSmtpMessage;
using velmora::test::SmtpServer;

// Joins the name=value pairs with '&' and percent-encodes both sides, so an '&', '=' or CR LF
// inside a value cannot split a field. An empty list gives an empty body.
QByteArray Encode(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields)
        out += (out.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return out;
}

// Builds the three fields of the configured form, with tbID equal to kFormId from SampleConfig,
// and appends the extras after them. For example, Form({{"n","3"}}) gives
// tbID=Vm7kQx2p&email=ann%40example.net&name=Ann&n=3.
QByteArray Form(const QList<std::pair<QString, QString>>& extra = {})
{
    QList<std::pair<QString, QString>> fields{{QStringLiteral("tbID"), kFormId},
                                              {QStringLiteral("email"), QStringLiteral("ann@example.net")},
                                              {QStringLiteral("name"), QStringLiteral("Ann")}};
    return Encode(fields + extra);
}

// Listens on a free loopback port only to learn its number. The probe closes when the function
// returns, so nothing listens there afterwards. If listening fails, port 1 is returned.
quint16 ClosedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 1;
}

// Each test gets a fresh SMTP server, configuration and lighttpd. The handler finds the
// configuration through the VELMORA_FORMMAIL_CONFIG environment variable.
class FormMailOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LighttpdServer::unavailableReason().isEmpty())
            GTEST_SKIP() << LighttpdServer::unavailableReason().toStdString();
        // The SMTP server starts before configure, because the configuration needs its port.
        ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
        // An hourly limit of 1000 keeps the rate limit out of the way of the other tests.
        configure(smtp.plainAuthPort(), 1000, QStringLiteral("spool"));
        web = std::make_unique<LighttpdServer>(QStringLiteral(VELMORA_FORMMAIL_PROGRAM),
                                               QMap<QString, QString>{{QStringLiteral("VELMORA_FORMMAIL_CONFIG"), configPath()}});
        ASSERT_TRUE(web->start()) << web->error().toStdString();
    }

    QString configPath() const { return dir.filePath(QStringLiteral("formmail.conf")); }
    QString spool() const { return dir.filePath(spoolName); }
    // Rewrites SampleConfig by text replacement. The searched strings must match SampleConfig
    // exactly, or replace leaves the value unchanged without any error. ASSERT_TRUE here returns
    // only from configure.
    void configure(quint16 smtpPort, int perHour, const QString& spoolFolder)
    {
        // spoolName is set first, because spool() is derived from it.
        spoolName = spoolFolder;
        QByteArray text = SampleConfig(spool());
        text.replace("port = 2525", "port = " + QByteArray::number(smtpPort));
        text.replace("max_request_bytes = 4096", "max_request_bytes = 65536");
        text.replace("per_address_per_hour = 3", "per_address_per_hour = " + QByteArray::number(perHour));
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    HttpAnswer post(const QByteArray& body, const QByteArray& type = "application/x-www-form-urlencoded",
                    const QByteArray& method = "POST")
    {
        return Http(web->baseUrl() + QStringLiteral("/cgi-bin/velmora-formmail"), method, body, type);
    }
    // Runs the handler program directly with --flush, outside the web server, against the same
    // configuration. It returns the exit code, or -1 when the program does not finish within 60
    // seconds.
    int flush() const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_FORMMAIL_CONFIG"), configPath());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMORA_FORMMAIL_PROGRAM), {QStringLiteral("--flush")});
        return p.waitForFinished(60000) ? p.exitCode() : -1;
    }

    QTemporaryDir dir;
    QString spoolName;
    SmtpServer smtp{QStringLiteral("forms"), QStringLiteral("s3cret")};
    std::unique_ptr<LighttpdServer> web;
};

// status is the expected HTTP status, and mails is how many messages the SMTP server must receive
// for that case.
struct HttpCase {
    const char* what;
    QByteArray body;
    QByteArray type;
    QByteArray method;
    int status;
    int mails;
};

TEST_F(FormMailOverHttp, EachAttackGetsItsStatusAndMailsNothingButTheIntended)
{
    const QString crlf = QStringLiteral("x\r\nBcc: victim@example.com\r\nX-Injected: yes");
    QList<std::pair<QString, QString>> everyField{{QStringLiteral("tbID"), kFormId}};
    // Every name a handler might turn into a header gets the CR LF value.
    for (const char* name : {"email", "name", "subject", "redirect", "recipient", "comment", "body"})
        everyField.append({QLatin1String(name), crlf});
    // A foreign return address gives 200 and no redirect. A filled honeypot gives 200 but no mail.
    // 10 MB exceeds max_request_bytes 65536 and gives 413.
    const QList<HttpCase> cases{
        {"a plain form", Form(), "application/x-www-form-urlencoded", "POST", 200, 1},
        {"a recipient override", Form({{QStringLiteral("recipient"), QStringLiteral("victim@example.com")}}), "application/x-www-form-urlencoded", "POST", 200, 1},
        {"CR LF in every field", Encode(everyField), "application/x-www-form-urlencoded", "POST", 200, 1},
        {"10 MB", Form({{QStringLiteral("x"), QString(10 * 1024 * 1024, QLatin1Char('a'))}}), "application/x-www-form-urlencoded", "POST", 413, 0},
        {"an unknown tbID", "tbID=unknown&name=Ann", "application/x-www-form-urlencoded", "POST", 400, 0},
        {"a foreign return address", Form({{QStringLiteral("redirect"), QStringLiteral("https://evil.example/")}}), "application/x-www-form-urlencoded", "POST", 200, 1},
        {"an allowed return address", Form({{QStringLiteral("redirect"), QStringLiteral("https://example.org/")}}), "application/x-www-form-urlencoded", "POST", 303, 1},
        {"the honeypot filled", Form({{QStringLiteral("website"), QStringLiteral("http://spam.example/")}}), "application/x-www-form-urlencoded", "POST", 200, 0},
        {"GET", {}, "application/x-www-form-urlencoded", "GET", 405, 0},
        {"malformed percent-encoding", Form() + "&x=%G1", "application/x-www-form-urlencoded", "POST", 400, 0},
        {"invalid UTF-8", Form() + "&x=%FF%FE", "application/x-www-form-urlencoded", "POST", 400, 0},
        {"a file", "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.exe\"\r\n\r\nMZ\r\n--b--\r\n", "multipart/form-data; boundary=b", "POST", 415, 0},
        {"XML", "<x/>", "text/xml", "POST", 415, 0},
    };
    for (const HttpCase& c : cases) {
        // The recorded mails are cleared for each case, so the count belongs to that case alone.
        smtp.clear();
        const HttpAnswer answer = post(c.body, c.type, c.method);
        EXPECT_EQ(answer.status, c.status) << c.what << "\n" << answer.body.constData();
        const QList<ReceivedSmtpMessage> mails = smtp.messages();
        EXPECT_EQ(mails.size(), c.mails) << c.what;
        for (const ReceivedSmtpMessage& m : mails) {
            // The recipients stay the configured two even when the request names its own
            // recipient.
            EXPECT_EQ(m.rcptTos, (QStringList{"owner@example.org", "second@example.org"})) << c.what;
            EXPECT_EQ(m.mailFrom, QStringLiteral("forms@example.org")) << c.what;
            QStringList names;
            for (const QJsonValue& v : m.summary.value(QStringLiteral("header_names")).toArray())
                names.append(v.toString());
            // Header names are compared in lower case, as the summary gives them.
            for (const char* bad : {"bcc", "cc", "x-injected"})
                EXPECT_FALSE(names.contains(QLatin1String(bad))) << c.what << " " << bad;
            EXPECT_EQ(m.summary.value(QStringLiteral("defects")).toArray().size(), 0) << c.what;
            EXPECT_EQ(m.summary.value(QStringLiteral("from")).toString(), QStringLiteral("forms@example.org"));
        }
        if (c.status == 303)
            EXPECT_EQ(answer.location, "https://example.org/");
        else
            EXPECT_TRUE(answer.location.isEmpty()) << c.what;
    }
    // An empty spool shows that every accepted mail went out directly and none was queued.
    EXPECT_TRUE(Spool(spool()).waiting().isEmpty()) << web->cgiLog().toStdString();
}

TEST_F(FormMailOverHttp, AHundredPostsFromOneAddressGet429AfterTheHourlyNumber)
{
    // The limit is 20 per hour, with a spool folder of its own. The field n makes each body
    // differ, so the first 20 posts get 200 and the other 80 get 429.
    configure(smtp.plainAuthPort(), 20, QStringLiteral("spool-limited"));
    QMap<int, int> statuses;
    for (int i = 0; i < 100; ++i)
        ++statuses[post(Form({{QStringLiteral("n"), QString::number(i)}})).status];
    EXPECT_EQ(statuses, (QMap<int, int>{{200, 20}, {429, 80}}));
    EXPECT_EQ(smtp.messages().size(), 20);
}

TEST_F(FormMailOverHttp, FormsTakenWhileTheMailServerIsDownArriveOnceAfterTheFlush)
{
    // With nothing listening on the port, posts are still answered 200 and each mail waits in the
    // spool.
    configure(ClosedPort(), 1000, QStringLiteral("spool-down"));
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        const HttpAnswer answer = post(Form({{QStringLiteral("n"), QString::number(i)}}), "application/x-www-form-urlencoded");
        EXPECT_EQ(answer.status, 200) << answer.body.constData();
    }
    EXPECT_EQ(Spool(spool()).waiting().size(), count);
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(flush(), 1) << "the server is still down";

    // After the server is back on the same spool, one flush sends all five, and a second flush
    // sends no duplicates.
    configure(smtp.plainAuthPort(), 1000, QStringLiteral("spool-down"));
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(flush(), 0) << "a second flush finds nothing";
    QStringList numbers;
    for (const ReceivedSmtpMessage& m : smtp.messages()) {
        // Takes n from between <!n> and </!n> in the first part's text. The list is sorted because
        // flush order is not checked.
        const QString text = m.summary.value(QStringLiteral("parts")).toArray().first().toObject().value(QStringLiteral("text")).toString();
        numbers.append(text.section(QStringLiteral("<!n>"), 1).section(QStringLiteral("</!n>"), 0, 0));
    }
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(Spool(spool()).waiting().isEmpty());
}

TEST_F(FormMailOverHttp, AnUnreadableConfigurationAnswers500AndTellsTheErrorLog)
{
    // Without its configuration the handler answers 500, sends nothing and writes the
    // configuration path to the web server's CGI log.
    QFile::remove(configPath());
    const HttpAnswer answer = post(Form());
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.body.contains("not set up"));
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_TRUE(web->cgiLog().contains(configPath())) << web->cgiLog().toStdString();
}

} // namespace
} // namespace velmora::formmail::test
