// Sending through a real SMTP server (aiosmtpd on loopback) that records what it receives; the
// received messages are taken apart by Python's email package, independently of our composer.
#include "mail/transport/MailRunGuard.h"
#include "mail/smtp/SmtpRoute.h"
#include "mail/smtp/SmtpRun.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"
#include "mailsupport/ScriptedServer.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "foundation/PasswordVault.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ReceivedSmtpMessage;
using velmora::test::RecordingProgress;
using velmora::test::SmtpServer;
using velmora::test::TestCertificates;

namespace {

const QString kUser = QStringLiteral("form-owner");
const QString kPassword = QStringLiteral("p\u00e4ss-w0rd");

class SmtpRouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the XDG locations and every file written by File() live
        // inside it.
        folder_ = new QTemporaryDir;
        // Points the XDG config and data locations into the temporary folder before any code under
        // test looks them up, so the suite reads and writes only there.
        qputenv("XDG_CONFIG_HOME", folder_->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", folder_->filePath(QStringLiteral("data")).toUtf8());
        // One server per suite, accepting only kUser with kPassword; a failed start is not fatal
        // here but is kept in started_ and reported by each SetUp.
        server_ = new SmtpServer(kUser, kPassword);
        started_ = server_->start();
    }
    static void TearDownTestSuite()
    {
        // The server goes before the folder; both were created with new and are owned through the
        // static pointers.
        delete server_;
        delete folder_;
    }
    void SetUp() override
    {
        // A server that did not start fails each test with its own error text instead of with
        // connection errors further on.
        ASSERT_TRUE(started_) << server_->error().toStdString();
        // Drops what earlier tests delivered, so got.at(0) is always this test's first message.
        server_->clear();
    }

    // Builds a route to the loopback server for a port and a security word; the host carries
    // surrounding spaces, which the settings test shows are trimmed, and the password is stored in
    // its protected form.
    static RSMTPHost Route(quint16 port, const char* security)
    {
        RSMTPHost r;
        r.Host = QStringLiteral(" localhost ");
        r.Port = port;
        r.Login = kUser;
        // SmtpSessionSettingsFor has to turn this back into kPassword, as the settings test
        // checks.
        r.Password = ProtectPassword(kPassword);
        r.MailAgent = QStringLiteral("Velmora 1.0");
        r.Security = QString::fromLatin1(security);
        return r;
    }
    // Adds the test certificate as an extra CA and greets as client.test; the UntrustedCertificate
    // case clears the list so that certificate verification fails.
    static SmtpRouteOptions Trusting()
    {
        SmtpRouteOptions o;
        o.extraCaCertificates = {TestCertificates::instance().certificate()};
        o.localHostName = QStringLiteral("client.test");
        return o;
    }
    // Writes the bytes to a file of that name in the suite folder and returns its full path; the
    // file stays until TearDownTestSuite, so the same name written again replaces it.
    static QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder_->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A plain-text unit from a fixed sender whose display name is non-ASCII; callers change
    // ContentType, HtmlPagePath or AttachmentPath as a case needs.
    static std::unique_ptr<TMailUnit> Unit(const QString& to, const QString& subject, const QString& body)
    {
        auto u = std::make_unique<TMailUnit>();
        u->FromAddress = QStringLiteral("owner@form.test");
        u->FromName = QStringLiteral("J\u00fcrgen M\u00fcller");
        u->RecipientAddress = to;
        u->Subject = subject;
        u->Body = body;
        u->ContentType = QStringLiteral("text/plain");
        return u;
    }

    // The run over the route's connection, each unit composed when its turn comes.
    static std::optional<SmtpRunOutcome> Send(const TMailUnitList& list, const RSMTPHost& route, ProgressSink& progress,
                                              const SmtpRouteOptions& options, const SmtpAcceptedCallback& onAccepted = {})
    {
        // A refusal here, such as a blank host or a port out of range, returns nullopt before
        // RunSmtp is reached, so nothing is shown and nothing is sent.
        const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, options);
        if (!settings)
            return std::nullopt;
        // Composes unit i only when the run asks for it, dated with the current time and carrying
        // the route's MailAgent, which the tests find again as the x_mailer field.
        const SmtpMessageSource source = [&](size_t i, ComposedMail& mail) {
            return MimeWriter::Compose(*list.at(i), route.MailAgent, QDateTime::currentDateTime(), mail);
        };
        // options.timeouts is passed through so a test can shorten the reply timeout, as the
        // silent-server test does.
        return RunSmtp(*settings, list.size(), source, progress, onAccepted, options.timeouts);
    }
    // True when every unit of the list went out.
    static ::testing::AssertionResult SentAll(const TMailUnitList& list, const RSMTPHost& route, ProgressSink& progress,
                                              const SmtpRouteOptions& options)
    {
        // Each failing check says why: the run never started, it ended with an error, or it ended
        // ok but short of the list, cancelled or stopped.
        const auto outcome = Send(list, route, progress, options);
        if (!outcome)
            return ::testing::AssertionFailure() << "the run did not start";
        if (!outcome->result.ok())
            return ::testing::AssertionFailure() << outcome->result.text.toStdString();
        if (outcome->accepted != list.size() || outcome->cancelled || outcome->stopped)
            return ::testing::AssertionFailure() << outcome->accepted << " of " << list.size() << " accepted";
        return ::testing::AssertionSuccess();
    }

    // Static, so the suite hooks and the tests share them; each suite deriving from this fixture
    // runs the hooks again and gets its own folder and server.
    static inline QTemporaryDir* folder_ = nullptr;
    static inline SmtpServer* server_ = nullptr;
    static inline bool started_ = false;
};

// Part i of the summary's "parts" array; an index past the end gives an empty object, so Field on
// it reads as an empty string.
QJsonObject Part(const ReceivedSmtpMessage& m, int i)
{
    return m.summary.value(QStringLiteral("parts")).toArray().at(i).toObject();
}

// A missing key or a value that is not a string comes back as an empty string.
QString Field(const QJsonObject& o, const char* name)
{
    return o.value(QLatin1String(name)).toString();
}

TEST_F(SmtpRouteTest, AttachmentMessageThenSinglePartMessageOverStartTls)
{
    // The explicit length of 20 keeps the leading NUL and everything after it; with a CR LF and a
    // line starting with a dot, it checks that base64 carries the bytes untouched.
    const QByteArray attachment("\x00\x01\xff binary \r\n. data\n", 20);
    TMailUnitList list;
    // One recipient field naming two addresses, the second with a quoted display name holding a
    // comma; the body has a line of only ".", which dot-stuffing must carry through.
    auto first = Unit(QStringLiteral("visitor@site.test, \"Doe, Jane\" <jane@site.test>"),
                      QStringLiteral("Gr\u00fc\u00dfe \u2013 Ihre Anfrage"), QStringLiteral("Sch\u00f6nen Tag!\r\n.\r\nEnde\r\n"));
    // Asked for as multipart/alternative, but with an attachment the summary below expects
    // multipart/mixed with a text part and the attachment.
    first->ContentType = QStringLiteral("multipart/alternative");
    first->AttachmentPath = File(QStringLiteral("Preise 2026.bin"), attachment);
    list.push_back(std::move(first));
    list.push_back(Unit(QStringLiteral("second@site.test"), QStringLiteral("Plain"), QStringLiteral("Just text\r\n")));
    RecordingProgress progress;

    ASSERT_TRUE(SentAll(list, Route(server_->startTlsPort(), "starttls"), progress, Trusting()));

    const auto got = server_->messages();
    ASSERT_EQ(got.size(), 2);
    const ReceivedSmtpMessage& m = got.at(0);
    EXPECT_TRUE(m.tls);
    EXPECT_EQ(m.login, kUser);
    EXPECT_EQ(m.mailFrom, QStringLiteral("owner@form.test"));
    // Two addresses from the one field; the comma inside the quotes does not split "Doe, Jane".
    EXPECT_EQ(m.rcptTos, (QStringList{"visitor@site.test", "jane@site.test"}));
    EXPECT_EQ(Field(m.summary, "subject"), QStringLiteral("Gr\u00fc\u00dfe \u2013 Ihre Anfrage"));
    EXPECT_EQ(m.summary.value(QStringLiteral("from_names")).toArray().at(0).toString(), QStringLiteral("J\u00fcrgen M\u00fcller"));
    EXPECT_EQ(Field(m.summary, "x_mailer"), QStringLiteral("Velmora 1.0"));
    EXPECT_FALSE(Field(m.summary, "date").isEmpty());
    EXPECT_EQ(Field(m.summary, "content_type"), QStringLiteral("multipart/mixed"));
    EXPECT_TRUE(Field(m.summary, "preamble").contains(QLatin1String("This is a multi-part message in MIME format")));
    EXPECT_TRUE(m.summary.value(QStringLiteral("defects")).toArray().isEmpty());
    ASSERT_EQ(m.summary.value(QStringLiteral("parts")).toArray().size(), 2);
    EXPECT_EQ(Field(Part(m, 0), "content_type"), QStringLiteral("text/plain"));
    EXPECT_EQ(Field(Part(m, 0), "charset").toLower(), QStringLiteral("utf-8"));
    // Non-ASCII body text must not be declared 7bit.
    EXPECT_NE(Field(Part(m, 0), "cte").toLower(), QStringLiteral("7bit"));
    // CRLF from the parser is folded to LF before comparing; the "." line arriving as a single dot
    // shows the stuffing was undone.
    EXPECT_EQ(Field(Part(m, 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")),
              QStringLiteral("Sch\u00f6nen Tag!\n.\nEnde\n"));
    EXPECT_EQ(Field(Part(m, 1), "content_type"), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(Field(Part(m, 1), "cte").toLower(), QStringLiteral("base64"));
    EXPECT_EQ(Field(Part(m, 1), "disposition"), QStringLiteral("attachment"));
    EXPECT_EQ(Field(Part(m, 1), "filename"), QStringLiteral("Preise 2026.bin"));
    EXPECT_EQ(Field(Part(m, 1), "name"), QStringLiteral("Preise 2026.bin"));
    EXPECT_EQ(QByteArray::fromBase64(Field(Part(m, 1), "payload").toLatin1()), attachment);
    // The password used to log in for this very session must not appear in the message as
    // received.
    EXPECT_FALSE(m.raw.contains(kPassword.toUtf8()));

    const ReceivedSmtpMessage& second = got.at(1);
    EXPECT_EQ(second.rcptTos, QStringList{QStringLiteral("second@site.test")});
    EXPECT_EQ(Field(second.summary, "content_type"), QStringLiteral("text/plain"));
    EXPECT_EQ(second.summary.value(QStringLiteral("parts")).toArray().size(), 1);
    EXPECT_EQ(Field(Part(second, 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")), QStringLiteral("Just text\n"));
    // One position is set before show, then one before each message: message i of 2 sits at
    // i*100/2, so 0 and 50, and close ends the run.
    EXPECT_EQ(progress.calls, (QStringList{"MAIL SENDING|Mail sending|0", "show", "MAIL SENDING|Mail sending|0",
                                            "MAIL SENDING|Mail sending|50", "close"}));
}

// One listener variant: port is a member-function pointer into SmtpServer, called per test because
// the ports are known only once the server runs; tls is what the server must report for the
// session.
struct ListenerCase {
    const char* name;
    quint16 (SmtpServer::*port)() const;
    const char* security;
    bool tls;
};

class SmtpRouteListeners : public SmtpRouteTest, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(SmtpRouteListeners, SendsHtmlPageWithLogin)
{
    const QString page = File(QStringLiteral("reply.htm"), "<html><body>\xc3\xa9t\xc3\xa9</body></html>");
    TMailUnitList list;
    list.push_back(Unit(QStringLiteral("v@site.test"), QStringLiteral("Page"), QString()));
    list.front()->ContentType = QStringLiteral("text/html");
    list.front()->HtmlPagePath = page;
    RecordingProgress progress;

    // Calls the chosen port getter on the running server.
    ASSERT_TRUE(SentAll(list, Route((server_->*GetParam().port)(), GetParam().security), progress, Trusting()));

    const auto got = server_->messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).tls, GetParam().tls);
    EXPECT_EQ(got.at(0).login, kUser);
    // An HTML unit with an empty Body still goes out as alternatives, a text part built from the
    // page and the page itself, with the é showing both were read as UTF-8.
    EXPECT_EQ(Field(got.at(0).summary, "structure"), QStringLiteral("multipart/alternative(text/plain,text/html)"));
    EXPECT_EQ(Field(Part(got.at(0), 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")), QStringLiteral("\u00e9t\u00e9\n"));
    EXPECT_EQ(Field(Part(got.at(0), 1), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")), QStringLiteral("<html><body>\u00e9t\u00e9</body></html>\n"));
}

// One case per security word; the name generator turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Servers, SmtpRouteListeners, ::testing::Values(
    ListenerCase{"StartTlsWithLogin", &SmtpServer::startTlsPort, "starttls", true},
    ListenerCase{"ImplicitTlsWithLogin", &SmtpServer::tlsPort, "tls", true},
    ListenerCase{"PlainConnectionWithAuthPlain", &SmtpServer::plainAuthPort, "none", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An HTML reply can be read without HTML too: beside the page goes a text part with the page's
// words and no tag, script or style, its references decoded and its link's address; with an
// attachment both views travel inside multipart/mixed. Python's email package takes it apart.
TEST_F(SmtpRouteTest, HtmlPageGoesOutAsTextAndPageAlternatives)
{
    // The page holds a title, a style and a script that must not reach the text part, entities in
    // the heading and the link, an accented name as UTF-8 bytes, a list and an image with only alt
    // text.
    const QByteArray html =
        "<!DOCTYPE html><html><head><title>Programme</title><style>h1 { color: #a00 }</style>"
        "<script>var hidden = '<b>no</b>';</script></head><body><h1>Spring workshops &amp; walks</h1>"
        "<p>Dear Ms M\xc3\xbcller,<br>your place is booked.</p><ul><li>Pottery</li><li>Weaving</li></ul>"
        "<p><a href=\"https://workshops.example/map?day=1&amp;lang=en\">Directions</a></p>"
        "<img src=\"cid:logo\" alt=\"Workshop logo\"></body></html>";
    const QString page = File(QStringLiteral("programme.htm"), html);
    const QString attachment = File(QStringLiteral("map.pdf"), "%PDF-1.4 map");
    TMailUnitList list;
    list.push_back(Unit(QStringLiteral("one@site.test"), QStringLiteral("Programme"), QString()));
    list.back()->ContentType = QStringLiteral("text/html");
    list.back()->HtmlPagePath = page;
    // The second unit carries the page both as Body and as HtmlPagePath, plus an attachment, and
    // asks for multipart/mixed.
    list.push_back(Unit(QStringLiteral("two@site.test"), QStringLiteral("Programme and map"), QString::fromUtf8(html)));
    list.back()->ContentType = QStringLiteral("multipart/mixed");
    list.back()->HtmlPagePath = page;
    list.back()->AttachmentPath = attachment;
    RecordingProgress progress;
    ASSERT_TRUE(SentAll(list, Route(server_->startTlsPort(), "starttls"), progress, Trusting()));

    const auto got = server_->messages();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(Field(got.at(0).summary, "structure"), QStringLiteral("multipart/alternative(text/plain,text/html)"));
    // "structure" shows the nesting, while "parts" lists only the leaf parts in order, which is
    // why the second message's attachment is read below as Part 2.
    EXPECT_EQ(Field(got.at(1).summary, "structure"),
              QStringLiteral("multipart/mixed(multipart/alternative(text/plain,text/html),application/octet-stream)"));
    // Any opening or closing tag of the elements the page uses, in any case.
    const QRegularExpression tag(QStringLiteral("</?(html|head|title|style|script|body|h1|p|br|ul|li|a|img|b)\\b"),
                                 QRegularExpression::CaseInsensitiveOption);
    for (const ReceivedSmtpMessage& m : got) {
        SCOPED_TRACE(m.rcptTos.join(u',').toStdString());
        EXPECT_TRUE(m.summary.value(QStringLiteral("defects")).toArray().isEmpty());
        const QString text = Field(Part(m, 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(Field(Part(m, 0), "charset").toLower(), QStringLiteral("utf-8"));
        // Heading, paragraphs and list become blocks split by blank lines, br a line break, each
        // li a "- " line, the link its text and its href in angle brackets, the image its alt
        // text; &amp; is decoded in both text and URL.
        EXPECT_EQ(text, QStringLiteral("Spring workshops & walks\n\nDear Ms M\u00fcller,\nyour place is booked.\n\n"
                                       "- Pottery\n- Weaving\n\nDirections <https://workshops.example/map?day=1&lang=en>\n\n"
                                       "Workshop logo\n"));
        EXPECT_FALSE(tag.match(text).hasMatch()) << text.toStdString();
        // Words from inside the script and the style must be gone along with their tags.
        EXPECT_FALSE(text.contains(QLatin1String("hidden")) || text.contains(QLatin1String("color")));
        // The page part carries the file's text apart from surrounding whitespace.
        EXPECT_EQ(Field(Part(m, 1), "text").trimmed(), QString::fromUtf8(html));
    }
    // The attachment is the third leaf part of the mixed message.
    EXPECT_EQ(QByteArray::fromBase64(Field(Part(got.at(1), 2), "payload").toLatin1()), QByteArray("%PDF-1.4 map"));
    EXPECT_EQ(Field(Part(got.at(1), 2), "filename"), QStringLiteral("map.pdf"));
}

TEST_F(SmtpRouteTest, ThreeMessagesShowZeroThirtyThreeSixtySeven)
{
    TMailUnitList list;
    for (int i = 0; i < 3; ++i)
        list.push_back(Unit(QStringLiteral("n%1@site.test").arg(i), QStringLiteral("No %1").arg(i), QStringLiteral("x")));
    RecordingProgress progress;
    // The STARTTLS listener also takes a session that never starts TLS.
    ASSERT_TRUE(SentAll(list, Route(server_->startTlsPort(), "none"), progress, Trusting()));
    // The first 0 is set before show; message i of 3 then sits at i*100/3 rounded, 0, 33.3 to 33
    // and 66.7 to 67, which shows rounding rather than truncation.
    EXPECT_EQ(progress.positions, (QList<int>{0, 0, 33, 67}));
    EXPECT_EQ(server_->messages().size(), 3);
}

// Every message reaches the server with its own Message-ID in the sender's domain, and a body with
// lone CR and LF (the "\r.\r" smuggling pattern) arrives as one message with its text intact.
TEST_F(SmtpRouteTest, MessageIdsAndLoneLineEndsReachTheServerIntact)
{
    TMailUnitList list;
    // A lone CR before a dot and a lone LF before another: both must become line ends with the dot
    // lines stuffed, so everything stays body text of this one message.
    list.push_back(Unit(QStringLiteral("a@site.test"), QStringLiteral("One"),
                        QStringLiteral("line\r.\rMAIL FROM:<evil@x.test>\n.\nend")));
    list.push_back(Unit(QStringLiteral("b@site.test"), QStringLiteral("Two"), QStringLiteral("x")));
    RecordingProgress progress;
    ASSERT_TRUE(SentAll(list, Route(server_->startTlsPort(), "none"), progress, Trusting()));
    const auto got = server_->messages();
    ASSERT_EQ(got.size(), 2);
    // Only the unit's own recipient, so the MAIL FROM line in the body was never read as a
    // command.
    EXPECT_EQ(got.at(0).rcptTos, QStringList{QStringLiteral("a@site.test")});
    EXPECT_EQ(Field(Part(got.at(0), 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")),
              QStringLiteral("line\n.\nMAIL FROM:<evil@x.test>\n.\nend\n"));
    QStringList ids;
    for (const ReceivedSmtpMessage& m : got) {
        // Splitting on LF leaves the CR at the end of each line, which trimmed() removes below.
        const QList<QByteArray> lines = m.raw.split('\n');
        const auto header = std::find_if(lines.begin(), lines.end(),
                                         [](const QByteArray& l) { return l.toLower().startsWith("message-id:"); });
        ASSERT_NE(header, lines.end()) << m.raw.toStdString();
        // 11 is the length of "message-id:", so mid(11) keeps the value with its angle brackets.
        ids << QString::fromLatin1(header->mid(11).trimmed());
        EXPECT_TRUE(ids.last().endsWith(QLatin1String("@form.test>"))) << qPrintable(ids.last());
    }
    // Two messages composed in one run get different IDs.
    EXPECT_NE(ids.at(0), ids.at(1));
}

// change turns the working setup into the failing one by editing the route, the list or the
// options; delivered is how many messages reach the server first. The case lambdas capture
// nothing, so they convert to this pointer.
struct FailureCase {
    const char* name;
    void (*change)(RSMTPHost&, TMailUnitList&, SmtpRouteOptions&);
    MailErrorKind kind;
    int delivered;
};

class SmtpRouteFailures : public SmtpRouteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SmtpRouteFailures, EndsAtOnceWithAnError)
{
    TMailUnitList list;
    list.push_back(Unit(QStringLiteral("one@site.test"), QStringLiteral("1"), QStringLiteral("x")));
    list.push_back(Unit(QStringLiteral("two@site.test"), QStringLiteral("2"), QStringLiteral("y")));
    RSMTPHost route = Route(server_->startTlsPort(), "starttls");
    SmtpRouteOptions options = Trusting();
    // Applies the case's change to an otherwise working two-message STARTTLS setup.
    GetParam().change(route, list, options);
    RecordingProgress progress;

    QList<size_t> reported;
    // Records every acceptance report and always goes on, so only the fault can end the run.
    const auto outcome = Send(list, route, progress, options, [&](size_t i) {
        reported << i;
        return true;
    });
    ASSERT_TRUE(outcome);
    const MailResult& result = outcome->result;
    EXPECT_EQ(result.kind, GetParam().kind) << result.text.toStdString();
    EXPECT_FALSE(result.text.isEmpty());
    // The password must not surface in the result text, the server reply or the exception text
    // built from the result.
    EXPECT_FALSE(result.text.contains(kPassword));
    EXPECT_FALSE(result.serverReply.contains(kPassword));
    EXPECT_FALSE(QString::fromUtf8(MailError(result).what()).contains(kPassword));
    // A failed run still closes the progress window.
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
    EXPECT_EQ(server_->messages().size(), GetParam().delivered);
    EXPECT_EQ(outcome->accepted, size_t(GetParam().delivered));
    EXPECT_EQ(reported.size(), GetParam().delivered);
    EXPECT_FALSE(outcome->cancelled || outcome->stopped);
    // The run guard is released after an error, so a following run may start.
    EXPECT_FALSE(MailRunGuard::isActive());
}

// WrongPassword and UntrustedCertificate fail before any message; the other two fail on the second
// unit after the first was delivered, the CR LF in the address and the missing file both refused
// as input rather than sent.
INSTANTIATE_TEST_SUITE_P(Faults, SmtpRouteFailures, ::testing::Values(
    FailureCase{"WrongPassword", [](RSMTPHost& r, TMailUnitList&, SmtpRouteOptions&) { r.Password = ProtectPassword(QStringLiteral("wrong")); },
                MailErrorKind::Authentication, 0},
    FailureCase{"UntrustedCertificate", [](RSMTPHost&, TMailUnitList&, SmtpRouteOptions& o) { o.extraCaCertificates.clear(); },
                MailErrorKind::Tls, 0},
    FailureCase{"InvalidSecondRecipient", [](RSMTPHost&, TMailUnitList& l, SmtpRouteOptions&) { l.back()->RecipientAddress = QStringLiteral("two@site.test\r\nBcc: evil@x.test"); },
                MailErrorKind::RefusedInput, 1},
    FailureCase{"MissingSecondAttachment", [](RSMTPHost&, TMailUnitList& l, SmtpRouteOptions&) {
                    l.back()->ContentType = QStringLiteral("multipart/mixed");
                    // The missing file makes composing the second unit fail.
                    l.back()->AttachmentPath = QStringLiteral("/nonexistent/file.pdf"); },
                MailErrorKind::RefusedInput, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A Cancel between two messages or a false from the acceptance report ends the run after the
// messages sent so far, properly (the result is ok), and every accepted message was reported once,
// in order.
struct EndingCase {
    const char* name;
    int cancelAfter; // updates of the progress window before Cancel is pressed; -1: never
    int stopAt;      // the report of this message gives false; -1: never
    // Messages expected at the server, in the outcome's accepted count and among the reports.
    size_t sent;
};

class SmtpRunEndings : public SmtpRouteTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SmtpRunEndings, EndsBetweenMessagesAfterReportingEachAccepted)
{
    TMailUnitList list;
    for (int i = 0; i < 4; ++i)
        list.push_back(Unit(QStringLiteral("n%1@site.test").arg(i), QStringLiteral("No %1").arg(i), QStringLiteral("x")));
    // The progress sink reports Cancel after the case's number of updates.
    RecordingProgress progress(GetParam().cancelAfter);
    QList<size_t> reported;
    const auto outcome = Send(list, Route(server_->startTlsPort(), "none"), progress, Trusting(), [&](size_t i) {
        reported << i;
        // False only for message stopAt; in StopAtSecond message 1 is accepted and reported, then
        // the false ends the run, so 2 are sent.
        return static_cast<int>(i) != GetParam().stopAt;
    });

    ASSERT_TRUE(outcome);
    // Cancel and stop are proper endings: the result is ok, and cancelled or stopped tells which
    // one happened.
    EXPECT_TRUE(outcome->result.ok()) << outcome->result.text.toStdString();
    EXPECT_EQ(outcome->accepted, GetParam().sent);
    EXPECT_EQ(outcome->cancelled, GetParam().cancelAfter >= 0);
    EXPECT_EQ(outcome->stopped, GetParam().stopAt >= 0);
    const auto got = server_->messages();
    ASSERT_EQ(size_t(got.size()), GetParam().sent);
    ASSERT_EQ(size_t(reported.size()), GetParam().sent);
    // Reports came in order 0, 1, 2 and so on, and each received message went to its own unit's
    // recipient.
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(reported.at(i), size_t(i));
        EXPECT_EQ(got.at(i).rcptTos, QStringList{list.at(size_t(i))->RecipientAddress});
    }
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
    EXPECT_FALSE(MailRunGuard::isActive());
}

// CancelAfterFirst sends 1, CancelAfterThird 3, StopAtSecond 2 (the false comes for index 1),
// RunsToTheEnd all 4.
INSTANTIATE_TEST_SUITE_P(Runs, SmtpRunEndings, ::testing::Values(
    EndingCase{"CancelAfterFirst", 1, -1, 1}, EndingCase{"CancelAfterThird", 3, -1, 3},
    EndingCase{"StopAtSecond", -1, 1, 2}, EndingCase{"RunsToTheEnd", -1, -1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Each message is built while the server takes the one before it, never more than one ahead; a
// message built for a run that then stops is not sent.
TEST_F(SmtpRouteTest, BuildsTheNextMessageWhileTheServerTakesThePreviousOne)
{
    TMailUnitList list;
    for (int i = 0; i < 4; ++i)
        list.push_back(Unit(QStringLiteral("n%1@site.test").arg(i), QStringLiteral("No %1").arg(i), QStringLiteral("x")));
    const RSMTPHost route = Route(server_->startTlsPort(), "none");
    const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, Trusting());
    ASSERT_TRUE(settings);
    QStringList events;
    RecordingProgress progress;
    // RunSmtp is called directly so the source can log when each message is built; the timeouts
    // keep their default.
    const auto outcome = RunSmtp(
        *settings, list.size(),
        [&](size_t i, ComposedMail& mail) {
            events << QStringLiteral("build %1").arg(i);
            return MimeWriter::Compose(*list.at(i), route.MailAgent, QDateTime::currentDateTime(), mail);
        },
        progress, [&](size_t i) {
            events << QStringLiteral("accepted %1").arg(i);
            // Goes on after messages 0 and 1; the false for message 2 stops the run.
            return i < 2;
        });

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->stopped);
    EXPECT_EQ(outcome->accepted, 3u);
    // Message i+1 is built before message i is reported, never two ahead; build 3 comes before the
    // report of message 2 stops the run, and that message is never sent, so the server holds 3.
    EXPECT_EQ(events, QStringList({"build 0", "build 1", "accepted 0", "build 2", "accepted 1", "build 3", "accepted 2"}));
    EXPECT_EQ(server_->messages().size(), 3);
}

TEST_F(SmtpRouteTest, ServerThatStopsAnsweringEndsWithTimeout)
{
    // The peer greets, expects EHLO from client.test and then gives no answer.
    velmora::test::ScriptedServer silent({QStringLiteral("S: 220 silent.test ESMTP"), QStringLiteral("C: EHLO client.test"),
                                          QStringLiteral("wait")});
    ASSERT_TRUE(silent.isListening());
    TMailUnitList list;
    list.push_back(Unit(QStringLiteral("v@site.test"), QStringLiteral("s"), QStringLiteral("b")));
    RSMTPHost route = Route(silent.port(), "none");
    // Connects by numeric loopback address rather than by name.
    route.Host = QStringLiteral("127.0.0.1");
    SmtpRouteOptions options = Trusting();
    // 300 ms keeps the wait short; the unanswered EHLO ends the run with Timeout and nothing
    // accepted.
    options.timeouts.reply = std::chrono::milliseconds(300);
    RecordingProgress progress;

    const auto outcome = Send(list, route, progress, options);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result.kind, MailErrorKind::Timeout);
    EXPECT_EQ(outcome->accepted, 0U);
    // No problems means the client sent exactly what the script expected before giving up.
    EXPECT_TRUE(silent.problems().isEmpty()) << silent.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
}

TEST_F(SmtpRouteTest, RefusesToStartWithoutListHostOrWhileAnotherRunIsActive)
{
    TMailUnitList empty;
    TMailUnitList one;
    one.push_back(Unit(QStringLiteral("v@site.test"), QStringLiteral("s"), QStringLiteral("b")));
    RSMTPHost blank = Route(server_->startTlsPort(), "none");
    blank.Host = QStringLiteral("  \t");
    RecordingProgress progress;

    // An empty list is refused before anything starts.
    EXPECT_FALSE(Send(empty, Route(server_->startTlsPort(), "none"), progress, Trusting()));
    // A host of only whitespace trims to empty and is refused.
    EXPECT_FALSE(Send(one, blank, progress, Trusting()));
    // Settings from a valid route, then the host blanked by hand: RunSmtp refuses on its own, so
    // the source that would return a default MailResult is never used.
    SmtpSessionSettings byHand = *SmtpSessionSettingsFor(Route(server_->startTlsPort(), "none"), Trusting());
    byHand.connection.host = QStringLiteral(" ");
    EXPECT_FALSE(RunSmtp(byHand, 1, [](size_t, ComposedMail&) { return MailResult{}; }, progress));
    {
        // While another guard holds the run, Send refuses; the guard is released at the closing
        // brace.
        MailRunGuard other;
        ASSERT_TRUE(other.acquired());
        EXPECT_FALSE(Send(one, Route(server_->startTlsPort(), "none"), progress, Trusting()));
    }
    // None of the refusals showed progress or sent a message.
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(server_->messages().isEmpty());
}

TEST_F(SmtpRouteTest, PortBeyondTheRangeIsRefusedBeforeShowingAnything)
{
    TMailUnitList one;
    one.push_back(Unit(QStringLiteral("v@site.test"), QStringLiteral("s"), QStringLiteral("b")));
    RecordingProgress progress;
    RSMTPHost route = Route(0, "none");
    // 65536 plus the port is the port again modulo 65536, so only a range check keeps this route
    // from reaching the server.
    route.Port = 65536 + server_->startTlsPort(); // would reach the server if cut to 16 bits
    EXPECT_FALSE(SmtpSessionSettingsFor(route, Trusting()));
    EXPECT_FALSE(Send(one, route, progress, Trusting()));
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(server_->messages().isEmpty());
}

} // namespace

namespace {

struct SettingsCase {
    int port;
    const char* security;
    // Port and security the settings must hold after the route is mapped.
    quint16 expectedPort;
    TransportSecurity expectedSecurity;
};

class SmtpRouteSettings : public SmtpRouteTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SmtpRouteSettings, PortZeroOrLessMeansTwentyFiveAndPasswordIsUnprotected)
{
    // The port is set after Route because Route takes a quint16 and the -7 case needs a negative
    // value.
    RSMTPHost route = Route(0, GetParam().security);
    route.Port = GetParam().port;
    const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, Trusting());
    ASSERT_TRUE(settings);
    const SmtpSessionSettings& s = *settings;
    EXPECT_EQ(s.connection.port, GetParam().expectedPort);
    EXPECT_EQ(s.connection.security, GetParam().expectedSecurity);
    // The route's host " localhost " arrives trimmed.
    EXPECT_EQ(s.connection.host, QStringLiteral("localhost"));
    // The protected password comes back as plain kPassword, and the login unchanged.
    EXPECT_EQ(s.password, kPassword);
    EXPECT_EQ(s.user, kUser);
}

// Zero and negative ports both become 25, an empty security word means None just like "none", and
// other ports stay as given.
INSTANTIATE_TEST_SUITE_P(Routes, SmtpRouteSettings, ::testing::Values(
    SettingsCase{0, "", 25, TransportSecurity::None}, SettingsCase{-7, "none", 25, TransportSecurity::None},
    SettingsCase{587, "starttls", 587, TransportSecurity::StartTls}, SettingsCase{465, "tls", 465, TransportSecurity::Tls}));

} // namespace
