// Opening operator mode, the list and its counters, choosing a form, select / unselect all, the
// form view with Show / Next / Previous, and "Back to beginning".
#include "OperatorFixture.h"

#include "submissions/operator/FormContent.h"

#include <QFile>

namespace velmora::test {
namespace operator_mode_test {

// Each refusal text is compared in full with the message text, so any change of wording breaks the
// cases below.
const QString NoProfile = QStringLiteral("You have not chosen a profile from the list.");
const QString NoIncoming = QStringLiteral("You are either missing the required mail agents or POP3 servers for "
                                          "receiving incoming submissions, or you did not set one of them as default.");
const QString NoOutgoing = QStringLiteral("You are either missing the required mail agents or SMTP servers for "
                                          "sending out replies, or you did not set one of them as default.");
const QString NoForm = QStringLiteral("You have not chosen a submission form from the list.");

// One opening attempt: the profile index to set, the POP3 and SMTP file lines to write, and the
// refusal expected, if any.
struct OpeningCase {
    const char* name;
    int profileIndex;
    QStringList pop3;
    QStringList smtp;
    QString refusal; // empty: opens
};

// Parameterized over OpeningCase while each case still gets fresh fixture fakes for state, view,
// messages and list.
class OpeningTest : public OperatorFixture, public ::testing::WithParamInterface<OpeningCase> {};

// Checks the order of the checks: profile first, then the incoming route, then the outgoing one. A
// refusal leaves the state, page, mode and list as it found them.
TEST_P(OpeningTest, RefusesInOrderAndOpensOnlyWhenBothRoutesHaveADefault)
{
    const OpeningCase& c = GetParam();
    state.CurrentProfileIndex = c.profileIndex;
    // Each case writes a one-field structure and one stored submission, so a case that opens has
    // exactly one row to show.
    WriteProfileFile(StoreFileName::FormStruct, {FieldLine(QStringLiteral("email"))});
    WriteProfileFile(StoreFileName::Pop3, c.pop3);
    WriteProfileFile(StoreFileName::Smtp, c.smtp);
    WriteSubmissions({Submission(QStringLiteral("m1"), QStringLiteral("ann@example.org"))});
    // Cleared so a refusal can be told apart from a shown page: after a refusal the page still has
    // no value.
    view.page.reset();
    // A marker mode: opening replaces it with "subm-list", while a refusal leaves "previous" in
    // place.
    state.CurrentMode = QStringLiteral("previous");

    // Run returns true even when the command refuses, so the outcome is read from the messages and
    // the state, not from this value.
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork01")));

    if (c.refusal.isEmpty()) {
        EXPECT_TRUE(messages.calls.isEmpty()) << MessageTexts().join(u'|').toStdString();
        EXPECT_TRUE(op.IsOpen);
        EXPECT_EQ(op.SubmissionList.size(), 1);
        EXPECT_EQ(view.page, 7);
        EXPECT_EQ(view.group, QStringLiteral("panSubmMode"));
        EXPECT_EQ(view.title, QStringLiteral("SHOP ORDERS : List of submissions"));
        EXPECT_EQ(view.topMenu, TopMenu::ProfileOperator);
        EXPECT_EQ(view.controlBar, false);
        EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-list"));
        return;
    }
    // A refusal shows exactly one message, of kind "mistake", and neither loads the list nor fills
    // the list view.
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("mistake"));
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION RESTRICTED"));
    EXPECT_EQ(messages.calls[0].text, c.refusal);
    EXPECT_FALSE(op.IsOpen);
    EXPECT_TRUE(op.SubmissionList.isEmpty());
    EXPECT_FALSE(view.page.has_value());
    EXPECT_EQ(state.CurrentMode, QStringLiteral("previous"));
    EXPECT_EQ(list.fills, 0);
}

const QString Yes = QStringLiteral("yes");
const QString No = QStringLiteral("no");

// A profile index of -1 and one of 3 are both treated as no profile chosen. The incoming check
// comes first: with POP3 rows but none marked default, and no SMTP rows at all, the incoming text
// is shown. A POP3 row for the "msoutlook" agent marked default does not count while that agent is
// not installed. The case that opens has its default on the second POP3 row.
INSTANTIATE_TEST_SUITE_P(
    Refusals, OpeningTest,
    ::testing::Values(
        OpeningCase{"NoProfileChosen", -1, {Pop3Line("a", Yes)}, {SmtpLine("b", Yes)}, NoProfile},
        OpeningCase{"IndexPastTheList", 3, {Pop3Line("a", Yes)}, {SmtpLine("b", Yes)}, NoProfile},
        OpeningCase{"IncomingWithoutDefaultBeforeOutgoing", 0, {Pop3Line("a", No), Pop3Line("c", No)}, {}, NoIncoming},
        OpeningCase{"NoIncomingAtAll", 0, {}, {SmtpLine("b", Yes)}, NoIncoming},
        OpeningCase{"AgentRowOfAnAbsentAgentIsDropped", 0, {Pop3Line("msoutlook", Yes)}, {SmtpLine("b", Yes)}, NoIncoming},
        OpeningCase{"OutgoingWithoutDefault", 0, {Pop3Line("a", Yes)}, {SmtpLine("b", No)}, NoOutgoing},
        OpeningCase{"Opens", 0, {Pop3Line("a", No), Pop3Line("c", Yes)}, {SmtpLine("b", Yes)}, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening reads routes, templates, submissions and replies, and sets the Replied flags only in the
// list held in memory; the stored files stay byte for byte as they were.
TEST_F(OperatorFixture, OpeningMarksRepliedFormsInMemoryOnlyAndPicksTheLastDefaults)
{
    WriteUsableProfile();
    WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("first"), Yes), Pop3Line(QStringLiteral("second"), Yes)});
    WriteProfileFile(StoreFileName::Smtp, {SmtpLine(QStringLiteral("s1"), Yes), SmtpLine(QStringLiteral("s2"), Yes)});
    WriteProfileFile(StoreFileName::ReplyTemplates,
                     {TemplateLine(QStringLiteral("t1"), Yes), TemplateLine(QStringLiteral("t2"), Yes),
                      TemplateLine(QStringLiteral("t3"), No)});
    // m1 has one reply, m2 a stored "yes" without any reply, m3 two replies, m4 none.
    WriteSubmissions({Submission(QStringLiteral("m1"), QStringLiteral("a@x.org")),
                      Submission(QStringLiteral("m2"), QStringLiteral("b@x.org"), QString(), Yes),
                      Submission(QStringLiteral("m3"), QStringLiteral("c@x.org")),
                      Submission(QStringLiteral("m4"), QStringLiteral("d@x.org"))});
    WriteProfileFile(StoreFileName::ReplTemp,
                     {ReplyLine(QStringLiteral("r1"), QStringLiteral("m3"), QStringLiteral("c@x.org")),
                      ReplyLine(QStringLiteral("r2"), QStringLiteral("m1"), QStringLiteral("a@x.org")),
                      ReplyLine(QStringLiteral("r3"), QStringLiteral("m3"), QStringLiteral("c@x.org"))});
    // Taken before opening, so the last check can show that opening wrote no file.
    const auto before = Snapshot();

    OpenOperatorMode();

    // Both POP3 rows and both SMTP rows are marked default; the later one wins each time.
    EXPECT_EQ(op.IncomingRoute.Id, QStringLiteral("second"));
    EXPECT_EQ(op.OutgoingRoute.Id, QStringLiteral("s2"));
    // Templates t1 and t2 are defaults and t3 is not, so the last default is at index 1.
    EXPECT_EQ(op.DefaultTemplateIndex, 1);
    QStringList replied;
    for (const auto& s : DecodeRecords<RMailUnitIn>(op.SubmissionList))
        replied.append(s.Replied);
    // m1 gets yes from reply r2, m2 keeps its stored yes, m3 gets yes from r1 and r3, and m4 has
    // neither and stays no.
    EXPECT_EQ(replied, QStringList({Yes, Yes, Yes, No}));
    const QList<SubmissionRow> rows{{QStringLiteral("a@x.org"), QStringLiteral("a@x.org"), true},
                                    {QStringLiteral("b@x.org"), QStringLiteral("b@x.org"), true},
                                    {QStringLiteral("c@x.org"), QStringLiteral("c@x.org"), true},
                                    {QStringLiteral("d@x.org"), QStringLiteral("d@x.org"), false}};
    // The third value of each row follows the Replied flags checked above.
    EXPECT_EQ(list.rows, rows);
    EXPECT_EQ(Caption(QStringLiteral("actRecordsTotal")), QStringLiteral("Total forms : 4"));
    // The replies counter counts reply lines, not replied forms: three lines here, two of them for
    // m3 and none for m2.
    EXPECT_EQ(Caption(QStringLiteral("actRepliesCurrent")), QStringLiteral("Total replies : 3"));
    // With no form chosen the counter shows 0; once a form is chosen it counts from one.
    EXPECT_EQ(Caption(QStringLiteral("actRecordsCurrent")), QStringLiteral("Current form : 0"));
    // Opening leaves no row selected.
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(op.SubmTempPath, ProfileFilePath(ProfileId, StoreFileName::SubmTemp));
    EXPECT_EQ(op.DbMainPath, ProfileFilePath(ProfileId, StoreFileName::DbMain));
    EXPECT_EQ(Snapshot(), before); // opening writes nothing
}

// A profile with no folder yet: the command creates the folder even when opening is then refused.
TEST_F(OperatorFixture, OpeningCreatesAMissingProfileFolderAndShowsAnEmptyList)
{
    ASSERT_FALSE(ProfileFolderExists(ProfileId));
    // Installed in the fake agent list, so later POP3 and SMTP lines naming this agent are kept
    // instead of dropped.
    agents.SetInstalled(MailAgent::MsOutlook, true);
    // With MS Outlook installed its agent row is added to both lists, but as no default.
    EXPECT_TRUE(commands.Run(QStringLiteral("actMainWork01")));
    // Still refused with the incoming text, yet the folder exists afterwards.
    EXPECT_EQ(MessageTexts(), QStringList{NoIncoming});
    EXPECT_TRUE(ProfileFolderExists(ProfileId));

    messages.calls.clear();
    // The stored lines for the agent are now marked default, so opening succeeds with it as the
    // incoming route although no submissions file exists.
    WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("msoutlook"), Yes)});
    WriteProfileFile(StoreFileName::Smtp, {SmtpLine(QStringLiteral("msoutlook"), Yes)});
    OpenOperatorMode();
    EXPECT_EQ(op.IncomingRoute.Id, QStringLiteral("msoutlook"));
    // With no submissions file the list is empty and all three counters show 0.
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_EQ(Caption(QStringLiteral("actRecordsTotal")), QStringLiteral("Total forms : 0"));
    EXPECT_EQ(Caption(QStringLiteral("actRecordsCurrent")), QStringLiteral("Current form : 0"));
    EXPECT_EQ(Caption(QStringLiteral("actRepliesCurrent")), QStringLiteral("Total replies : 0"));
}

// ListTitle upper-cases only the letters a to z: in "café orders 2" the é and the digit stay as
// they are, and " : List of submissions" is appended.
TEST_F(OperatorFixture, TitleUpperCasesOnlyTheLettersAToZ)
{
    EXPECT_EQ(OperatorController::ListTitle(QStringLiteral("café orders 2")), QStringLiteral("CAFé ORDERS 2 : List of submissions"));
}

// Each test here starts in list mode with the profile usable and three forms, m2 (Bob) stored as
// replied and none chosen.
class OpenFixture : public OperatorFixture {
protected:
    void SetUp() override
    {
        WriteUsableProfile();
        WriteSubmissions({Submission(QStringLiteral("m1"), QStringLiteral("ann@example.org"), QStringLiteral("Ann")),
                          Submission(QStringLiteral("m2"), QStringLiteral("bob@example.org"), QStringLiteral("Bob"), Yes),
                          Submission(QStringLiteral("m3"), QStringLiteral("cy@example.org"), QStringLiteral("Cy"))});
        OpenOperatorMode();
    }
};

// The form index is zero-based and the counter one-based, so choosing row 1 shows "Current form :
// 2".
TEST_F(OpenFixture, ChoosingAFormSetsTheEmailStripAndTheCounter)
{
    Choose(1);
    EXPECT_EQ(op.CurrentFormIndex, 1);
    EXPECT_EQ(list.email, QStringLiteral("bob@example.org"));
    EXPECT_EQ(Caption(QStringLiteral("actRecordsCurrent")), QStringLiteral("Current form : 2"));

    Choose(-1); // a click on empty space
    // Index -1 empties the e-mail strip and sets the counter back to 0.
    EXPECT_EQ(op.CurrentFormIndex, -1);
    EXPECT_EQ(list.email, QString());
    EXPECT_EQ(Caption(QStringLiteral("actRecordsCurrent")), QStringLiteral("Current form : 0"));
}

// The bulk check commands change only the check boxes and ask no confirmation.
TEST_F(OpenFixture, SelectAndUnselectAllSetEveryCheckBox)
{
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmList_Select")));
    EXPECT_EQ(list.CheckedSubmissionRows(), QList<int>({0, 1, 2}));
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmList_Unselect")));
    EXPECT_TRUE(list.CheckedSubmissionRows().isEmpty());
    EXPECT_TRUE(messages.calls.isEmpty());
}

// The check boxes mark what the bulk commands act on: every rebuild of the list (after a receive,
// a reply, a removal) clears them, so no command acts on forms checked on an earlier list.
TEST_F(OpenFixture, EveryRebuildAndOpeningClearTheChecks)
{
    // Rows 0 and 2 are checked, then a form is put into the list at row 1, which shifts the rows.
    // The rebuild drops the checks instead of leaving them on rows that now hold other forms.
    list.Check({0, 2});
    op.SubmissionList.insert(1, EncodeRecord(Submission(QStringLiteral("m9"), QStringLiteral("new@example.org"))));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubm_ListContent")));
    EXPECT_TRUE(list.CheckedSubmissionRows().isEmpty());
    // A confirmation answer is ready, but with nothing checked the remove command refuses instead,
    // and the list keeps its four forms.
    messages.answers = {QStringLiteral("ok")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList05")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have not selected any submission forms to be removed from the list.")});
    EXPECT_EQ(op.SubmissionList.size(), 4);

    // A check set before reopening is cleared by the opening command as well.
    list.Check({1});
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork01")));
    EXPECT_TRUE(list.CheckedSubmissionRows().isEmpty());
}

// With no chosen form the show command refuses and stays on page 7, the list page.
TEST_F(OpenFixture, ShowFormContentRefusesWithoutAChoiceThenShowsTheForm)
{
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    EXPECT_EQ(MessageTexts(), QStringList{NoForm});
    EXPECT_EQ(view.page, 7);

    messages.calls.clear();
    Choose(1);
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    EXPECT_TRUE(messages.calls.isEmpty());
    // Page 8 holds the form view; the title numbers the form from one, like the counter.
    EXPECT_EQ(view.page, 8);
    EXPECT_EQ(view.title, QStringLiteral("CURRENT FORM : #2"));
    EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-current_form"));
    EXPECT_EQ(view.group, QStringLiteral("panSubmMode"));
    EXPECT_EQ(form.email, QStringLiteral("bob@example.org"));
    // The reply marker shows because m2 is stored as replied.
    EXPECT_TRUE(form.marker);
    EXPECT_EQ(form.Text(), QStringLiteral("E-mail : bob@example.org\nName : Bob\ndate : 3/14/2026\n"));
}

// Next (actSubmRev02) and Previous (actSubmRev03) both refuse the same way while no form is
// chosen.
TEST_F(OpenFixture, NextAndPreviousStepAndStopAtTheEnds)
{
    for (const char* command : {"actSubmRev02", "actSubmRev03"}) {
        EXPECT_TRUE(commands.Run(QString::fromLatin1(command)));
        EXPECT_EQ(MessageTexts().last(), NoForm);
    }
    messages.calls.clear();
    Choose(0);
    // Previous at the first form shows the limit message and leaves the index and the selection at
    // 0.
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev03")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("This is the first submission in the list.")});
    EXPECT_EQ(op.CurrentFormIndex, 0);
    EXPECT_EQ(list.selected, 0);

    messages.calls.clear();
    // Recorded so the test can show that the step gives the list the focus again.
    const int focusBefore = list.focusCount;
    // Next from the list page moves the list selection and also updates the form view behind it,
    // while the list page stays in view.
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev02")));
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_EQ(op.CurrentFormIndex, 1);
    EXPECT_EQ(list.selected, 1);
    EXPECT_GT(list.focusCount, focusBefore); // in list mode the list takes the focus
    EXPECT_EQ(view.page, 7);                 // the page and the mode stay
    EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-list"));
    EXPECT_EQ(view.title, QStringLiteral("CURRENT FORM : #2"));
    EXPECT_EQ(form.email, QStringLiteral("bob@example.org"));
    EXPECT_EQ(list.email, QStringLiteral("bob@example.org"));
    EXPECT_EQ(Caption(QStringLiteral("actRecordsCurrent")), QStringLiteral("Current form : 2"));

    // From form 1 the first Next reaches form 2 and the second hits the end, so only one message
    // is recorded.
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev02")));
    EXPECT_TRUE(commands.Run(QStringLiteral("actSubmRev02")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("This is the last submission in the list. You cannot go further.")});
    EXPECT_EQ(op.CurrentFormIndex, 2);
    // m3 is not replied, so the marker is hidden after stepping to it.
    EXPECT_FALSE(form.marker);
}

// Returning to the list keeps the form chosen in the form view as the selected row and restores
// the list title.
TEST_F(OpenFixture, ListOfSubmittedFormsReturnsFromTheFormView)
{
    Choose(2);
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList02")));
    EXPECT_EQ(view.page, 7);
    EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-list"));
    EXPECT_EQ(view.title, QStringLiteral("SHOP ORDERS : List of submissions"));
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(list.email, QStringLiteral("cy@example.org"));
    EXPECT_GT(list.focusCount, 0);
}

// With the structure gone, stepping still moves on and sets the next form's e-mail, but the
// content box is emptied before the message, so no fields of the previous form stay shown.
TEST_F(OpenFixture, EmptyStructureClearsTheBoxBeforeItsMessage)
{
    Choose(0);
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    ASSERT_FALSE(form.pieces.isEmpty());
    op.FormStructure.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev02")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Web Form structure has not been found.")});
    EXPECT_TRUE(form.pieces.isEmpty());
    EXPECT_EQ(form.email, QStringLiteral("bob@example.org"));
}

// Leaving operator mode clears the open flag, the list and the chosen index, returns to the
// profile listing and the control menu, and writes no file.
TEST_F(OpenFixture, BackToBeginningReleasesTheStateAndWritesNothing)
{
    Choose(1);
    const auto before = Snapshot();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain01")));
    EXPECT_FALSE(op.IsOpen);
    EXPECT_TRUE(op.SubmissionList.isEmpty());
    EXPECT_EQ(op.CurrentFormIndex, -1);
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.title, QStringLiteral("PROFILE LISTING"));
    EXPECT_EQ(view.group, QStringLiteral("panMainMenu"));
    EXPECT_EQ(view.topMenu, TopMenu::Control);
    EXPECT_TRUE(view.shownProfiles.has_value());
    EXPECT_EQ(Snapshot(), before);
}

// Joins the texts of the pieces and drops weight and colour, so the content cases compare only the
// shown text.
QString FormContentText(const QList<FormContentPiece>& pieces)
{
    QString text;
    for (const FormContentPiece& piece : pieces)
        text += piece.text;
    return text;
}

// One body rendered against a structure, with the full text expected.
struct ContentCase {
    const char* name;
    QStringList structure;
    QString body;
    QString shown;
};

class FormContentTest : public ::testing::TestWithParam<ContentCase> {};

// Calls BuildFormContent directly, without the fixture, on a submission with the case's body.
TEST_P(FormContentTest, ShowsStructureFieldsThenUnknownSectionsThenTheDate)
{
    RMailUnitIn submission = Submission(QStringLiteral("m"), QStringLiteral("x@y.org"), QString(), No, GetParam().body);
    EXPECT_EQ(FormContentText(BuildFormContent(GetParam().structure, submission)), GetParam().shown);
}

// Output comes in this order: the structure's fields, then body sections no field names in body
// order, then the date. A field with no section shows an empty value and never borrows another
// section. The field Email takes the <!email> section and keeps its own spelling as label. The
// tbID section is not shown, and "<! size >" shows as "size". Markup inside a value stays as plain
// characters.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FormContentTest,
    ::testing::Values(
        ContentCase{"NoSections", {FieldLine("email", "E-mail"), FieldLine("city")}, "plain text",
                    "E-mail : \ncity : \ndate : 3/14/2026\n"},
        ContentCase{"CapitalFieldShowsTheSectionThatMatchedIt",
                    {FieldLine("Email")}, "<!email>a@b.org</!email>", "Email : a@b.org\ndate : 3/14/2026\n"},
        ContentCase{"UnknownSectionsFollowAndTbIdIsHidden",
                    {FieldLine("name", "Name")},
                    "<!tbID>p1</!tbID><!colour>red</!colour><!name>Ann</!name><! size >XL</! size >",
                    "Name : Ann\ncolour : red\nsize : XL\ndate : 3/14/2026\n"},
        ContentCase{"MissingFieldTakesNoOtherSection", {FieldLine("phone"), FieldLine("name")},
                    "<!name>Ann</!name><!note>hi</!note>", "phone : \nname : Ann\nnote : hi\ndate : 3/14/2026\n"},
        ContentCase{"MarkupStaysText", {FieldLine("name")}, "<!name><b>x</b><script></!name>",
                    "name : <b>x</b><script>\ndate : 3/14/2026\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// submtemp.vdb as other programs may leave it: the list opens as the store reads the file, and
// the next command writes every line back with CR LF, leaving damaged lines as they were.
class StoredFileEdges : public OperatorFixture {
protected:
    // Writes exactly the given bytes, bypassing the store's encoding, so the test controls line
    // ends and damaged lines.
    static void WriteRawSubmissions(const QByteArray& bytes)
    {
        ASSERT_TRUE(EnsureProfileFolder(ProfileId));
        QFile file(ProfileFilePath(ProfileId, StoreFileName::SubmTemp));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray StoredBytes()
    {
        QFile file(ProfileFilePath(ProfileId, StoreFileName::SubmTemp));
        // A failed read yields a marker text instead of an empty array, so it cannot match an
        // expected empty file by chance.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    static QByteArray Line(const QString& id, const QString& email)
    {
        return EncodeRecord(Submission(id, email)).toUtf8();
    }
    // Checks the given rows and removes them. The only message expected is the confirmation, and
    // after the write the list in memory must equal the lines read back from the file.
    void RemoveRows(const QSet<int>& rows)
    {
        list.Check(rows);
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList05")));
        EXPECT_EQ(MessageTexts().size(), 1) << MessageTexts().join(u'|').toStdString(); // the confirmation only
        EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    }
};

// Line ends here are a lone LF, then a lone CR, and the last line has none; each still yields its
// own line.
TEST_F(StoredFileEdges, LoneLineEndsAndALastLineWithoutEndOpenAndAreWrittenBackWithCrLf)
{
    WriteUsableProfile();
    const QByteArray m1 = Line(QStringLiteral("m1"), QStringLiteral("a@x.org"));
    const QByteArray m2 = Line(QStringLiteral("m2"), QStringLiteral("b@x.org"));
    const QByteArray m3 = Line(QStringLiteral("m3"), QStringLiteral("c@x.org"));
    WriteRawSubmissions(m1 + "\n" + m2 + "\r" + m3);
    OpenOperatorMode();
    EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    ASSERT_EQ(list.rows.size(), 3);
    // The last row, which had no line end, is read whole and shows as not replied.
    EXPECT_EQ(list.rows[2], (SubmissionRow{QStringLiteral("c@x.org"), QStringLiteral("c@x.org"), false}));

    RemoveRows({1});
    // After the middle row is removed, every remaining line, the last included, ends with CR LF.
    EXPECT_EQ(StoredBytes(), m1 + "\r\n" + m3 + "\r\n");
    EXPECT_EQ(list.rows.size(), 2);
}

TEST_F(StoredFileEdges, DamagedLinesInTheMiddleAreListedKeptAndFailOnlyWhenShown)
{
    WriteUsableProfile();
    const QByteArray m1 = Line(QStringLiteral("m1"), QStringLiteral("a@x.org"));
    QByteArray badDate = Line(QStringLiteral("m2"), QStringLiteral("b@x.org"));
    // The date text in this encoded line is replaced with text that cannot be read as a date.
    badDate.replace("3/14/2026 9:26:53 AM", "not a date");
    // Keeps only the first 30 bytes of the encoded record.
    const QByteArray cut = Line(QStringLiteral("m3"), QStringLiteral("c@x.org")).left(30);
    const QByteArray m4 = Line(QStringLiteral("m4"), QStringLiteral("d@x.org"));
    WriteRawSubmissions(m1 + "\r\n" + badDate + "\r\n" + cut + "\r\n" + m4 + "\r\n");
    OpenOperatorMode();
    ASSERT_EQ(list.rows.size(), 4);
    // The bad date does not stop the row from being listed with its address.
    EXPECT_EQ(list.rows[1].email, QStringLiteral("b@x.org"));
    EXPECT_EQ(list.rows[2], SubmissionRow()); // a line cut short reads as a cleared record
    EXPECT_EQ(list.rows[3].email, QStringLiteral("d@x.org"));

    Choose(1);
    EXPECT_EQ(list.email, QStringLiteral("b@x.org"));
    // Showing the form with the bad date makes Run throw ConversionError instead of showing a
    // message.
    EXPECT_THROW(commands.Run(QStringLiteral("actSubmRev01")), ConversionError);
    // After that failure another form still opens normally.
    Choose(3);
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    EXPECT_EQ(op.CurrentSubmission.Id, QStringLiteral("m4"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList02")));

    messages.calls.clear();
    // Removing the two sound rows writes the damaged lines back unchanged, each ending with CR LF.
    RemoveRows({0, 3});
    EXPECT_EQ(StoredBytes(), badDate + "\r\n" + cut + "\r\n");
}

// The list in memory is the file as it was opened (its bytes are held, never mapped): a file
// shortened or rewritten outside meanwhile neither changes the rows nor breaks a command, which
// writes the list as shown.
TEST_F(StoredFileEdges, AFileChangedOutsideAfterOpeningLeavesTheListAsShown)
{
    WriteUsableProfile();
    const QByteArray m1 = Line(QStringLiteral("m1"), QStringLiteral("a@x.org"));
    const QByteArray m2 = Line(QStringLiteral("m2"), QStringLiteral("b@x.org"));
    const QByteArray m3 = Line(QStringLiteral("m3"), QStringLiteral("c@x.org"));
    WriteRawSubmissions(m1 + "\r\n" + m2 + "\r\n" + m3 + "\r\n");
    OpenOperatorMode();
    // Emptied right after opening, yet row 2 is still read from the list in memory.
    WriteRawSubmissions(QByteArray());
    EXPECT_EQ(SubmissionRowAt(op, 2).email, QStringLiteral("c@x.org"));
    WriteRawSubmissions(Line(QStringLiteral("m9"), QStringLiteral("z@x.org")) + "\r\n");
    Choose(1);
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    EXPECT_EQ(op.CurrentSubmission.Email, QStringLiteral("b@x.org"));
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList02")));

    messages.calls.clear();
    // The write after removal is built from the list in memory, so m9 from the outside rewrite is
    // lost and m2 and m3 remain.
    RemoveRows({0});
    EXPECT_EQ(StoredBytes(), m2 + "\r\n" + m3 + "\r\n");
}

// Labels are bold and values regular. A structure field uses the Label and Value colours, while an
// unknown section and the date line use Other for both of their pieces.
TEST(FormContentColours, LabelsBoldValuesRegularAndUnknownSectionsGrey)
{
    RMailUnitIn submission = Submission(QStringLiteral("m"), QStringLiteral("x@y.org"), QString(), No,
                                        QStringLiteral("<!name>Ann</!name><!note>hi</!note>"));
    const QList<FormContentPiece> pieces = BuildFormContent({FieldLine(QStringLiteral("name"))}, submission);
    const QList<FormContentPiece> expected{
        {QStringLiteral("name"), true, FormContentColour::Label},
        {QStringLiteral(" : Ann\n"), false, FormContentColour::Value},
        {QStringLiteral("note"), true, FormContentColour::Other},
        {QStringLiteral(" : hi\n"), false, FormContentColour::Other},
        {QStringLiteral("date"), true, FormContentColour::Other},
        {QStringLiteral(" : 3/14/2026\n"), false, FormContentColour::Other}};
    EXPECT_EQ(pieces, expected);
}

} // namespace
} // namespace velmora::test
