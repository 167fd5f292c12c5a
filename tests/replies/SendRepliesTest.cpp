// "Send replies": the checks before connecting, sending through the real aiosmtpd, partial sends,
// the journal of accepted replies, and the filing of answered forms by their reply Ids.
#include "SendFixture.h"

#include "mail/transport/MailError.h"
#include "mailsupport/DovecotServer.h"
#include "foundation/StoreError.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/replies/ReplyFiling.h"
#include "submissions/replies/SentReplyJournal.h"

#include <QDir>

namespace velmora::test {
namespace {

namespace T = ReplyTexts;

// Adds nothing to SendFixture; DeleteAtSourceTest derives from it for its parameterised cases.
class SendRepliesTest : public SendFixture {};

TEST_F(SendRepliesTest, RepliesToTwentyFormsArriveFilledAndTheFormsMoveToTheDatabase)
{
    // KeepInput "yes" and KeepOutput "no": the twenty forms must reach SubmPerm, and no ReplPerm
    // file may appear.
    Keep("yes", "no");
    const QString attachment = QDir(dataHome.path()).filePath(QStringLiteral("Price list.pdf"));
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 price list");
    file.close();
    const QList<RMailUnitIn> forms = Forms(20);
    // The three fields give the template's name and city tokens their values from each form.
    WriteUsableProfile({FieldLine("email"), FieldLine("name"), FieldLine("city")});
    UseServerRoute();
    WriteSubmissions(forms);
    WriteProfileFile(StoreFileName::ReplyTemplates,
                     {TextTemplate("t1", "yes", QStringLiteral("Hej <!=name>,\r\nvelkommen fra <!=city>."), attachment)});
    OpenOperatorMode();
    ReplyToAllAndSend();

    // An empty message list means the run showed neither an error nor a count.
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(u'|').toStdString();
    const QList<ReceivedSmtpMessage> got = server.messages();
    ASSERT_EQ(got.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const ReceivedSmtpMessage& m = got.at(i);
        const RMailUnitIn& form = forms.at(i);
        EXPECT_EQ(m.rcptTos, QStringList{form.Email});
        EXPECT_EQ(m.mailFrom, QStringLiteral("shop@example.org"));
        EXPECT_EQ(Field(m.summary, "subject"), QStringLiteral("About your order"));
        ASSERT_EQ(m.summary.value(QStringLiteral("parts")).toArray().size(), 2);
        EXPECT_EQ(Field(Part(m, 0), "charset").toLower(), QStringLiteral("utf-8"));
        // The received text's CRLF line ends are turned into LF before comparing. The city value
        // keeps its tag-shaped text, so a value is inserted once and never expanded again.
        EXPECT_EQ(Field(Part(m, 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed(),
                  QStringLiteral("Hej %1,\nvelkommen fra Tromsø <!=name>.").arg(form.Name));
        EXPECT_EQ(Field(Part(m, 1), "filename"), QStringLiteral("Price list.pdf"));
        // Part 1 is the attachment; its base64 payload must decode to the bytes written above.
        EXPECT_EQ(QByteArray::fromBase64(Field(Part(m, 1), "payload").toLatin1()), QByteArray("%PDF-1.4 price list"));
    }
    EXPECT_TRUE(StoredLines(StoreFileName::SubmTemp).isEmpty());
    EXPECT_TRUE(StoredLines(StoreFileName::ReplTemp).isEmpty());
    const QList<RDatabaseUnit> database = StoredDatabase();
    ASSERT_EQ(database.size(), 20);
    // The last record has Id m20, an empty second field, and the form's email, name and date.
    EXPECT_EQ(database.at(19), (RDatabaseUnit{"m20", {}, forms.at(19).Email, forms.at(19).Name, forms.at(19).Date}));
    EXPECT_EQ(DecodeRecords<RMailUnitIn>(StoredLines(StoreFileName::SubmPerm)).size(), 20);
    EXPECT_FALSE(QFile::exists(ProfileFilePath(ProfileId, StoreFileName::ReplPerm)));
    // After a filing that succeeds, no journal file is left.
    EXPECT_FALSE(QFile::exists(SentReplyJournal(op.ProfileFolder).Path()));
    EXPECT_EQ(Caption(QStringLiteral("actRepliesCurrent")), QStringLiteral("Total replies : 0"));
}

TEST_F(SendRepliesTest, ARefusedRecipientFilesTheRepliesSentBeforeItAndKeepsTheRest)
{
    // The opposite keep settings, so ReplPerm is written and SubmPerm is not.
    Keep("no", "yes");
    WriteUsableProfile({FieldLine("email"), FieldLine("name"), FieldLine("city")});
    UseServerRoute();
    // The third form's address is the refused one, so the run stops after two messages.
    WriteSubmissions(Forms(5, QStringLiteral("3")));
    WriteProfileFile(StoreFileName::ReplyTemplates, {TextTemplate("t1", "yes", QStringLiteral("Hi <!=name>"))});
    OpenOperatorMode();
    EditorOk();
    commands.Run(QStringLiteral("actSubmMain04"));
    try {
        sending.SendReplies();
        FAIL() << "the refused recipient must end the run with its error";
    } catch (const MailError& e) {
        // The error text ends with the count, 2 of 5, and carries the server's 550 reply.
        EXPECT_TRUE(e.result().text.endsWith(QStringLiteral("2 of 5 replies were sent."))) << e.what();
        EXPECT_TRUE(e.result().serverReply.contains(QStringLiteral("550")));
    }
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(status.notes, QStringList{"2 replies sent."});
    const QList<RMailUnitOut> outbox = StoredReplies();
    // The refused reply and the two after it stay, with m3 first.
    ASSERT_EQ(outbox.size(), 3);
    EXPECT_EQ(outbox.at(0).SubmissionId, QStringLiteral("m3"));
    EXPECT_EQ(StoredSubmissions().size(), 3);
    // Two records and two kept replies, matching the two messages the server got.
    EXPECT_EQ(StoredDatabase().size(), 2);
    EXPECT_EQ(DecodeRecords<RMailUnitOut>(StoredLines(StoreFileName::ReplPerm)).size(), 2);
    EXPECT_FALSE(QFile::exists(ProfileFilePath(ProfileId, StoreFileName::SubmPerm)));
    EXPECT_FALSE(QFile::exists(SentReplyJournal(op.ProfileFolder).Path()));
}

TEST_F(SendRepliesTest, CancelStopsBetweenMessagesAndFilesWhatWentOut)
{
    WriteUsableProfile({FieldLine("email"), FieldLine("name"), FieldLine("city")});
    UseServerRoute();
    WriteSubmissions(Forms(4));
    WriteProfileFile(StoreFileName::ReplyTemplates, {TextTemplate("t1", "yes", QStringLiteral("Hi"))});
    OpenOperatorMode();
    RecordingProgress cancelling(1); // Cancel pressed once the first message is reported
    // A second controller with the cancelling progress; the fixture's own controller is not used
    // here.
    SendRepliesController cancelled{op, commands, {messages, cancelling, agents, &status}};
    EditorOk();
    commands.Run(QStringLiteral("actSubmMain04"));
    messages.calls.clear();
    cancelled.SendReplies();
    // Cancel after the first message: one sent, three left in the outbox, one record filed.
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(MessageTexts(), QStringList{SendRepliesController::SentCountText(1, 4)});
    EXPECT_EQ(status.notes, QStringList{"1 reply sent."});
    EXPECT_EQ(StoredReplies().size(), 3);
    EXPECT_EQ(StoredDatabase().size(), 1);
}

TEST_F(SendRepliesTest, AnHtmlPageGoesOutAsHtmlAlsoBesideAnAttachment)
{
    WriteUsableProfile();
    UseServerRoute();
    const QDir dir(dataHome.path());
    QFile page(dir.filePath(QStringLiteral("Offer.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page is UTF-8 bytes; the plain part must carry the same text without its tags.
    page.write("<p>Sp\xc3\xa6t offer</p>\n");
    page.close();
    QFile attachment(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write("AB");
    attachment.close();
    WriteSubmissions(Forms(2));
    LineList replies;
    for (int i = 1; i <= 2; ++i) {
        RMailUnitOut r = DecodeRecord<RMailUnitOut>(ReplyLine(QStringLiteral("r%1").arg(i), QStringLiteral("m%1").arg(i),
                                                              QStringLiteral("visitor%1@example.org").arg(i)));
        r.SenderEmail = QStringLiteral("shop@example.org");
        r.Format = QStringLiteral("html");
        r.HtmlPage = page.fileName();
        // Only the second reply has an attachment, so the two messages must differ in structure.
        r.Attachment = i == 2 ? attachment.fileName() : QString();
        replies.append(EncodeRecord(r));
    }
    WriteProfileFile(StoreFileName::ReplTemp, replies);
    OpenOperatorMode();
    commands.Run(QStringLiteral("actSubmMain03"));

    const QList<ReceivedSmtpMessage> got = server.messages();
    ASSERT_EQ(got.size(), 2);
    // The page travels with its readable text as the alternative for text-only mail programs.
    EXPECT_EQ(Field(got.at(0).summary, "structure"), QStringLiteral("multipart/alternative(text/plain,text/html)"));
    EXPECT_EQ(Field(Part(got.at(0), 0), "text").trimmed(), QStringLiteral("Sp\u00e6t offer"));
    EXPECT_EQ(Field(Part(got.at(0), 1), "text").trimmed(), QStringLiteral("<p>Sp\u00e6t offer</p>"));
    EXPECT_EQ(Field(got.at(1).summary, "structure"),
              QStringLiteral("multipart/mixed(multipart/alternative(text/plain,text/html),application/octet-stream)"));
    EXPECT_EQ(Field(Part(got.at(1), 0), "text").trimmed(), QStringLiteral("Sp\u00e6t offer"));
    EXPECT_EQ(Field(Part(got.at(1), 1), "text").trimmed(), QStringLiteral("<p>Sp\u00e6t offer</p>"));
    // In the summary the parts are listed flat in order: plain text, HTML, then the attachment at
    // index 2.
    EXPECT_EQ(QByteArray::fromBase64(Field(Part(got.at(1), 2), "payload").toLatin1()), QByteArray("AB"));
}

TEST_F(SendRepliesTest, AValueCannotEndTheMessageOrSmuggleACommand)
{
    WriteUsableProfile({FieldLine("email"), FieldLine("name"), FieldLine("city")});
    UseServerRoute();
    QList<RMailUnitIn> forms = Forms(1);
    // The city value holds a lone dot line, SMTP command lines and bare CRs.
    forms[0].Body = QStringLiteral("<!city>Oslo\n.\nMAIL FROM:<evil@x.test>\r\nRCPT TO:<victim@x.test>\r.\r</!city>");
    WriteSubmissions(forms);
    WriteProfileFile(StoreFileName::ReplyTemplates, {TextTemplate("t1", "yes", QStringLiteral("From <!=city> with love"))});
    OpenOperatorMode();
    ReplyToAllAndSend();
    const QList<ReceivedSmtpMessage> got = server.messages();
    ASSERT_EQ(got.size(), 1);
    // The one recipient is the form's address; the RCPT line inside the value must not become a
    // second recipient.
    EXPECT_EQ(got.at(0).rcptTos, QStringList{forms[0].Email});
    const QString text = Field(Part(got.at(0), 0), "text").replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // After the CRLF to LF turn, each bare CR reads as a line break, and the dot lines stay part
    // of the text.
    EXPECT_EQ(text.trimmed(),
              QStringLiteral("From Oslo\n.\nMAIL FROM:<evil@x.test>\nRCPT TO:<victim@x.test>\n.\n with love"));
}

TEST_F(SendRepliesTest, ABadReplyStopsTheRunBeforeConnecting)
{
    WriteUsableProfile({FieldLine("email"), FieldLine("name")});
    UseServerRoute();
    QList<RMailUnitIn> forms = Forms(3);
    // Two addresses in one email field make this reply bad; the shown message must name its
    // person.
    forms[1].Email = QStringLiteral("a@example.org, b@example.org");
    forms[1].Name = QStringLiteral("Two People");
    WriteSubmissions(forms);
    WriteProfileFile(StoreFileName::ReplyTemplates, {TextTemplate("t1", "yes", QStringLiteral("Hi"))});
    OpenOperatorMode();
    EditorOk();
    commands.Run(QStringLiteral("actSubmMain04"));
    messages.calls.clear();
    const auto before = Snapshot();
    commands.Run(QStringLiteral("actSubmMain03"));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts().at(0).contains(QStringLiteral("Two People"))) << MessageTexts().at(0).toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
    // No server message, no progress call and byte-equal files: the check runs before any
    // connection.
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_EQ(Snapshot(), before);
}

// What an interrupted run journalled is filed once at the next opening, whatever the outbox
// holds by then: a reply still there is filed normally, a reply whose line is gone still files
// its form (the visitor was answered), a line naming neither changes nothing. Nothing is sent.
TEST_F(SendRepliesTest, RepliesJournalledBeforeACrashAreFiledUnsentAtTheNextOpening)
{
    WriteUsableProfile();
    UseServerRoute();
    Keep("yes", "yes");
    QList<RMailUnitIn> forms = Forms(3);
    // Only forms 1 and 2 are marked replied; m3 is filed anyway, because its Id is in the journal.
    forms[0].Replied = forms[1].Replied = QStringLiteral("yes");
    WriteSubmissions(forms);
    WriteProfileFile(StoreFileName::ReplTemp, {ReplyLine("m1abc", "m1", "visitor1@example.org"),
                                               ReplyLine("m2abc", "m2", "visitor2@example.org")});
    const SentReplyJournal journal(ProfileFolder(ProfileId));
    // Three journal lines: m2abc is in the outbox, m3gone's reply is not, and zzzxyz names neither
    // a reply nor a form.
    ASSERT_TRUE(journal.Append(QStringLiteral("m2abc"), QStringLiteral("m2")).isEmpty());
    ASSERT_TRUE(journal.Append(QStringLiteral("m3gone"), QStringLiteral("m3")).isEmpty());
    ASSERT_TRUE(journal.Append(QStringLiteral("zzzxyz"), QStringLiteral("zzz")).isEmpty());

    OpenOperatorMode();

    EXPECT_TRUE(server.messages().isEmpty());
    // m1abc was never journalled, so it stays unsent in the outbox.
    EXPECT_EQ(StoredLines(StoreFileName::ReplTemp), QStringList{ReplyLine("m1abc", "m1", "visitor1@example.org")});
    EXPECT_EQ(StoredSubmissions(), QList<RMailUnitIn>{forms.at(0)});
    QStringList filed;
    for (const RDatabaseUnit& record : StoredDatabase())
        filed.append(record.Id);
    EXPECT_EQ(filed, (QStringList{"m2", "m3"}));
    // forms.mid(1) is m2 then m3, the two forms the journal named.
    EXPECT_EQ(StoredLines(StoreFileName::SubmPerm), EncodeRecords(forms.mid(1)));
    // Only m2abc is kept, because m3gone had no outbox line to keep.
    EXPECT_EQ(StoredLines(StoreFileName::ReplPerm), QStringList{ReplyLine("m2abc", "m2", "visitor2@example.org")});
    EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
    EXPECT_EQ(list.rows.size(), 1);
    // The journal is removed once its lines are filed, so the next opening files nothing again.
    EXPECT_FALSE(journal.Exists());

    OpenOperatorMode(); // filed once: a second opening finds nothing more to do
    // Still two records; a repeat opening would add two more if the journal were left.
    EXPECT_EQ(StoredDatabase().size(), 2);
}

TEST_F(SendRepliesTest, EmptyOutboxAndARouteThatFailsWithoutAnErrorChangeNothing)
{
    WriteUsableProfile();
    WriteSubmissions(Forms(1));
    OpenOperatorMode();
    commands.Run(QStringLiteral("actSubmMain03"));
    // With an empty outbox nothing is sent, and only the nothing-to-send text is shown.
    EXPECT_EQ(MessageTexts(), QStringList{T::NothingToSend});

    RMailUnitOut reply = DecodeRecord<RMailUnitOut>(ReplyLine("m1abc", "m1", "visitor1@example.org"));
    reply.SenderEmail = QStringLiteral("shop@example.org");
    WriteProfileFile(StoreFileName::ReplTemp, {EncodeRecord(reply)});
    // Setting the list by hand keeps memory equal to the file without opening again.
    op.ReplyList = StoredLines(StoreFileName::ReplTemp);
    op.OutgoingRoute.Id = QStringLiteral("undefined"); // an agent row naming no agent
    const auto before = Snapshot();
    messages.calls.clear();
    commands.Run(QStringLiteral("actSubmMain03"));
    // The route fails without an error: only the route text is shown, and the files stay
    // byte-equal.
    EXPECT_EQ(MessageTexts(), QStringList{T::RouteFailed});
    EXPECT_EQ(Snapshot(), before);
}

struct SourceCase {
    const char* label;
    // The password is written into the POP3 record, so a wrong one makes the login fail.
    const char* password;  // the POP3 password the profile stores
    int leftAtSource;      // messages the POP3 server still holds afterwards
    // Whether exactly one message is expected to be shown.
    bool failureTold;
};

class DeleteAtSourceTest : public SendRepliesTest, public ::testing::WithParamInterface<SourceCase> {};

// "DelOrder" "send": the answered messages go from the POP3 source after the filing; a failure
// there is told and undoes nothing.
TEST_P(DeleteAtSourceTest, AnsweredMessagesLeaveTheSource)
{
    // Skips when no POP3 server can be run here.
    if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << qPrintable(reason);
    DovecotServer pop3;
    ASSERT_TRUE(pop3.start()) << qPrintable(pop3.error());
    QList<RMailUnitIn> forms = Forms(3);
    for (int i = 0; i < 3; ++i) {
        // The Ids are the Message-Id values that the source messages carry, so deletion can find
        // each answered one.
        forms[i].Id = QStringLiteral("<r%1@site.example>").arg(i + 1);
        ASSERT_TRUE(pop3.addMessage(QStringLiteral("From: f@site.example\r\nTo: o@site.example\r\nMessage-Id: %1\r\n"
                                                   "Subject: s\r\n\r\n<!tbID>p1</!tbID>\r\n").arg(forms[i].Id).toUtf8()));
    }
    WriteUsableProfile();
    UseServerRoute();
    RPOP3Host source{QStringLiteral("pop1"), QStringLiteral("Local"), QStringLiteral("127.0.0.1"), pop3.plainPort(),
                     DovecotServer::login(), QString::fromLatin1(GetParam().password), QStringLiteral("yes"),
                     QStringLiteral("none")};
    WriteProfileFile(StoreFileName::Pop3, {EncodeRecord(source)});
    // DelOrder "send" is the only general setting written for this test.
    WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=send")});
    WriteSubmissions(forms);
    LineList replies;
    // Replies for forms 0 and 2 only. With the right password r1 and r3 are deleted and r2 stays;
    // with a wrong one all three stay, one message is shown, and the filing still stands.
    for (int i : {0, 2}) {
        RMailUnitOut r = DecodeRecord<RMailUnitOut>(ReplyLine(QStringLiteral("x%1").arg(i), forms[i].Id, forms[i].Email));
        r.SenderEmail = QStringLiteral("shop@example.org");
        replies.append(EncodeRecord(r));
    }
    WriteProfileFile(StoreFileName::ReplTemp, replies);
    OpenOperatorMode();

    commands.Run(QStringLiteral("actSubmMain03"));

    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(StoredDatabase().size(), 2);
    EXPECT_TRUE(StoredReplies().isEmpty());
    EXPECT_EQ(pop3.storedMessages().size(), GetParam().leftAtSource);
    EXPECT_EQ(MessageTexts().size(), GetParam().failureTold ? 1 : 0) << MessageTexts().join(u'|').toStdString();
    if (GetParam().leftAtSource == 1)
        EXPECT_TRUE(pop3.storedMessages().at(0).contains("<r2@site.example>"));
}

// The label becomes each case's test name.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteAtSourceTest, ::testing::Values(
    SourceCase{"deleted_by_message_id", "Pa55-w0rd", 1, false},
    SourceCase{"refused_login_is_told", "wrong", 3, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Filing alone, on a state built by hand: which lines go where.
class ReplyFilingTest : public ReplyFixture {
protected:
    // Only the profile is written and opened; each test sets op's lists and settings by hand and
    // calls the filing directly, without any send.
    void SetUp() override
    {
        WriteUsableProfile();
        OpenOperatorMode();
    }
    static QString SubmissionLine(const QString& id, const QString& email)
    {
        return EncodeRecord(Submission(id, email));
    }
};

// Builds an AcceptedReply from a reply line: its Id, its SubmissionId and the line itself.
AcceptedReply Accepted(const QString& line)
{
    const RMailUnitOut reply = DecodeRecord<RMailUnitOut>(line);
    return {reply.Id, reply.SubmissionId, line};
}

TEST_F(ReplyFilingTest, TwoRepliesToOneFormAndAFormThatIsGone)
{
    op.ProfileSettings.SetValue(QStringLiteral("KeepInput"), QStringLiteral("yes"));
    op.ProfileSettings.SetValue(QStringLiteral("KeepOutput"), QStringLiteral("yes"));
    const QString older = SubmissionLine("s1", "old@example.org");
    const QString later = SubmissionLine("s1", "new@example.org");
    const QString other = SubmissionLine("s2", "b@example.org");
    // Two lines share Id s1, and r2 names a form that is not there.
    op.SubmissionList = {older, other, later};
    op.ReplyList = {ReplyLine("r1", "s1", "x"), ReplyLine("r2", "gone", "y"), ReplyLine("r3", "s2", "z"),
                    ReplyLine("r4", "s1", "w")};
    WriteProfileFile(StoreFileName::DbMain, {EncodeRecord(RDatabaseUnit{"d0", {}, "a@b", "A", {}})});

    const ReplyFiling::Result result = ReplyFiling::File(
        op, {Accepted(op.ReplyList.at(0)), Accepted(op.ReplyList.at(1)), Accepted(op.ReplyList.at(3))});

    // Three replies leave the outbox, but s1 is filed twice and the gone form not at all.
    EXPECT_EQ(result.repliesRemoved, 3);
    EXPECT_EQ(result.filedSubmissions, (QStringList{"s1", "s1"}));
    EXPECT_EQ(StoredLines(StoreFileName::ReplTemp), QStringList{ReplyLine("r3", "s2", "z")});
    EXPECT_EQ(StoredLines(StoreFileName::SubmTemp), QStringList{other});
    // Both lines with Id s1 are kept, the later first; the archive emails follow that order too.
    EXPECT_EQ(StoredLines(StoreFileName::SubmPerm), (QStringList{later, older}));
    EXPECT_EQ(StoredLines(StoreFileName::ReplPerm),
              (QStringList{ReplyLine("r1", "s1", "x"), ReplyLine("r2", "gone", "y"), ReplyLine("r4", "s1", "w")}));
    QStringList emails;
    for (const RDatabaseUnit& d : StoredDatabase())
        emails.append(d.Email);
    EXPECT_EQ(emails, (QStringList{"a@b", "new@example.org", "old@example.org"}));
    EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
    EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
}

// The outbox changed between the send and the filing (a reply deleted, another added in front):
// exactly the replies that went out are filed, found by their Ids, never by their old places.
TEST_F(ReplyFilingTest, FilesTheAcceptedRepliesByIdInAnOutboxThatChanged)
{
    op.ProfileSettings.SetValue(QStringLiteral("KeepOutput"), QStringLiteral("yes"));
    op.SubmissionList = {SubmissionLine("s1", "a@x"), SubmissionLine("s2", "b@x"), SubmissionLine("s3", "c@x"),
                         SubmissionLine("s4", "d@x")};
    const QString r1 = ReplyLine("r1", "s1", "a@x");
    const QString r2 = ReplyLine("r2", "s2", "b@x");
    const QString r3 = ReplyLine("r3", "s3", "c@x");
    const QString r4 = ReplyLine("r4", "s4", "d@x");
    op.ReplyList = {r1, r2, r3};
    const QList<AcceptedReply> wentOut{Accepted(r1), Accepted(r3)}; // the run's places 0 and 2
    op.ReplyList = {r4, r2, r3}; // meanwhile r1 was deleted and r4 prepared

    ReplyFiling::File(op, wentOut);

    // r4 and r2 stay; r1 is filed by its Id though its place now holds r4.
    EXPECT_EQ(StoredLines(StoreFileName::ReplTemp), (QStringList{r4, r2}));
    // s1 and s3 left with their replies; s2 and s4 still wait.
    EXPECT_EQ(StoredLines(StoreFileName::SubmTemp), (QStringList{SubmissionLine("s2", "b@x"), SubmissionLine("s4", "d@x")}));
    QStringList filed;
    for (const RDatabaseUnit& d : StoredDatabase())
        filed.append(d.Id);
    EXPECT_EQ(filed, (QStringList{"s1", "s3"}));
    EXPECT_EQ(StoredLines(StoreFileName::ReplPerm), (QStringList{r1, r3})); // what was sent is kept
    EXPECT_EQ(op.ReplyList, (QStringList{r4, r2}));
}

// dbmain.vdb is only appended to: filing never reads it, so its lines stay byte for byte as they
// were (a name stored in Latin-1 by another program, a line that is no record).
TEST_F(ReplyFilingTest, AppendsToTheArchiveWithoutReadingIt)
{
    // A record whose name has a Latin-1 byte, then a line that is no record.
    const QByteArray archive("d0\x03" "\x03" "a@b\x03" "Jos\xe9\x03" "\x03\r\nnot a record at all\r\n");
    QFile file(op.DbMainPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    op.SubmissionList = {SubmissionLine("s1", "a@example.org")};
    op.ReplyList = {ReplyLine("r1", "s1", "x")};
    ReplyFiling::File(op, {Accepted(op.ReplyList.at(0))});
    QFile stored(op.DbMainPath);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    // The old bytes come first, unchanged, and the filed record s1 is the last line.
    EXPECT_TRUE(bytes.startsWith(archive));
    EXPECT_EQ(DecodeRecord<RDatabaseUnit>(LoadLineList(op.DbMainPath).last()).Id, QStringLiteral("s1"));
}

// Filing keeps the Id index of dbmain.vdb current, so the next receive finds the filed forms
// without reading the archive whole; what it holds is what a rebuild writes.
TEST_F(ReplyFilingTest, KeepsACurrentArchiveIdIndexCurrent)
{
    WriteProfileFile(StoreFileName::DbMain, {EncodeRecord(RDatabaseUnit{"d0", {}, "a@b", "A", {}})});
    // A rebuild first, so there is an index for the filing to keep current.
    ASSERT_TRUE(ArchivedIdIndex::Rebuild(op.DbMainPath));
    op.SubmissionList = {SubmissionLine("s1", "a@example.org"), SubmissionLine("s2", "b@example.org")};
    op.ReplyList = {ReplyLine("r1", "s1", "x")};

    ReplyFiling::File(op, {Accepted(op.ReplyList.at(0))});

    // An empty optional means the index could not be used; s2 was not filed, so only d0 and s1 may
    // be found.
    const std::optional<QSet<QString>> found = ArchivedIdIndex::Candidates(op.DbMainPath, {"d0", "s1", "s2"});
    ASSERT_TRUE(found) << "the index was left stale";
    EXPECT_EQ(*found, (QSet<QString>{"d0", "s1"}));
    const auto indexBytes = [&] {
        QFile index(ArchivedIdIndex::PathFor(op.DbMainPath));
        return index.open(QIODevice::ReadOnly) ? index.readAll() : QByteArray();
    };
    const QByteArray held = indexBytes();
    ASSERT_FALSE(held.isEmpty());
    // A fresh rebuild must write the same bytes that the filing left.
    ASSERT_TRUE(ArchivedIdIndex::Rebuild(op.DbMainPath));
    EXPECT_EQ(indexBytes(), held);
}

} // namespace
} // namespace velmora::test
