// Removing, archiving and correcting e-mails, in the list (check boxes) and in the form view
// (current form): files written, index rules after a removal, replies that go with their forms.
#include "OperatorFixture.h"

#include "foundation/StoreError.h"

namespace velmora::test {
namespace disposal_test {

// The exact question every removal and archiving asks before it acts; the tests compare message
// texts with it verbatim.
const QString Confirm = QStringLiteral("Be advised that both the submission form and its reply will be deleted. "
                                       "Do you want to proceeed?");

// Id lists let one comparison check both which forms are stored and their order.
QStringList Ids(const QList<RMailUnitIn>& submissions)
{
    QStringList ids;
    for (const auto& s : submissions)
        ids.append(s.Id);
    return ids;
}

QStringList ReplyIds(const QList<RMailUnitOut>& replies)
{
    QStringList ids;
    for (const auto& r : replies)
        ids.append(r.Id);
    return ids;
}

// Four forms m1..m4; m2 has two replies (r1 before r3), m4 one (r2).
class DisposalFixture : public OperatorFixture {
protected:
    // The profile is written first so that the form and reply files land in it; OpenOperatorMode
    // comes last, after every file exists.
    void SetUp() override
    {
        WriteUsableProfile();
        QList<RMailUnitIn> forms;
        for (int i = 1; i <= 4; ++i)
            forms.append(Submission(QStringLiteral("m%1").arg(i), QStringLiteral("v%1@x.org").arg(i), QStringLiteral("V%1").arg(i)));
        WriteSubmissions(forms);
        WriteProfileFile(StoreFileName::ReplTemp, {ReplyLine(QStringLiteral("r1"), QStringLiteral("m2"), QStringLiteral("v2@x.org")),
                                                   ReplyLine(QStringLiteral("r2"), QStringLiteral("m4"), QStringLiteral("v4@x.org")),
                                                   ReplyLine(QStringLiteral("r3"), QStringLiteral("m2"), QStringLiteral("v2@x.org"))});
        OpenOperatorMode();
    }
    // Clearing the recorded messages after opening the form lets each test see only the messages
    // of the command under test.
    void ShowForm(int index)
    {
        Choose(index);
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
        messages.calls.clear();
    }
};

// One form-view case. For example, RemoveLastShowsFirst keeps m1..m3, removes index 2 (m3) and
// expects index 0 with m1 shown.
struct FormViewCase {
    const char* name;
    const char* command;
    int forms;     // forms kept of the four (the first ones)
    int removed;   // index removed in the form view
    int nextIndex; // CurrentFormIndex afterwards
    std::optional<QString> nextId; // form shown afterwards; none: back in the list
};

class FormViewDisposal : public DisposalFixture, public ::testing::WithParamInterface<FormViewCase> {};

TEST_P(FormViewDisposal, MovesOnByTheIndexRules)
{
    const FormViewCase& c = GetParam();
    // Only the in-memory list is trimmed, while the files still hold four forms; the stored count
    // of forms - 1 therefore shows that the command writes the trimmed list.
    op.SubmissionList = op.SubmissionList.mid(0, c.forms);
    ShowForm(c.removed);
    // The Id is read before the command runs, because afterwards that index holds another form or
    // none.
    const QString removedId = DecodeRecord<RMailUnitIn>(op.SubmissionList[c.removed]).Id;

    ASSERT_TRUE(commands.Run(QString::fromLatin1(c.command)));

    EXPECT_EQ(MessageTexts(), QStringList{Confirm});
    EXPECT_FALSE(Ids(StoredSubmissions()).contains(removedId));
    EXPECT_EQ(StoredSubmissions().size(), c.forms - 1);
    EXPECT_EQ(op.CurrentFormIndex, c.nextIndex);
    EXPECT_EQ(list.rows.size(), c.forms - 1); // the list behind the view and the counters follow
    EXPECT_EQ(Caption(QStringLiteral("actRecordsTotal")), QStringLiteral("Total forms : %1").arg(c.forms - 1));
    if (c.nextId) {
        EXPECT_EQ(view.page, 8);
        EXPECT_EQ(op.CurrentSubmission.Id, *c.nextId);
        // The title counts from one: nextIndex 1 gives "#2".
        EXPECT_EQ(view.title, QStringLiteral("CURRENT FORM : #%1").arg(c.nextIndex + 1));
    } else {
        // With no form left, the view falls back to the empty list mode.
        EXPECT_EQ(view.page, 7);
        EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-list"));
        EXPECT_TRUE(list.rows.isEmpty());
    }
    // Only actSubmList06 archives; actSubmList05 must leave the archive empty.
    const bool archived = QString::fromLatin1(c.command) == QLatin1String("actSubmList06");
    EXPECT_EQ(StoredDatabase().size(), archived ? 1 : 0);
    if (archived) {
        EXPECT_EQ(StoredDatabase().value(0).Id, removedId);
    }
}

INSTANTIATE_TEST_SUITE_P(
    IndexRules, FormViewDisposal,
    ::testing::Values(FormViewCase{"RemoveOnlyForm", "actSubmList05", 1, 0, -1, std::nullopt},
                      FormViewCase{"ArchiveOnlyForm", "actSubmList06", 1, 0, -1, std::nullopt},
                      FormViewCase{"RemoveLastShowsFirst", "actSubmList05", 3, 2, 0, QStringLiteral("m1")},
                      FormViewCase{"ArchiveLastShowsFirst", "actSubmList06", 3, 2, 0, QStringLiteral("m1")},
                      FormViewCase{"RemoveMiddleShowsFollower", "actSubmList05", 4, 1, 1, QStringLiteral("m3")},
                      FormViewCase{"ArchiveMiddleShowsFollower", "actSubmList06", 4, 1, 1, QStringLiteral("m3")}),
    [](const auto& info) { return std::string(info.param.name); });

// A removal in the form view rebuilds the list behind it: no check survives to a later command.
TEST_F(DisposalFixture, FormViewRemovalClearsTheChecks)
{
    // Both commands run on the same fixture: the first pass removes m2 at index 1, and the second
    // then finds m3 at index 1, which is why m1 and m4 remain.
    for (const char* command : {"actSubmList05", "actSubmList06"}) {
        SCOPED_TRACE(command);
        ShowForm(1);
        // Rows are checked in the list behind the view, but only the current form goes each time,
        // as the final two Ids show.
        list.Check({0, 1, 2});
        ASSERT_TRUE(commands.Run(QString::fromLatin1(command)));
        EXPECT_TRUE(list.CheckedSubmissionRows().isEmpty());
    }
    EXPECT_EQ(Ids(StoredSubmissions()), QStringList({QStringLiteral("m1"), QStringLiteral("m4")}));
}

// An address that is not valid is refused while the dialog stays open with the typed text; the
// address typed next completes the correction.
TEST_F(DisposalFixture, InvalidAddressKeepsTheDialogOpenWithTheText)
{
    ShowForm(1);
    // The first answer is refused; the second completes the correction in the same dialog.
    emailDialog.answers = {QStringLiteral(" W@X.org\nBcc: a@b.c"), QStringLiteral("w@x.org")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_Form")));
    EXPECT_EQ(emailDialog.shown, QStringList{QStringLiteral("v2@x.org")}); // shown once, kept open
    EXPECT_EQ(emailDialog.keptOpenWith, QStringList{QStringLiteral(" W@X.org\nBcc: a@b.c")});
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("mistake"));
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION RESTRICTED"));
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("\"w@x.org\nbcc: a@b.c\" is not a valid e-mail address."));
    EXPECT_EQ(StoredSubmissions().value(1).Email, QStringLiteral("w@x.org"));
    EXPECT_EQ(form.email, QStringLiteral("w@x.org"));
}

TEST_F(DisposalFixture, RemovingCheckedFormsKeepsTheOthersInOrderAndTakesOnlyTheLaterReply)
{
    // Form m4 is current while rows 1 and 2 (m2 and m3) are checked.
    Choose(3);
    list.Check({1, 2});
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList05")));

    EXPECT_EQ(MessageTexts(), QStringList{Confirm});
    EXPECT_EQ(Ids(StoredSubmissions()), QStringList({QStringLiteral("m1"), QStringLiteral("m4")}));
    // m2 owned r1 and r3, yet only r3 goes; r1 stays beside m4's r2.
    EXPECT_EQ(ReplyIds(StoredReplies()), QStringList({QStringLiteral("r1"), QStringLiteral("r2")}));
    // The in-memory list and the file must hold the same lines afterwards.
    EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    EXPECT_EQ(list.rows.size(), 2);
    // The index is not moved; pointing past the list, it leaves no form current.
    EXPECT_EQ(op.CurrentFormIndex, -1);
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(Caption(QStringLiteral("actRepliesCurrent")), QStringLiteral("Total replies : 2"));
    // Removal never writes the archive.
    EXPECT_TRUE(StoredDatabase().isEmpty());
}

TEST_F(DisposalFixture, ArchivingTwoCheckedFormsAppendsTheirRecordsInListOrder)
{
    RDatabaseUnit earlier{QStringLiteral("old"), QString(), QStringLiteral("o@x.org"), QStringLiteral("O"),
                          QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))};
    // An archive record that already exists, which archiving must leave first and unchanged.
    WriteProfileFile(StoreFileName::DbMain, {EncodeRecord(earlier)});
    // Rows are checked as 3 then 0, but the records are appended in list order: m1 before m4.
    list.Check({3, 0});
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));

    const QList<RDatabaseUnit> records = StoredDatabase();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0], earlier);
    const RMailUnitIn first = Submission(QStringLiteral("m1"), QStringLiteral("v1@x.org"), QStringLiteral("V1"));
    // An archive record carries the form's Id, an empty second field, and the form's address, name
    // and date.
    EXPECT_EQ(records[1], (RDatabaseUnit{QStringLiteral("m1"), QString(), first.Email, first.Name, first.Date}));
    EXPECT_EQ(records[2].Id, QStringLiteral("m4"));
    EXPECT_EQ(records[2].Email, QStringLiteral("v4@x.org"));
    EXPECT_EQ(Ids(StoredSubmissions()), QStringList({QStringLiteral("m2"), QStringLiteral("m3")}));
    // Archiving m1 and m4 takes m4's reply r2 with it.
    EXPECT_EQ(ReplyIds(StoredReplies()), QStringList({QStringLiteral("r1"), QStringLiteral("r3")}));
    // The archived records are not loaded into the in-memory database list.
    EXPECT_TRUE(op.DatabaseList.isEmpty());
}

// A large archive as years leave it (Latin-1 text from old versions, lone LF line ends, a last
// line without its end): archiving adds its records behind the old bytes, which stay byte for byte.
TEST_F(DisposalFixture, ArchivingIntoALargeArchiveKeepsItsBytes)
{
    QByteArray old;
    // Reserving 24 MiB above the 20 MiB loop bound keeps the appends from reallocating; the loop
    // stops at the first line that reaches 20 MiB.
    old.reserve(24 << 20);
    for (int i = 0; old.size() < (20 << 20); ++i)
        old += "old" + QByteArray::number(i) + "\x03\x03v" + QByteArray::number(i) + "@x.org\x03Fran\xe7ois\x03"
             + "5/1/2024 10:00:00 AM\x03" + (i % 7 ? "\r\n" : "\n");
    // The last line has no line end, so the command must end it before appending.
    old += "last\x03\x03l@x.org\x03L\x03" "5/2/2024\x03";
    {
        QFile file(op.DbMainPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(old), old.size());
    }
    // Rows 0 and 2 are m1 and m3, so those are the two records that should appear.
    list.Check({0, 2});
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));

    QFile file(op.DbMainPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    // The old bytes must survive as an unchanged prefix.
    ASSERT_TRUE(now.startsWith(old));
    const QList<QByteArray> added = now.sliced(old.size()).split('\n');
    ASSERT_EQ(added.size(), 4); // the old last line's end, two records, the end after the last
    EXPECT_EQ(added[0], "\r");
    const RMailUnitIn first = Submission(QStringLiteral("m1"), QStringLiteral("v1@x.org"), QStringLiteral("V1"));
    // chopped(1) drops the CR of each appended CRLF; the new lines are decoded as UTF-8.
    EXPECT_EQ(DecodeRecord<RDatabaseUnit>(QString::fromUtf8(added[1].chopped(1))),
              (RDatabaseUnit{QStringLiteral("m1"), QString(), first.Email, first.Name, first.Date}));
    EXPECT_EQ(DecodeRecord<RDatabaseUnit>(QString::fromUtf8(added[2].chopped(1))).Id, QStringLiteral("m3"));
    EXPECT_TRUE(added[3].isEmpty());
}

TEST_F(DisposalFixture, RefusalsAndCancelChangeNothing)
{
    // Snapshot captures the files, so the final comparison shows that nothing on disk changed.
    const auto before = Snapshot();
    // With no rows checked, both commands refuse before asking.
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList05")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));
    list.Check({0});
    // Each cancel answers one confirmation, so both commands ask and then stop.
    messages.answers = {QStringLiteral("cancel"), QStringLiteral("cancel")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList05")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));
    EXPECT_EQ(MessageTexts(),
              QStringList({QStringLiteral("You have not selected any submission forms to be removed from the list."),
                           QStringLiteral("You have not selected any submission forms to be deleted."), Confirm, Confirm}));
    EXPECT_EQ(op.SubmissionList.size(), 4);
    EXPECT_EQ(Snapshot(), before);
}

// Archiving appends to dbmain.vdb and never reads it; a folder in its place still fails the one
// commit before anything is written, naming dbmain.vdb.
TEST_F(DisposalFixture, ArchiveThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    // A folder that is not empty sits where dbmain.vdb should be, so no file can be written in its
    // place.
    ASSERT_TRUE(QDir().mkpath(op.DbMainPath + QStringLiteral("/blocked")));
    list.Check({0, 1});
    const auto before = Snapshot();
    try {
        commands.Run(QStringLiteral("actSubmList06"));
        // Reached only when Run returns instead of throwing StoreWriteError.
        ADD_FAILURE() << "no error";
    } catch (const StoreWriteError& error) {
        EXPECT_EQ(QString::fromStdString(error.what()), FileNotWrittenText(op.DbMainPath, QStringLiteral("it is a folder")));
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(op.SubmissionList.size(), 4);
    EXPECT_EQ(op.ReplyList.size(), 3);
    EXPECT_TRUE(op.DatabaseList.isEmpty());
    // The checks survive the failure, so the same command can be run again.
    EXPECT_EQ(list.CheckedSubmissionRows(), QList<int>({0, 1})); // the same selection can run again
}

// A typed value of nullopt stands for a cancelled dialog; messages lists the expected texts in
// order.
struct CorrectionCase {
    const char* name;
    QString body;              // of form m2 (old address v2@x.org)
    std::optional<QString> typed;
    QString email;             // stored Email afterwards
    QString storedBody;        // stored Body afterwards
    QString replyEmail;        // RecipientEmail of both replies afterwards
    QStringList messages;
};

// The old address appears in all three sections; the cases show that only the email section is
// rewritten.
const QString OldBody = QStringLiteral("<!email>v2@x.org</!email><!note>write to v2@x.org</!note><!name>v2@x.org</!name>");

class EmailCorrectionTest : public DisposalFixture, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(EmailCorrectionTest, CorrectsEmailBodySectionAndReplies)
{
    const CorrectionCase& c = GetParam();
    // The body and name are changed in memory before the form is shown, so the dialog works on
    // them. Setting the name to the old address shows that the name is left alone even when it
    // matches.
    RMailUnitIn m2 = DecodeRecord<RMailUnitIn>(op.SubmissionList[1]);
    m2.Body = c.body;
    m2.Name = QStringLiteral("v2@x.org");
    op.SubmissionList.Replace(1, EncodeRecord(m2));
    ShowForm(1);
    emailDialog.answers = {c.typed};

    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_Form")));

    EXPECT_EQ(emailDialog.shown, QStringList{QStringLiteral("v2@x.org")});
    EXPECT_EQ(MessageTexts(), c.messages);
    const RMailUnitIn after = DecodeRecord<RMailUnitIn>(op.SubmissionList[1]);
    EXPECT_EQ(after.Email, c.email);
    EXPECT_EQ(after.Body, c.storedBody);
    EXPECT_EQ(after.Name, QStringLiteral("v2@x.org")); // the name is never touched
    for (const RMailUnitOut& reply : DecodeRecords<RMailUnitOut>(op.ReplyList)) {
        if (reply.SubmissionId == QLatin1String("m2"))
            EXPECT_EQ(reply.RecipientEmail, c.replyEmail);
        else
            EXPECT_EQ(reply.RecipientEmail, QStringLiteral("v4@x.org"));
    }
    EXPECT_EQ(form.email, c.email);
    EXPECT_EQ(list.rows.value(1).email, c.email);
    // Only an actual change writes the files and shows the form again.
    if (c.email != QLatin1String("v2@x.org")) {
        EXPECT_EQ(StoredSubmissions().value(1).Email, c.email);
        EXPECT_EQ(op.ReplyList, StoredLines(StoreFileName::ReplTemp));
        EXPECT_EQ(view.page, 8); // shown again
    }
}

const QString NewBody = QStringLiteral("<!email>new@example.org</!email><!note>write to v2@x.org</!note><!name>v2@x.org</!name>");

INSTANTIATE_TEST_SUITE_P(
    Addresses, EmailCorrectionTest,
    ::testing::Values(
        CorrectionCase{"CapitalsAndBlanksStoredLowerCase", OldBody, QStringLiteral("  New@Example.ORG "),
                       QStringLiteral("new@example.org"), NewBody, QStringLiteral("new@example.org"), {}},
        CorrectionCase{"OtherCaseOnlyChangesNothing", OldBody, QStringLiteral("V2@X.ORG"), QStringLiteral("v2@x.org"),
                       OldBody, QStringLiteral("v2@x.org"), {}},
        CorrectionCase{"LongerAddressHoldingTheOldOneReplacedOnce", OldBody, QStringLiteral("my.v2@x.org"),
                       QStringLiteral("my.v2@x.org"),
                       QStringLiteral("<!email>my.v2@x.org</!email><!note>write to v2@x.org</!note><!name>v2@x.org</!name>"),
                       QStringLiteral("my.v2@x.org"), {}},
        CorrectionCase{"BodyWithoutEmailSectionKeepsItsText", QStringLiteral("no sections, v2@x.org"),
                       QStringLiteral("w@x.org"), QStringLiteral("w@x.org"), QStringLiteral("no sections, v2@x.org"),
                       QStringLiteral("w@x.org"), {}},
        CorrectionCase{"InvalidAddressRefused", OldBody, QStringLiteral("w@x.org\nBcc: a@b.c"), QStringLiteral("v2@x.org"),
                       OldBody, QStringLiteral("v2@x.org"),
                       {QStringLiteral("\"w@x.org\nbcc: a@b.c\" is not a valid e-mail address.")}},
        CorrectionCase{"Cancelled", OldBody, std::nullopt, QStringLiteral("v2@x.org"), OldBody, QStringLiteral("v2@x.org"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisposalFixture, CorrectionFromTheListRefusesWithoutAFormAndRebuildsAfterwards)
{
    // Nothing is chosen in the list, so both commands refuse with the same text and no dialog
    // opens.
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_List")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_Form")));
    const QString refusal = QStringLiteral("You have not chosen a submission form for which you want to update the e-mail.");
    EXPECT_EQ(MessageTexts(), QStringList({refusal, refusal}));
    EXPECT_TRUE(emailDialog.shown.isEmpty());

    // The main menu's "Correct e-mail" (actDBEmail_Form) while the list is shown acts on the list.
    messages.calls.clear();
    // Row 3 is m4, whose only reply r2 is the second stored reply, hence value(1) below.
    Choose(3);
    emailDialog.answers = {QStringLiteral("Fixed@X.org")};
    const int fills = list.fills;
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_Form")));
    EXPECT_TRUE(messages.calls.isEmpty());
    // The list is filled again, and the selection stays on row 3 with the lower-cased address.
    EXPECT_GT(list.fills, fills);
    EXPECT_EQ(list.rows[3].email, QStringLiteral("fixed@x.org"));
    EXPECT_EQ(list.email, QStringLiteral("fixed@x.org"));
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(StoredReplies().value(1).RecipientEmail, QStringLiteral("fixed@x.org"));
    EXPECT_EQ(view.page, 7);
}

} // namespace
} // namespace velmora::test
