// The message editor model shared by the editors, the template editor's own commands, the
// general settings checks and the OK button's summaries.
#include "TemplateFixture.h"

#include "submissions/replies/EditorSummary.h"

#include <QSignalSpy>

namespace velmora::test {
namespace {

namespace T = ReplyTexts;

class MessageEditorTest : public TemplateFixture {
protected:
    // Loads a plain-text message; only Format and the optional Attachment are set, the rest stays
    // default-constructed.
    void LoadText(const QString& text, const QString& attachment = QString())
    {
        EditorMessage m;
        m.Format = QStringLiteral("text");
        m.Attachment = attachment;
        model.Load(m, text);
    }
};

TEST_F(MessageEditorTest, TagGoesToTheTextCursorWhichThenStandsAfterIt)
{
    LoadText(QStringLiteral("Hello world"));
    // The tag's surrounding spaces are dropped: "<!=name>" goes in at position 0 and the cursor
    // ends at 8, its length.
    model.InsertTag(QStringLiteral(" <!=name> "));
    EXPECT_EQ(model.Text(), QStringLiteral("<!=name>Hello world"));
    EXPECT_EQ(model.Cursor(), 8);

    // Typing moves the cursor; the next tag lands where the typing stopped.
    model.SetTextFromView(QStringLiteral("<!=name>Hello there world"));
    // 19 is the end of "<!=name>Hello there" (8 + 11); inserting the 8-character tag there leaves
    // the cursor at 27, and the shared caret memory records the same 27.
    model.OnCursorMoved(19);
    model.InsertTag(QStringLiteral("<!=city>"));
    EXPECT_EQ(model.Text(), QStringLiteral("<!=name>Hello there<!=city> world"));
    EXPECT_EQ(model.Cursor(), 27);
    EXPECT_EQ(caret.Position(), 27);

    // A cursor beyond the text (a stale report) inserts at the end.
    model.OnCursorMoved(500);
    model.InsertTag(QStringLiteral("<!=x>"));
    EXPECT_TRUE(model.Text().endsWith(QStringLiteral("world<!=x>")));
    // An empty tag inserts nothing, so the text still ends with the tag inserted before it.
    model.InsertTag(QString());
    EXPECT_TRUE(model.Text().endsWith(QStringLiteral("world<!=x>")));
}

TEST_F(MessageEditorTest, AnEditorOpenedAgainStartsWhereTheCursorLastStoodInAnyEditor)
{
    // A second model built over the same caret memory; moving its cursor to 4 is what the
    // fixture's model later starts from.
    MessageEditorModel other{{true, true, {}}, {messages, files, caret}};
    EditorMessage m;
    m.Format = QStringLiteral("text");
    other.Load(m, QStringLiteral("0123456789"));
    other.OnCursorMoved(4);
    LoadText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(model.Cursor(), 4);
    model.InsertTag(QStringLiteral("<!=t>"));
    EXPECT_EQ(model.Text(), QStringLiteral("abcd<!=t>efgh"));
    // With only two characters, the remembered 4 is clamped to the end, 2.
    LoadText(QStringLiteral("ab"));
    EXPECT_EQ(model.Cursor(), 2); // clamped to the shorter text
}

TEST_F(MessageEditorTest, EditorWithoutCaretRecordingLeavesTheMemoryAlone)
{
    // With this configuration cursor moves are not written to the shared memory, so its position
    // stays at the initial 0.
    MessageEditorModel reply{{false, false, {}}, {messages, files, caret}};
    reply.OnCursorMoved(7);
    EXPECT_EQ(caret.Position(), 0);
}

TEST(CaretMemoryTest, NeverInsertsBetweenCrAndLf)
{
    CaretMemory memory;
    memory.Remember(3);
    // In "ab\r\ncd" position 3 lies between '\r' (index 2) and '\n' (index 3), so the insertion
    // point moves on to 4, after the pair.
    EXPECT_EQ(memory.InsertionPoint(QStringLiteral("ab\r\ncd")), 4);
    EXPECT_EQ(memory.InsertionPoint(QStringLiteral("ab")), 2);
    // A negative position is clamped to 0.
    memory.Remember(-4);
    EXPECT_EQ(memory.InsertionPoint(QStringLiteral("ab")), 0);
}

TEST_F(MessageEditorTest, RemoveTagDeletesEveryExactCopyAndKeepsTheRest)
{
    LoadText(QStringLiteral("<!=name>, dear <!=name>! <!=Name>"));
    // The scripted chooser answers "<!=name>" the first time and an empty string, a cancel, the
    // second time.
    tags.tags = {QStringLiteral("<!=name>"), QString()};
    session.FormStructure = {FieldLine("name", "Name")};
    editing.RemoveTag();
    // Only exact copies go: "<!=Name>" differs in letter case and stays.
    EXPECT_EQ(model.Text(), QStringLiteral(", dear ! <!=Name>"));
    EXPECT_EQ(tags.shownFields, (QList<RFormStructUnit>{{"name", "Name", {}, {}}}));
    editing.RemoveTag(); // cancelled chooser
    EXPECT_EQ(model.Text(), QStringLiteral(", dear ! <!=Name>"));
}

TEST_F(MessageEditorTest, SourceCommandsSwitchFormatAndDropTheAttachment)
{
    // Upper-case extensions check that files are accepted whatever the letter case of their
    // suffix.
    const QString attachment = WriteFile(QStringLiteral("Price List.PDF"), "%PDF");
    const QString page = WriteFile(QStringLiteral("Offer.HTML"), "<p>x</p>");
    const QString letter = WriteFile(QStringLiteral("a.txt"), "one\ntwo\nthree");
    LoadText(QStringLiteral("draft"));

    files.paths = {attachment};
    ASSERT_TRUE(model.AddAttachment());
    EXPECT_EQ(model.Message().Attachment, attachment); // letter case kept

    // A path to a file that does not exist is refused and leaves the message as it was.
    files.paths = {dataHome.filePath(QStringLiteral("missing.html"))};
    EXPECT_FALSE(model.UseHtmlFile());
    files.paths = {page};
    ASSERT_TRUE(model.UseHtmlFile());
    EXPECT_EQ(model.Message().HtmlPage, page);
    EXPECT_EQ(model.Message().Format, QStringLiteral("html"));
    EXPECT_TRUE(model.Message().Attachment.isEmpty());
    EXPECT_EQ(model.Text(), QStringLiteral("draft"));
    files.paths = {attachment};
    EXPECT_FALSE(model.AddAttachment()); // nothing for an HTML message
    // The refused AddAttachment on the HTML message asked for no file: only the three earlier
    // dialogs recorded a filter.
    EXPECT_EQ(files.filters, (QStringList{FileFilters::Any, FileFilters::Html, FileFilters::Html}));

    files.paths = {letter};
    QSignalSpy focus(&model, &MessageEditorModel::textFocusWanted);
    ASSERT_TRUE(model.UseTextFile());
    EXPECT_EQ(focus.count(), 1); // the template editor puts the focus into the text box
    // The file's LF line breaks are stored as CRLF.
    EXPECT_EQ(model.StoredText(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(model.Message().Format, QStringLiteral("text"));
    EXPECT_TRUE(model.Message().HtmlPage.isEmpty());
}

TEST_F(MessageEditorTest, StartFromScratchAndRemoveAttachmentAskFirst)
{
    LoadText(QStringLiteral("draft"), QStringLiteral("/srv/a.pdf"));
    // The two scripted cancels answer the first scratch question and the first removal question;
    // later questions get no scripted answer.
    messages.answers = {QStringLiteral("cancel"), QStringLiteral("cancel")};
    EXPECT_FALSE(model.StartFromScratch());
    EXPECT_FALSE(model.RemoveAttachment());
    EXPECT_EQ(model.Text(), QStringLiteral("draft"));
    EXPECT_EQ(model.Message().Attachment, QStringLiteral("/srv/a.pdf"));

    EXPECT_TRUE(model.RemoveAttachment());
    EXPECT_TRUE(model.Message().Attachment.isEmpty());
    // With no attachment left, no question is asked, so the recorded questions below number four,
    // not five.
    EXPECT_FALSE(model.RemoveAttachment()); // nothing to remove: no question
    EXPECT_TRUE(model.StartFromScratch());
    EXPECT_TRUE(model.Text().isEmpty());
    QStringList asked;
    for (const auto& call : messages.calls)
        asked.append(call.text);
    EXPECT_EQ(asked, (QStringList{T::ScratchQuestion, T::RemoveAttachmentQuestion, T::RemoveAttachmentQuestion,
                                  T::ScratchQuestion}));
}

TEST_F(MessageEditorTest, ChangeGeneralSettingsToHtmlKeepsTheAttachment)
{
    session.CurrentTemplate = DecodeRecord<RReplyUnit>(TemplateLine("t", "T", "text", "no", "body"));
    session.CurrentTemplate.Attachment = QStringLiteral("/srv/a.pdf");
    editing.Prepare(session.CurrentTemplate.Text);
    // The expectations below show how blanks are filled: the empty third and blank fourth entries
    // come back as the title "T2" in Subject and the e-mail in SenderName, and every value is
    // trimmed.
    general.outcomes.append(TemplateGeneralValues{" T2 ", "x@example.org", "", " ", true, true, {}, " /srv/P.html "});
    editing.ChangeGeneralSettings();

    ASSERT_EQ(general.shown.size(), 1);
    EXPECT_EQ(general.shown.at(0),
              (TemplateGeneralValues{"T", "owner@example.org", "Owner", "T subject", false, false, {}, {}}));
    // The dialog's outcome only reaches the session's template once the result is taken.
    editing.TakeResult();
    const RReplyUnit& t = session.CurrentTemplate;
    EXPECT_EQ(t.Name, QStringLiteral("T2"));
    EXPECT_EQ(t.Subject, QStringLiteral("T2"));
    EXPECT_EQ(t.SenderName, QStringLiteral("x@example.org"));
    EXPECT_EQ(t.Default, QStringLiteral("yes"));
    EXPECT_EQ(t.Format, QStringLiteral("html"));
    EXPECT_EQ(t.HtmlPage, QStringLiteral("/srv/P.html"));
    // Switching to HTML keeps both the attachment and the stored text; only the format and the
    // page change.
    EXPECT_EQ(t.Attachment, QStringLiteral("/srv/a.pdf"));
    EXPECT_EQ(t.Text, QStringLiteral("body"));
}

// Unrelated to the profile refusal table; each lives in its own file's unnamed namespace.
struct RefusalCase {
    const char* label;
    TemplateGeneralValues values;
    QString refusal;
};

class TemplateGeneralRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TemplateGeneralRefusalTest, ChecksInOrder)
{
    EXPECT_EQ(TemplateGeneralRefusal(GetParam().values), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateGeneralRefusalTest, ::testing::Values(
    RefusalCase{"blank_title_first", {"  ", "", "", "", false, true, {}, {}}, T::NoTitle},
    RefusalCase{"blank_sender", {"T", " ", "", "", false, true, {}, {}}, T::NoSenderEmail},
    RefusalCase{"html_without_page", {"T", "a@b", "", "", false, true, {}, " "}, T::NoHtmlPage},
    RefusalCase{"text_without_source_passes", {"T", "a@b", "", "", false, false, {}, {}}, QString()},
    RefusalCase{"html_with_page_passes", {"T", "a@b", "", "", false, true, {}, "/p.html"}, QString()}),
    [](const auto& info) { return std::string(info.param.label); });

// Each summary line ends in CRLF, and an empty value is shown as "n/a".
TEST(EditorSummaryTest, ListsTheFieldsWithNaForEmptyValues)
{
    RReplyUnit t;
    t.Name = QStringLiteral("Welcome");
    t.SenderEmail = QStringLiteral("me@example.org");
    t.Format = QStringLiteral("text");
    EXPECT_EQ(TemplateSummary(t), QStringLiteral("Title of reply template : Welcome\r\nSubject : n/a\r\n"
                                                 "Sender e-mail : me@example.org\r\nSender name : n/a\r\n"
                                                 "Message type : text\r\nAttachment : n/a\r\n"));
    RMailUnitOut r;
    r.Format = QStringLiteral("html");
    r.Subject = QStringLiteral("Re");
    r.HtmlPage = QStringLiteral("/p.html");
    r.RecipientEmail = QStringLiteral("ann@example.org");
    EXPECT_EQ(ReplySummary(r), QStringLiteral("Message type : html\r\nSubject : Re\r\nSender e-mail : n/a\r\n"
                                              "Sender name : n/a\r\nHTML page : /p.html\r\nReceiver name : n/a\r\n"
                                              "Receiver e-mail : ann@example.org\r\n"));
}

} // namespace
} // namespace velmora::test
