// The demo's set-up, headless: the sandbox starts the real Dovecot and aiosmtpd, writes the demo
// profile into its own data folder and seeds the mailbox. The profile is read back through the
// profile store, the mailbox is received through the program's own POP3 route with the profile's
// stored settings, and a reply goes out through its SMTP route and lands in the sent-mail folder.
#include "DemoMailbox.h"
#include "DemoSandbox.h"

#include "formmail/HttpClient.h"
#include "mail/pop3/Pop3Receive.h"
#include "mail/smtp/SmtpRoute.h"
#include "mail/smtp/SmtpRun.h"
#include "mailsupport/RecordingProgress.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "foundation/BodyFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One sandbox serves the whole suite. SetUpTestSuite starts it once, every test reads the same
// profile and servers, and TearDownTestSuite deletes it. A test that changes the mailbox must put
// it back, because the tests after it see the same state.
class DemoSandboxTest : public ::testing::Test {
protected:
    // When the sandbox cannot run on this machine, nothing is created and sandbox_ stays null.
    // SetUp then skips every test before anything dereferences it.
    static void SetUpTestSuite()
    {
        if (!demo::DemoSandbox::unavailableReason().isEmpty())
            return;
        // The temporary home must exist first, because the sandbox's root folder lives inside it.
        home_ = new QTemporaryDir;
        sandbox_ = new demo::DemoSandbox(home_->filePath(QStringLiteral("velmora-demo")));
        // The start result is only stored here, because a failure inside SetUpTestSuite belongs to
        // no single test. SetUp asserts it for each test and shows the sandbox's error text.
        started_ = sandbox_->start();
    }
    static void TearDownTestSuite()
    {
        // The sandbox is deleted before the folder it writes into. Deleting a null pointer does
        // nothing, so this also holds when set-up returned early.
        delete sandbox_;
        delete home_;
        sandbox_ = nullptr;
        home_ = nullptr;
    }
    void SetUp() override
    {
        // The reason is asked for again, rather than testing sandbox_ for null, so that the skip
        // message says why.
        const QString reason = demo::DemoSandbox::unavailableReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        // This line is reached only when sandbox_ exists, because a non-empty reason has already
        // skipped the test.
        ASSERT_TRUE(started_) << sandbox_->error().toStdString();
    }
    // Both accessors dereference sandbox_ unchecked and rely on SetUp having skipped the test when
    // the sandbox is absent.
    [[nodiscard]] static demo::DemoSandbox& Sandbox() { return *sandbox_; }
    [[nodiscard]] static QString Id() { return sandbox_->profileId(); }

    // Static inline members live for the whole test run and are shared by every test of the suite.
    static inline QTemporaryDir* home_ = nullptr;
    static inline demo::DemoSandbox* sandbox_ = nullptr;
    static inline bool started_ = false;
};

// The test checks that starting the sandbox redirected this process's own folders: the program
// folder lies under root/data/ and the generic config location under root. The environment handed
// to the program keeps all three XDG folders inside root as well.
TEST_F(DemoSandboxTest, EverythingStaysInTheDemoFolder)
{
    // The root is rebuilt from the same relative name the sandbox was constructed with in
    // SetUpTestSuite, so the two must stay identical.
    const QString root = home_->filePath(QStringLiteral("velmora-demo"));
    EXPECT_TRUE(ProgramFolder().startsWith(root + QStringLiteral("/data/"))) << ProgramFolder().toStdString();
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(root));
    const QProcessEnvironment env = Sandbox().programEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        EXPECT_TRUE(env.value(QString::fromLatin1(name)).startsWith(root)) << name;
    // The program's supplied files were seeded into the demo's data folder.
    EXPECT_TRUE(QFile::exists(ProgramFilePath(StoreFileName::WebFormTemplate)));
}

TEST_F(DemoSandboxTest, ProfileIsThePrimaryOneWithBothServersAsDefaults)
{
    // The profile store must hold exactly one profile. It must be the sandbox's, and it must also
    // be named as the application default.
    const LineList profiles = LoadProfileList();
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(DecodeRecord<RProfileUnit>(profiles.at(0)).Id, Id());
    EXPECT_EQ(LoadAppSettings().GetValue(QString(SettingName::ProDefault)), Id());
    const SettingsList settings = LoadProfileSettings(Id());
    // The whole list is compared, so an extra line or a different order fails the test.
    EXPECT_EQ(settings.lines(), (QStringList{"KeepInput=yes", "KeepOutput=yes", "DelOrder=no"}));

    QStringList fields;
    for (const QString& line : LoadFormStruct(Id()))
        fields << DecodeRecord<RFormStructUnit>(line).FieldName;
    // Field names are compared in the order of the stored form structure.
    EXPECT_EQ(fields, (QStringList{"email", "name", "workshop", "date", "seats", "message"}));

    const LineList pop3 = LoadPop3List(Id());
    ASSERT_EQ(pop3.size(), 1);
    const RPOP3Host in = DecodeRecord<RPOP3Host>(pop3.at(0));
    // Receiving uses Dovecot's plain port, while sending below uses the SMTP server's STARTTLS
    // port.
    EXPECT_EQ(in.Port, Sandbox().pop3Server().plainPort());
    EXPECT_EQ(in.Default, "yes");
    // The stored passwords pass through UnprotectPassword and must give back the servers' own
    // passwords.
    EXPECT_EQ(UnprotectPassword(in.Password), DovecotServer::password());
    const LineList smtp = LoadSmtpList(Id());
    ASSERT_EQ(smtp.size(), 1);
    const RSMTPHost out = DecodeRecord<RSMTPHost>(smtp.at(0));
    EXPECT_EQ(out.Port, Sandbox().smtpServer().startTlsPort());
    EXPECT_EQ(out.Default, "yes");
    EXPECT_EQ(UnprotectPassword(out.Password), demo::DemoSandbox::smtpPassword());
    // Passwords reach the disk only protected.
    for (const QLatin1String file : {StoreFileName::Pop3, StoreFileName::Smtp}) {
        // Each raw file is searched for either plain password, so a leak of either one into either
        // file fails the test.
        const QString text = ReadWholeFile(ProfileFilePath(Id(), file));
        EXPECT_FALSE(text.contains(DovecotServer::password()) || text.contains(demo::DemoSandbox::smtpPassword())) << file.data();
    }
}

TEST_F(DemoSandboxTest, TwoReplyTemplatesTextByDefaultAndHtmlWithItsPage)
{
    // The stored order counts: the text template comes first and the HTML one second.
    const LineList templates = LoadReplyTemplates(Id());
    ASSERT_EQ(templates.size(), 2);
    const RReplyUnit text = DecodeRecord<RReplyUnit>(templates.at(0));
    const RReplyUnit html = DecodeRecord<RReplyUnit>(templates.at(1));
    EXPECT_EQ(text.Format, "text");
    EXPECT_EQ(text.Default, "yes");
    // Each placeholder tag names a form field, so the default reply can be filled from a
    // submission.
    for (const char* tag : {"<!=name>", "<!=workshop>", "<!=date>", "<!=seats>"})
        EXPECT_TRUE(text.Text.contains(QString::fromLatin1(tag))) << tag;
    EXPECT_EQ(html.Format, "html");
    EXPECT_EQ(html.Default, "no");
    // The HTML template points at the sandbox's own page file, and that file must really contain
    // markup.
    EXPECT_EQ(html.HtmlPage, Sandbox().htmlPagePath());
    EXPECT_TRUE(ReadWholeFile(html.HtmlPage).contains(QStringLiteral("<html>")));
    EXPECT_FALSE(text.SenderEmail.isEmpty());
    EXPECT_EQ(html.SenderEmail, text.SenderEmail);
}

TEST_F(DemoSandboxTest, MailboxGivesEverySubmissionOnceWithItsValuesDecoded)
{
    const QList<QByteArray> stored = Sandbox().pop3Server().storedMessages();
    // The mailbox holds two messages more than there are visitors. Receiving must still give one
    // unit per visitor (checked below), so those two do not come back as submissions.
    EXPECT_EQ(stored.size(), demo::DemoMailbox::Visitors().size() + 2); // and a resent one and an invoice
    const RPOP3Host in = DecodeRecord<RPOP3Host>(LoadPop3List(Id()).at(0));
    TMailUnitList units;
    const RouteOutcome received =
        ReceivePop3Mail(units, Id(), in.Port, in.Host, in.Login, UnprotectPassword(in.Password), false);
    ASSERT_TRUE(received.ok()) << received.result.text.toStdString();

    const QList<demo::DemoVisitor> visitors = demo::DemoMailbox::Visitors();
    ASSERT_EQ(int(units.size()), visitors.size());
    // Unit i is compared with visitor i, so the route must keep the order in which the visitors
    // were seeded.
    for (int i = 0; i < visitors.size(); ++i) {
        const QString& body = units.at(size_t(i))->Body;
        SCOPED_TRACE(visitors.at(i).email.toStdString());
        EXPECT_EQ(GetFieldValue(QStringLiteral("tbID"), body), Id());
        EXPECT_EQ(GetFieldValue(QStringLiteral("email"), body), visitors.at(i).email);
        EXPECT_EQ(GetFieldValue(QStringLiteral("name"), body), visitors.at(i).name);
        EXPECT_EQ(GetFieldValue(QStringLiteral("workshop"), body), visitors.at(i).workshop);
        EXPECT_EQ(GetFieldValue(QStringLiteral("message"), body), visitors.at(i).message);
        EXPECT_TRUE(units.at(size_t(i))->Date.isValid());
    }
    // Nothing was taken from the mailbox: the demo can be received again.
    EXPECT_EQ(Sandbox().pop3Server().storedMessages().size(), stored.size());
}

TEST_F(DemoSandboxTest, SentMailIsKeptAsFilesInTheFolderNamed)
{
    // A reply is sent through the profile's stored SMTP host, using its sender address and mail
    // agent.
    const RSMTPHost out = DecodeRecord<RSMTPHost>(LoadSmtpList(Id()).at(0));
    TMailUnitList list;
    auto unit = std::make_unique<TMailUnit>();
    unit->FromAddress = out.SenderEmail;
    unit->FromName = QStringLiteral("Spring workshops");
    unit->RecipientAddress = QStringLiteral("anna.mueller@example.de");
    unit->Subject = QStringLiteral("Your place at the spring workshops");
    unit->Body = QStringLiteral("Dear Anna M\u00fcller,\r\nsee you on 14 March.\r\n");
    unit->ContentType = QStringLiteral("text/plain");
    list.push_back(std::move(unit));
    RecordingProgress progress;
    // The session settings come back empty when they can't be built from the host row, and the
    // test stops there.
    const auto settings = SmtpSessionSettingsFor(out, {});
    ASSERT_TRUE(settings);
    // RunSmtp asks for each message by index through the callback, so composing happens during the
    // session.
    const auto outcome = RunSmtp(*settings, list.size(), [&](size_t i, ComposedMail& mail) {
        return MimeWriter::Compose(*list.at(i), out.MailAgent, QDateTime::currentDateTime(), mail);
    }, progress);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->result.ok()) << outcome->result.text.toStdString();
    ASSERT_EQ(outcome->accepted, list.size());

    // collectSentMail returns how many new messages it wrote out. The second call giving 0 shows
    // that a message already written is not written again.
    ASSERT_EQ(Sandbox().collectSentMail(), 1);
    EXPECT_EQ(Sandbox().collectSentMail(), 0); // each message is written once
    const QDir sent(Sandbox().sentMailFolder());
    // Files are numbered with six digits starting at 000001, so the first reply gets 000001.eml.
    ASSERT_EQ(sent.entryList(QDir::Files), QStringList{"000001.eml"});
    QFile file(sent.filePath(QStringLiteral("000001.eml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // The saved file holds exactly the bytes the SMTP server received, and the server recorded the
    // sandbox's login.
    EXPECT_EQ(raw, Sandbox().smtpServer().messages().at(0).raw);
    EXPECT_TRUE(raw.contains("Subject: Your place at the spring workshops"));
    EXPECT_EQ(Sandbox().smtpServer().messages().at(0).login, demo::DemoSandbox::smtpLogin());
}

// The demo's web form, served through the form handler: what a newcomer sends from it reaches the
// demo mailbox (not the folder of mail Velmora sends) and arrives with the next receive.
TEST_F(DemoSandboxTest, FormSentFromTheServedPageArrivesWithTheNextReceive)
{
    // This test also needs lighttpd, so it is skipped on its own when lighttpd is missing, even
    // though the sandbox runs.
    if (const QString reason = LighttpdServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(Sandbox().serveForm(QStringLiteral(VELMORA_FORMMAIL_PROGRAM))) << Sandbox().error().toStdString();
    const QUrl formUrl(Sandbox().formUrl());
    const formmail::test::HttpAnswer page = formmail::test::Http(formUrl.toString(), "GET");
    ASSERT_EQ(page.status, 200);
    // The served page carries the profile id in its hidden tbID field and posts to the form
    // handler.
    ASSERT_TRUE(page.body.contains("name=\"tbID\" value=\"" + Id().toUtf8() + '"'));
    ASSERT_TRUE(page.body.contains("action=\"/cgi-bin/velmora-formmail\""));

    // The values include non-ASCII text and an ampersand, which tests the percent-encoding on the
    // way in and the decoding on receive.
    const QList<std::pair<QString, QString>> typed{{QStringLiteral("tbID"), Id()},
                                                   {QStringLiteral("email"), QStringLiteral("mei.tanaka@example.jp")},
                                                   {QStringLiteral("name"), QStringLiteral("田中 芽衣")},
                                                   {QStringLiteral("workshop"), QStringLiteral("Töpfern & Glasur")},
                                                   {QStringLiteral("message"), QStringLiteral("Vegetarian lunch, please.")}};
    // The page's hidden return address goes along, as a browser sends it.
    const QRegularExpressionMatch back = QRegularExpression(QStringLiteral("name=\"redirect\" value=\"([^\"]+)\""))
                                             .match(QString::fromUtf8(page.body));
    ASSERT_TRUE(back.hasMatch());
    // The body is built as a browser would send it: the redirect field first, then each typed
    // field, with names and values percent-encoded.
    QByteArray form = "redirect=" + QUrl::toPercentEncoding(back.captured(1));
    for (const auto& [name, value] : typed)
        form += '&' + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    // The SMTP server's count is taken first; an unchanged count afterwards shows the handler did
    // not send through it.
    const int sentBefore = int(Sandbox().smtpServer().messages().size());
    const formmail::test::HttpAnswer answer = formmail::test::Http(formUrl.resolved(QUrl(QStringLiteral("/cgi-bin/velmora-formmail"))).toString(), "POST", form);
    // The handler answers 303 with the page's own return address, and that address is served.
    ASSERT_EQ(answer.status, 303) << answer.body.toStdString();
    EXPECT_EQ(answer.location, back.captured(1).toUtf8());
    EXPECT_EQ(formmail::test::Http(back.captured(1), "GET").status, 200);
    EXPECT_EQ(Sandbox().smtpServer().messages().size(), sentBefore);

    const RPOP3Host in = DecodeRecord<RPOP3Host>(LoadPop3List(Id()).at(0));
    TMailUnitList units;
    const RouteOutcome received =
        ReceivePop3Mail(units, Id(), in.Port, in.Host, in.Login, UnprotectPassword(in.Password), false);
    ASSERT_TRUE(received.ok()) << received.result.text.toStdString();
    // The new message is looked up by its e-mail value, because the seeded submissions are in the
    // mailbox too.
    const auto arrived = std::find_if(units.begin(), units.end(), [&](const auto& unit) {
        return GetFieldValue(QStringLiteral("email"), unit->Body) == typed.at(1).second;
    });
    ASSERT_NE(arrived, units.end());
    for (const auto& [name, value] : typed)
        EXPECT_EQ(GetFieldValue(name, (*arrived)->Body), value) << name.toStdString();
    // The mailbox as it was, for the other tests.
    ASSERT_TRUE(DeletePop3Mail({(*arrived)->MessageId}, in.Port, in.Host, in.Login, UnprotectPassword(in.Password)).ok());
}

// The SMTP server learns the demo's password from its environment, which only its user can read;
// the command line, which every user sees in the process list, holds none.
TEST_F(DemoSandboxTest, SmtpPasswordIsNotOnTheServersCommandLine)
{
    // A positive id means the SMTP server process is running.
    const qint64 pid = Sandbox().smtpServer().processId();
    ASSERT_GT(pid, 0);
    // The file /proc/<pid>/cmdline holds the arguments separated by NUL bytes, and contains()
    // searches across them.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray args = cmdline.readAll();
    EXPECT_TRUE(args.contains("aiosmtpd_server.py")) << args.toStdString();
    EXPECT_FALSE(args.contains(demo::DemoSandbox::smtpPassword().toUtf8())) << args.toStdString();
}

// Parameters for the QuietBrowserEngine test. "(unset)" in rules or flags means the variable must
// be absent afterwards.
struct QuietCase {
    const char* name;
    QList<std::pair<const char*, const char*>> set; // what the user's environment holds
    const char* rules;                              // QT_LOGGING_RULES the program gets
    const char* flags;                              // QTWEBENGINE_CHROMIUM_FLAGS the program gets
};

class QuietBrowserEngine : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietBrowserEngine, LogsOffUnlessTheUserAsked)
{
    // The environment starts empty except for HOME, whose unchanged value afterwards shows that
    // the call touched nothing else.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    for (const auto& [name, value] : GetParam().set)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    demo::DemoSandbox::QuietBrowserEngine(env);
    // Using "(unset)" as the default tells an absent variable apart from an empty one, and
    // EmptyUserSettingKept depends on that.
    EXPECT_EQ(env.value(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("(unset)")), QString::fromLatin1(GetParam().rules));
    EXPECT_EQ(env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("(unset)")), QString::fromLatin1(GetParam().flags));
    EXPECT_EQ(env.value(QStringLiteral("HOME")), QStringLiteral("/home/u"));
}

// Any value of VELMORA_DEMO_VERBOSE other than "1" still quiets the engine. A value the user set
// is kept, even an empty one, and the variable the user did not set still gets the quiet default.
INSTANTIATE_TEST_SUITE_P(Environments, QuietBrowserEngine, ::testing::Values(
    QuietCase{"NothingSet", {}, "qt.webengine*=false;js=false", "--disable-logging --log-level=3"},
    QuietCase{"VerboseKeepsEverything", {{"VELMORA_DEMO_VERBOSE", "1"}}, "(unset)", "(unset)"},
    QuietCase{"VerboseOtherThanOneIsQuiet", {{"VELMORA_DEMO_VERBOSE", "0"}}, "qt.webengine*=false;js=false",
              "--disable-logging --log-level=3"},
    QuietCase{"UsersOwnSettingsKept", {{"QT_LOGGING_RULES", "qt.network*=true"}, {"QTWEBENGINE_CHROMIUM_FLAGS", "--enable-logging"}},
              "qt.network*=true", "--enable-logging"},
    QuietCase{"EmptyUserSettingKept", {{"QT_LOGGING_RULES", ""}}, "", "--disable-logging --log-level=3"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::test
