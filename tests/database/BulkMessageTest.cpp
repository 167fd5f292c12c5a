// The database message editor on a working copy, and bulk messages: the refusals, the checks
// before connecting, one-pass tags, a partial send, the MS Outlook route, and 20 messages with
// both tags received by the real aiosmtpd.
#include "DatabaseFixture.h"

#include "database/BulkMessage.h"
#include "database/BulkMessageController.h"
#include "foundation/StatusPort.h"
#include "database/DatabaseMessageEditor.h"
#include "database/DatabaseTexts.h"
#include "database/DbMessagePorts.h"
#include "mail/agents/MailAgent.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "foundation/PasswordVault.h"
#include "composer/CaretMemory.h"
#include "composer/FileChooserPort.h"
#include "composer/MessageEditorModel.h"
#include "composer/TemplateDialogPorts.h"

#include <QJsonArray>

#include <utility>

namespace velmora::test {
namespace {

// Used both by the suite's server and by the route that OpenWithServer writes, so the STARTTLS
// login on that route succeeds.
const QString kUser = QStringLiteral("form-owner");
const QString kPassword = QStringLiteral("s3cret");

// The status bar's notes, in order.
struct RecordingStatus : StatusPort {
    void ShowStatus(const QString& text) override { notes.append(text); }
    QStringList notes;
};

// Answers the general-settings dialog from outcomes in order and records each set of values it was
// shown. Once outcomes runs out it answers nullopt, which the editor treats as Cancel.
class ScriptedGeneral : public DbMessageGeneralPort {
public:
    std::optional<DbMessageGeneralValues> RunDbMessageGeneral(const DbMessageGeneralValues& values) override
    {
        shown.append(values);
        return outcomes.isEmpty() ? std::nullopt : outcomes.takeFirst();
    }
    QList<std::optional<DbMessageGeneralValues>> outcomes;
    QList<DbMessageGeneralValues> shown;
};

// Answers the tag chooser from answers in order and returns an empty string once they run out. It
// keeps the fields it was last offered so a test can check them.
class ScriptedTags : public TagChooserPort {
public:
    QString ChooseTag(const QList<RFormStructUnit>& fields) override
    {
        offered = fields;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QList<RFormStructUnit> offered;
};

// Answers every file question with path, which stays nullopt until a test sets it.
class NoFiles : public FileChooserPort {
public:
    std::optional<QString> ChooseFile(const QString&) override { return path; }
    std::optional<QString> path;
};

// The editor window: runs the script's steps on the editor, then OK (when accepted) or Cancel.
class ScriptedEditorWindow : public DbMessageEditorPort {
public:
    // Records the editor's text as the window opens, before any step runs, so a later opening can
    // show what was kept. With no steps the window reports Cancel. Steps are cleared after one
    // run, so each opening needs a new script.
    bool RunDbMessageEditor(DatabaseMessageEditor& editor) override
    {
        shownText.append(editor.Model().Text());
        if (!steps)
            return false;
        const bool ok = steps(editor);
        steps = nullptr;
        return ok;
    }
    std::function<bool(DatabaseMessageEditor&)> steps;
    QStringList shownText;
};

class BulkMessageTest : public DatabaseFixture {
protected:
    // Starts one server for the whole suite. started_ records whether it came up, so
    // OpenWithServer can fail each test with the server's own error.
    static void SetUpTestSuite()
    {
        server_ = new SmtpServer(kUser, kPassword);
        started_ = server_->start();
    }
    static void TearDownTestSuite() { delete server_; }

    // The fixture's controller trusts the test certificate, as do the controllers that single
    // tests build for themselves.
    BulkMessageTest() { bulk.SetSmtpOptions(Trusting()); }

    // Adds the test CA to the trusted certificates and gives the client a fixed local host name.
    static SmtpRouteOptions Trusting()
    {
        SmtpRouteOptions o;
        o.extraCaCertificates = {TestCertificates::instance().certificate()};
        o.localHostName = QStringLiteral("client.test");
        return o;
    }
    // smtp.vdb with the test server as the default route, then the mode opened and all records found.
    void OpenWithServer(const QStringList& records)
    {
        ASSERT_TRUE(started_) << server_->error().toStdString();
        // The server is shared across the suite, so messages from earlier tests are dropped before
        // this test counts its own.
        server_->clear();
        RSMTPHost host;
        host.Id = QStringLiteral("s1");
        host.Name = QStringLiteral("Local");
        host.Host = QStringLiteral("localhost");
        // The STARTTLS port, matching the starttls Security value below.
        host.Port = server_->startTlsPort();
        host.Login = kUser;
        host.Password = ProtectPassword(kPassword);
        host.MailAgent = QStringLiteral("Velmora");
        // The only route in the file, marked as the default.
        host.Default = QStringLiteral("yes");
        host.SenderEmail = QStringLiteral("owner@form.test");
        host.Security = QStringLiteral("starttls");
        WriteProfileFile(StoreFileName::Smtp, {EncodeRecord(host)});
        WriteDatabase(records);
        OpenAndSearch(AllRecords());
    }
    // Prepares a text message through the editor: general settings, then the text.
    void PrepareText(const QString& text)
    {
        // The values are padded with spaces at both ends. TwentyRecordsReceiveTheirOwnMessage
        // still receives the subject as "Spring news", so the padding is trimmed along the way.
        general.outcomes.append(DbMessageGeneralValues{" owner@form.test ", " Shop Owner ", " Spring news "});
        // Captures the text by value, because the lambda runs later, inside commands.Run.
        window.steps = [text](DatabaseMessageEditor& editor) {
            editor.Model().SetTextFromView(text);
            return editor.Accept();
        };
        // actDBmain07 asks for the general settings first and then opens the editor window, which
        // runs the steps above.
        ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite. It is shared by every test in
    // the suite.
    static inline SmtpServer* server_ = nullptr;
    static inline bool started_ = false;

    ScriptedGeneral general;
    ScriptedTags tags;
    NoFiles chooser;
    CaretMemory caret;
    ScriptedEditorWindow window;
    RecordingProgress progress;
    RecordingStatus status;
    // The model and editor are built from the doubles declared above them, and bulk is built from
    // the editor. These three must stay after the doubles and in this order.
    MessageEditorModel model{{true, true, DatabaseTexts::RemoveAttachmentQuestion}, {messages, chooser, caret}};
    DatabaseMessageEditor editor{model, {messages, general, tags}};
    BulkMessageController bulk{mode, commands, editor, {messages, window, list, progress, agents, &status}};
};

TEST_F(BulkMessageTest, EditorRefusesUntilSettingsAndTextThenKeepsTheMessage)
{
    OpenWithServer({DbLine("r1", "a@x.org", "Ann", "5/1/2024")});
    // The first general-settings dialog is cancelled. The second, opened by ChangeGeneralSettings,
    // leaves the sender name empty.
    general.outcomes = {std::nullopt, DbMessageGeneralValues{"owner@form.test", "", "News"}};
    tags.answers = {QStringLiteral("<!=name>")};
    window.steps = [this](DatabaseMessageEditor& e) {
        EXPECT_FALSE(e.Accept()); // the first general settings were cancelled
        e.ChangeGeneralSettings();
        EXPECT_FALSE(e.Accept()); // no text
        e.Model().SetTextFromView(QStringLiteral("Dear \n"));
        e.Model().OnCursorMoved(5); // the text box reports its cursor
        // The tag goes in at the reported cursor. In "Dear \n", position 5 sits just before the
        // line break, giving "Dear <!=name>\n", which is kept below as "Dear <!=name>" without the
        // break.
        e.AddTag();
        EXPECT_TRUE(e.Accept());
        // With the sender name left empty, the summary shows the sender e-mail in its place. Each
        // summary line ends in CRLF.
        EXPECT_EQ(e.Summary(), "Subject : News\r\nSender e-mail : owner@form.test\r\nSender name : owner@form.test\r\n"
                               "Message type : text\r\nAttachment : n/a\r\n");
        return true;
    };
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    // One message for each refusal and one for success, in that order.
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::NecessaryFields, DatabaseTexts::NoMessageText,
                                          DatabaseTexts::MessagePrepared}));
    // Only the e-mail and name fields are offered as tags.
    EXPECT_EQ(tags.offered, (QList<RFormStructUnit>{{"email", "E-mail", "", ""}, {"name", "Name", "", ""}}));
    const RMailUnitOut& prepared = mode.State().PreparedMessage;
    EXPECT_EQ(prepared.Id, "correct");
    EXPECT_EQ(prepared.Text, "Dear <!=name>");
    EXPECT_EQ(prepared.SenderName, "owner@form.test");
    // The profile id comes from the fixture's current profile, and the server sender comes from
    // the route in smtp.vdb.
    EXPECT_EQ(prepared.ProfileId, "p1");
    EXPECT_EQ(prepared.ServerSenderEmail, "owner@form.test");

    // The second opening shows the text; Cancel after changes keeps the prepared message whole.
    general.outcomes = {DbMessageGeneralValues{"other@form.test", "", "Changed"}};
    // This time the steps change the settings and the text and then answer Cancel.
    window.steps = [](DatabaseMessageEditor& e) {
        e.ChangeGeneralSettings();
        e.Model().SetTextFromView(QStringLiteral("changed"));
        return false;
    };
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    // The window reopens on the prepared text, not on an empty box.
    EXPECT_EQ(window.shownText.last(), "Dear <!=name>");
    EXPECT_EQ(mode.State().PreparedMessage, prepared);
}

TEST_F(BulkMessageTest, HtmlMessageKeepsNeitherTextNorAttachment)
{
    OpenWithServer({DbLine("r1", "a@x.org", "Ann", "5/1/2024")});
    // The page sits in the temporary data folder, under a name with capitals.
    const QString page = QDir(dataHome.path()).filePath(QStringLiteral("News.html"));
    ASSERT_TRUE(WriteWholeFile(page, QStringLiteral("<p>Hello</p>")));
    general.outcomes = {DbMessageGeneralValues{"owner@form.test", "Owner", "News"}};
    window.steps = [this, page](DatabaseMessageEditor& e) {
        e.Model().SetTextFromView(QStringLiteral("typed"));
        chooser.path = page;
        // Both the attachment and the page are accepted here; after Accept, only the page is kept.
        EXPECT_TRUE(e.Model().AddAttachment());
        EXPECT_TRUE(e.Model().UseHtmlFile());
        return e.Accept();
    };
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    const RMailUnitOut& prepared = mode.State().PreparedMessage;
    EXPECT_EQ(prepared.Format, "html");
    EXPECT_EQ(prepared.HtmlPage, page); // the chosen path keeps its letter case
    // Once the HTML page is chosen, the typed text and the attachment are both dropped.
    EXPECT_TRUE(prepared.Text.isEmpty());
    EXPECT_TRUE(prepared.Attachment.isEmpty());
}

TEST_F(BulkMessageTest, SendingRefusesWithoutListMessageOrCheckedRecords)
{
    // r2 holds two addresses in its e-mail field.
    OpenWithServer({DbLine("r1", "a@x.org", "Ann", "5/1/2024"), DbLine("r2", "a@x.org, b@y.org", "Two", "5/1/2024")});
    // Records are checked, but no message has been prepared yet.
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    PrepareText(QStringLiteral("Hello"));
    // A message is prepared, but every record is unchecked.
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect02")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    // Everything is in place, and the two-address record stops the run.
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    const QStringList texts = MessageTexts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], DatabaseTexts::NoMessagePrepared);
    EXPECT_EQ(texts[1], DatabaseTexts::MessagePrepared);
    EXPECT_EQ(texts[2], DatabaseTexts::NoRecordsToSend);
    // The report names the blocking record by its id and name.
    EXPECT_TRUE(texts[3].startsWith("Nothing was sent. The record r2 (Two)")) << texts[3].toStdString();
    EXPECT_TRUE(server_->messages().isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty()); // nothing was contacted

    // With the result list emptied, both preparing and sending refuse before asking anything.
    mode.State().ResultList.Clear();
    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::NoRecordsInList, DatabaseTexts::NoRecordsInList}));
}

TEST(BulkMessageTagsTest, TagsAreFilledInOnePass)
{
    // Each case gives a text, a record's e-mail and name, and the expected result. The second and
    // third cases show the single pass: a name that is itself a tag goes in as it is and is never
    // filled again. An unclosed tag and a tag in capitals stay unchanged.
    const struct {
        const char* text;
        const char* email;
        const char* name;
        const char* filled;
    } cases[] = {
        {"To <!=name> at <!=email>.", "a@x.org", "Ann", "To Ann at a@x.org."},
        {"<!=name><!=name>", "a@x.org", "<!=name>", "<!=name><!=name>"},
        {"<!=name>", "a@x.org", "<!=email>", "<!=email>"},
        {"<!=email", "a@x.org", "Ann", "<!=email"},
        {"<!=EMAIL> stays", "a@x.org", "Ann", "<!=EMAIL> stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BulkMessage::FillTags(QString::fromUtf8(c.text), QString::fromUtf8(c.email), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.filled));
    }
    // An HTML message copied for one record keeps neither a text nor a template id.
    RMailUnitOut html;
    html.Format = QStringLiteral("html");
    html.Text = QStringLiteral("<!=name>");
    html.TemplateId = QStringLiteral("t1");
    // The literal is split before the date because a hex escape consumes every hex digit that
    // follows it, so "\x035" would become a single character.
    const RMailUnitOut copy = BulkMessage::CopyFor(html, RecordLines::SplitRecord("r9\x03\x03z@x.org\x03Zed\x03" "5/1/2024\x03"));
    // Both ids come from the record's first field.
    EXPECT_EQ(copy.Id, "r9");
    EXPECT_EQ(copy.SubmissionId, "r9");
    EXPECT_EQ(copy.RecipientEmail, "z@x.org");
    EXPECT_EQ(copy.RecipientName, "Zed");
    EXPECT_TRUE(copy.Text.isEmpty());
    EXPECT_TRUE(copy.TemplateId.isEmpty());
}

TEST_F(BulkMessageTest, TwentyRecordsReceiveTheirOwnMessage)
{
    QStringList records;
    // Names with non-ASCII letters and curly quotes check that the text goes out as UTF-8.
    for (int i = 1; i <= 20; ++i)
        records.append(DbLine(QStringLiteral("r%1").arg(i), QStringLiteral("visitor%1@site.test").arg(i),
                              QStringLiteral("J\u00fcrgen \u00c5sa %1 \u201cZo\u00eb\u201d").arg(i), "5/1/2024"));
    // A 21st record, which is unchecked below.
    records.append(DbLine("r21", "unchecked@site.test", "Nobody", "5/1/2024"));
    OpenWithServer(records);
    // The text contains a line holding just a dot, which SMTP reads as the end of the data unless
    // the sender escapes it. It must still arrive as written.
    PrepareText(QStringLiteral("Hello <!=name>,\nwe wrote to <!=email>.\n.\nBye"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    // Index 20 is r21.
    mode.State().Checked[20] = 0;
    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::AllSent});
    EXPECT_EQ(status.notes, QStringList{"20 messages sent."});
    const auto received = server_->messages();
    ASSERT_EQ(received.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QString email = QStringLiteral("visitor%1@site.test").arg(i + 1);
        const QString name = QStringLiteral("J\u00fcrgen \u00c5sa %1 \u201cZo\u00eb\u201d").arg(i + 1);
        // Messages arrive in record order, each with its own single recipient.
        EXPECT_EQ(received[i].rcptTos, QStringList{email});
        EXPECT_EQ(received[i].summary.value("subject").toString(), "Spring news");
        const QJsonObject part = received[i].summary.value("parts").toArray().first().toObject();
        EXPECT_EQ(part.value("charset").toString().toLower(), "utf-8");
        // Line ends are compared with the CRs removed.
        EXPECT_EQ(part.value("text").toString().replace("\r\n", "\n").toStdString(),
                  QStringLiteral("Hello %1,\nwe wrote to %2.\n.\nBye").arg(name, email).toStdString());
    }
    EXPECT_EQ(mode.State().Checked[0], 1); // all went out: the checks stay
    // The prepared text is kept with CRLF line ends and its tags still unfilled.
    EXPECT_EQ(mode.State().PreparedMessage.Text, "Hello <!=name>,\r\nwe wrote to <!=email>.\r\n.\r\nBye");
}

TEST_F(BulkMessageTest, PartialSendCountsAndUnchecksTheServedRecords)
{
    // The test expects the server to refuse r3's address and the run to stop there.
    OpenWithServer({DbLine("r1", "one@site.test", "One", "5/1/2024"), DbLine("r2", "two@site.test", "Two", "5/1/2024"),
                    DbLine("r3", "refused@site.test", "Three", "5/1/2024"),
                    DbLine("r4", "four@site.test", "Four", "5/1/2024")});
    PrepareText(QStringLiteral("Hello <!=name>"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    ASSERT_EQ(messages.calls.size(), 1);
    // A partial send is reported as a mistake.
    EXPECT_EQ(messages.calls[0].kind, "mistake");
    EXPECT_TRUE(messages.calls[0].text.endsWith("2 of 4 messages were sent.")) << messages.calls[0].text.toStdString();
    EXPECT_EQ(server_->messages().size(), 2);
    EXPECT_EQ(status.notes, QStringList{"2 messages sent."});
    // r1 and r2 were served and unchecked. r3, which failed, and r4, which was never tried, stay
    // checked.
    EXPECT_EQ(mode.State().Checked, (std::vector<char>{0, 0, 1, 1}));
}

TEST_F(BulkMessageTest, CancelBetweenMessagesKeepsTheRestChecked)
{
    OpenWithServer({DbLine("r1", "one@site.test", "One", "5/1/2024"), DbLine("r2", "two@site.test", "Two", "5/1/2024"),
                    DbLine("r3", "three@site.test", "Three", "5/1/2024")});
    PrepareText(QStringLiteral("Hello <!=name>"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    messages.calls.clear();
    RecordingProgress cancelling(1); // Cancel pressed after the first message went out
    // A second controller over the same mode and editor, so the cancelling progress window is the
    // one used. It is given no status port.
    BulkMessageController cancelled{mode, commands, editor, {messages, window, list, cancelling, agents}};
    cancelled.SetSmtpOptions(Trusting());
    cancelled.SendMessages();
    EXPECT_EQ(MessageTexts(), QStringList{"1 of 3 messages were sent."});
    EXPECT_EQ(server_->messages().size(), 1);
    // Only r1 went out, so only r1 was unchecked.
    EXPECT_EQ(mode.State().Checked, (std::vector<char>{0, 1, 1}));
    // The progress window is closed after the cancel.
    EXPECT_EQ(cancelling.calls.last(), "close");
}

// A progress window that lets the test act while the run goes on, once, at its first update.
class ActingProgress : public RecordingProgress {
public:
    // Records the update first and then, once shown is set, runs onUpdate. std::exchange clears
    // onUpdate before calling it, so it runs only once even if it triggers another update.
    void SetProgress(int position, const QString& text, const QString& title) override
    {
        RecordingProgress::SetProgress(position, text, title);
        if (shown && onUpdate)
            std::exchange(onUpdate, nullptr)();
    }
    std::function<void()> onUpdate;
};

// The list is searched again, all checked, and the message changed while the run goes on: the
// messages still go to the records checked when it started, with the message as it was then,
// the completion counts what the server accepted, and the new list keeps its own checks.
TEST_F(BulkMessageTest, RecipientsAndMessageAreFixedWhenTheRunStarts)
{
    // In the second case the server refuses r3, so the report counts only the two accepted
    // messages.
    const struct {
        const char* third;
        QStringList received;
        const char* report;
    } cases[] = {
        {"three@site.test", {"one@site.test", "two@site.test", "three@site.test"}, ""},
        {"refused@site.test", {"one@site.test", "two@site.test"}, "2 of 3 messages were sent."},
    };
    // One controller serves both cases, and each case reopens the mode and writes its own records.
    ActingProgress acting;
    BulkMessageController during{mode, commands, editor, {messages, window, list, acting, agents}};
    during.SetSmtpOptions(Trusting());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.third);
        OpenWithServer({DbLine("r1", "one@site.test", "One", "5/1/2024"), DbLine("r2", "two@site.test", "Two", "5/1/2024"),
                        DbLine("r3", c.third, "Three", "5/1/2024"),
                        DbLine("r4", "unchecked@site.test", "Four", "5/1/2024")});
        PrepareText(QStringLiteral("Hello <!=name>"));
        ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
        // r4 is left unchecked, so the run starts with r1 to r3.
        mode.State().Checked[3] = 0;
        // The database file is rewritten now, so the search run during the send finds x1 and y1
        // instead of the records being sent to.
        WriteDatabase({DbLine("x1", "x@other.test", "X", "5/2/2024"), DbLine("y1", "y@other.test", "Y", "5/2/2024")});
        messages.calls.clear();
        // Set again for each case, because ActingProgress clears it after one call.
        acting.onUpdate = [this] {
            // The search dialog's next answer.
            search.outcomes.append(AllRecords());
            mode.Search();
            mode.SetAllChecked(true);
            mode.State().PreparedMessage.Text = QStringLiteral("Changed <!=name>");
        };
        during.SendMessages();
        EXPECT_EQ(list.Ids(), (QStringList{"x1", "y1"})); // the new search happened during the run
        QStringList rcpts, texts;
        for (const auto& message : server_->messages()) {
            rcpts += message.rcptTos;
            texts += message.summary.value("parts").toArray().first().toObject().value("text").toString().trimmed();
        }
        EXPECT_EQ(rcpts, c.received);
        EXPECT_TRUE(texts.filter(QStringLiteral("Changed")).isEmpty()) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Hello Two")));
        ASSERT_EQ(messages.calls.size(), 1);
        // An empty report means every message was accepted.
        if (*c.report) {
            EXPECT_EQ(messages.calls[0].kind, "mistake");
            EXPECT_TRUE(messages.calls[0].text.endsWith(QLatin1String(c.report))) << messages.calls[0].text.toStdString();
        } else {
            EXPECT_EQ(messages.calls[0].text, DatabaseTexts::AllSent);
        }
        // The two new records keep the checks set during the run. The run's unchecking of served
        // records does not reach them.
        EXPECT_EQ(mode.State().Checked, (std::vector<char>{1, 1}));
    }
}

TEST_F(BulkMessageTest, HtmlPageGoesUnchangedToEveryCheckedRecord)
{
    OpenWithServer({DbLine("r1", "one@site.test", "One", "5/1/2024"), DbLine("r2", "two@site.test", "Two", "5/1/2024")});
    const QString page = QDir(dataHome.path()).filePath(QStringLiteral("news.htm"));
    // The page holds a tag, which must reach the recipients unfilled.
    ASSERT_TRUE(WriteWholeFile(page, QStringLiteral("<p>Dear <!=name></p>")));
    general.outcomes.append(DbMessageGeneralValues{"owner@form.test", "Owner", "News"});
    window.steps = [this, page](DatabaseMessageEditor& e) {
        chooser.path = page;
        EXPECT_TRUE(e.Model().UseHtmlFile());
        return e.Accept();
    };
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain07")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    const auto received = server_->messages();
    ASSERT_EQ(received.size(), 2);
    for (const auto& message : received) {
        // The page goes unchanged, with its readable text beside it for text-only mail programs.
        const QJsonArray parts = message.summary.value("parts").toArray();
        EXPECT_EQ(message.summary.value("structure").toString(), "multipart/alternative(text/plain,text/html)");
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[1].toObject().value("content_type").toString(), "text/html");
        EXPECT_TRUE(parts[1].toObject().value("text").toString().contains("<p>Dear <!=name></p>"));
        // The plain part is the page's text with the markup removed, and the tag goes with the
        // markup, leaving only "Dear" after trimming.
        EXPECT_EQ(parts[0].toObject().value("text").toString().trimmed(), "Dear");
    }
    EXPECT_EQ(received[1].rcptTos, QStringList{"two@site.test"});
}

TEST_F(BulkMessageTest, OutlookRouteSendsThroughTheAgent)
{
    // The emulated platform reports MS Outlook as installed.
    agents.SetInstalled(MailAgent::MsOutlook, true);
    // A cleared route record with only its id, name and default set. This route needs no host or
    // port.
    RSMTPHost outlook = ClearRecord<RSMTPHost>();
    outlook.Id = QStringLiteral("msoutlook");
    outlook.Name = QStringLiteral("MS Outlook");
    outlook.Default = QStringLiteral("yes");
    WriteProfileFile(StoreFileName::Smtp, {EncodeRecord(outlook)});
    WriteDatabase({DbLine("r1", "one@site.test", "One", "5/1/2024"), DbLine("r2", "two@site.test", "Two", "5/1/2024")});
    OpenAndSearch(AllRecords());
    PrepareText(QStringLiteral("Hi <!=name>"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain08")));
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::AllSent});
    // The emulated Outlook records each message it was given, in order.
    const auto& sent = agents.Outlook().sent;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].to, "one@site.test");
    // The tag is filled for each record on this route too.
    EXPECT_EQ(sent[1].body, "Hi Two");
}

} // namespace
} // namespace velmora::test
