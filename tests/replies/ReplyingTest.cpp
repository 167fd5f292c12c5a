// Replying in operator mode: one form, all forms, editing and deleting replies, the reply
// editor's commands and the template selection dialog's working default.
#include "ReplyFixture.h"

#include "foundation/StoreError.h"

#include <QDir>
#include <QSignalSpy>

namespace velmora::test {
namespace {

namespace T = ReplyTexts;

class ReplyingTest : public ReplyFixture {
protected:
    // m2's city is itself the tag <!=name>. A reply that still holds "<!=name>" after filling
    // therefore shows that filled values are not filled a second time.
    const QList<RMailUnitIn> forms{Form("m1", "ann@example.org", "Ann Lund", "Bergen"),
                                   Form("m2", "bo@example.org", "Bo Ek", "<!=name>"),
                                   Form("m3", "cy@example.org", "Cy Moe", "Oslo")};
    // The template text uses CRLF. The editor shows it with LF, and the stored reply has CRLF
    // again.
    const QString letter = QStringLiteral("Dear <!=name> from <!=city>,\r\nthanks.");
};

TEST_F(ReplyingTest, ReplyToFormFillsTheDefaultTemplateAndSavesBothFiles)
{
    // t2 is the default template ("yes") and carries an attachment, and the reply to form m2
    // starts from it.
    Open(forms, {TextTemplate("t1", "no", "other"), TextTemplate("t2", "yes", letter, "/srv/Terms.pdf")});
    Choose(1);
    list.Check({0, 2}); // the check boxes outlive the rebuild that shows the replied icon
    editor.steps.append([this] {
        // In the filled text, <!=name> becomes Bo Ek and <!=city> becomes m2's city, which is the
        // literal <!=name>.
        EXPECT_EQ(model.Text(), QStringLiteral("Dear Bo Ek from <!=name>,\nthanks."));
        EXPECT_FALSE(model.TextReadOnly());
        // CheckOk returns an empty refusal when the reply may be saved, so the step answers OK
        // only then.
        return editing.CheckOk().isEmpty();
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList03")));

    const QList<RMailUnitOut> replies = StoredReplies();
    ASSERT_EQ(replies.size(), 1);
    const RMailUnitOut& r = replies.at(0);
    // The reply Id is the form Id followed by three more characters, five in all for "m2".
    EXPECT_TRUE(r.Id.startsWith(QStringLiteral("m2")) && r.Id.size() == 5) << r.Id.toStdString();
    EXPECT_EQ(r.SubmissionId, QStringLiteral("m2"));
    EXPECT_EQ(r.ProfileId, ProfileId);
    EXPECT_EQ(r.SenderEmail, QStringLiteral("shop@example.org"));
    EXPECT_EQ(r.SenderName, QStringLiteral("The Shop"));
    EXPECT_EQ(r.RecipientEmail, QStringLiteral("bo@example.org"));
    EXPECT_EQ(r.RecipientName, QStringLiteral("Bo Ek"));
    EXPECT_EQ(r.Subject, QStringLiteral("About your order"));
    EXPECT_EQ(r.Text, QStringLiteral("Dear Bo Ek from <!=name>,\r\nthanks.")); // the value is not filled again
    EXPECT_EQ(r.TemplateId, QStringLiteral("t2"));
    EXPECT_EQ(r.Attachment, QStringLiteral("/srv/Terms.pdf"));
    EXPECT_EQ(r.Format, QStringLiteral("text"));
    EXPECT_EQ(r.ServerSenderEmail, QStringLiteral("owner@example.org"));
    // Only the replied form, m2 at index 1, is marked in the stored submissions.
    EXPECT_EQ(StoredSubmissions().at(1).Replied, QStringLiteral("yes"));
    EXPECT_EQ(StoredSubmissions().at(0).Replied, QStringLiteral("no"));
    EXPECT_TRUE(list.rows.at(1).replied);
    // The list is built again after the reply, and a rebuilt list starts with no form checked.
    EXPECT_TRUE(list.CheckedSubmissionRows().isEmpty());
    // The caption counts the stored replies, here one.
    EXPECT_EQ(Caption(QStringLiteral("actRepliesCurrent")), QStringLiteral("Total replies : 1"));
}

TEST_F(ReplyingTest, ReplyToARepliedFormEditsItsOneReply)
{
    // m1 already has two replies. The editor opens on the second one, m1abc, and saving changes
    // only that reply while both keep their order.
    Open(forms, {}, {ReplyLine("m1old", "m1", "ann@example.org"), ReplyLine("m1abc", "m1", "ann@example.org")});
    Choose(0);
    editor.steps.append([this] {
        // general.shown records each time the general-settings dialog opened.
        EXPECT_EQ(general.shown.size(), 0); // an existing reply asks for no source
        model.EditMessage().SenderEmail = QStringLiteral("me@example.org");
        // Blanks and the newline at both ends are trimmed on save, so "  new words \n" is stored
        // as "new words".
        model.SetTextFromView(QStringLiteral("  new words \n"));
        return editing.CheckOk().isEmpty();
    });
    commands.Run(QStringLiteral("actSubmList03"));
    const QList<RMailUnitOut> replies = StoredReplies();
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies.at(0).Id, QStringLiteral("m1old"));
    EXPECT_EQ(replies.at(1).Id, QStringLiteral("m1abc"));
    EXPECT_EQ(replies.at(1).Text, QStringLiteral("new words"));
    // The stored sender name comes out equal to the new sender e-mail.
    EXPECT_EQ(replies.at(1).SenderName, QStringLiteral("me@example.org"));
}

TEST_F(ReplyingTest, RefusalsAndACancelledEditorChangeNothing)
{
    Open(forms, {TextTemplate("t1", "yes", letter)});
    // Snapshot records the stored files, so the last check can prove that nothing was written.
    const auto before = Snapshot();
    // With no form chosen, both commands refuse with the same message.
    commands.Run(QStringLiteral("actSubmList03"));
    commands.Run(QStringLiteral("actSubmList04"));
    Choose(0);
    // Form m1 has no reply, so this command refuses with FormWithoutReply.
    commands.Run(QStringLiteral("actSubmList04"));
    commands.Run(QStringLiteral("actSubmList03")); // the editor is cancelled
    EXPECT_EQ(MessageTexts(), (QStringList{T::NoFormChosen, T::NoFormChosen, T::FormWithoutReply}));
    // Only the last command reached the editor, and with no scripted step left the editor answers
    // Cancel.
    EXPECT_EQ(editor.runs, 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(op.ReplyList.isEmpty());
}

TEST_F(ReplyingTest, NewReplyWithoutTemplatesAsksForGeneralSettingsAndChecksOk)
{
    Open(forms);
    Choose(2);
    // The values arrive padded with blanks. The sender e-mail comes out trimmed, and the blank
    // name ends up as the e-mail.
    general.outcomes.append(ReplyGeneralValues{" me@example.org ", " ", " Hello "});
    editor.steps.append([this] {
        EXPECT_EQ(model.Message().SenderEmail, QStringLiteral("me@example.org"));
        // An empty text is refused first.
        EXPECT_FALSE(editing.CheckOk().isEmpty()); // no text yet
        model.SetTextFromView(QStringLiteral("Thanks"));
        // A subject made only of blanks counts as missing.
        model.EditMessage().Subject = QStringLiteral(" ");
        EXPECT_FALSE(editing.CheckOk().isEmpty());
        model.EditMessage().Subject = QStringLiteral("Hello");
        return editing.CheckOk().isEmpty();
    });
    commands.Run(QStringLiteral("actSubmList03"));
    // The dialog opened once, with empty default values, since no template supplies any.
    EXPECT_EQ(general.shown, (QList<ReplyGeneralValues>{{}}));
    // Each refused CheckOk showed its message: first the missing text, then the missing fields.
    EXPECT_EQ(MessageTexts(), (QStringList{T::ReplyTextMissing, T::ReplyFieldsMissing}));
    const RMailUnitOut r = StoredReplies().at(0);
    EXPECT_EQ(r.SenderName, QStringLiteral("me@example.org"));
    EXPECT_EQ(r.Text, QStringLiteral("Thanks"));
    EXPECT_TRUE(r.TemplateId.isEmpty());
}

TEST_F(ReplyingTest, ReplyToAllFillsEachFormsOwnValuesAndDiscardsEarlierReplies)
{
    // An earlier reply, m1old, exists. Reply to all replaces it, leaving exactly one reply per
    // form.
    Open(forms, {TextTemplate("t1", "yes", letter)}, {ReplyLine("m1old", "m1", "ann@example.org")});
    editor.steps.append([this] {
        EXPECT_EQ(model.Text(), QStringLiteral("Dear Ann Lund from Bergen,\nthanks."));
        // The editor previews the first form's fill and locks the text. The subject stays editable
        // and is applied to every reply.
        EXPECT_TRUE(model.TextReadOnly());
        // The summary names no single receiver for a reply that goes to every form.
        EXPECT_TRUE(editing.Summary().endsWith(QStringLiteral("Receiver name : n/a\r\nReceiver e-mail : n/a\r\n")));
        model.EditMessage().Subject = QStringLiteral("Changed subject");
        return editing.CheckOk().isEmpty();
    });
    commands.Run(QStringLiteral("actSubmMain04"));

    // One message, captioned TEMPLATE, names the template used, and a second one reports that all
    // replies are prepared.
    EXPECT_EQ(MessageTexts(), (QStringList{T::TemplateUsed + QStringLiteral("Template t1"), T::AllPrepared}));
    EXPECT_EQ(messages.calls.at(0).caption, QStringLiteral("TEMPLATE"));
    const QList<RMailUnitOut> replies = StoredReplies();
    ASSERT_EQ(replies.size(), 3);
    // These are the expected fills per form. m2's city stays "<!=name>", and every text is stored
    // with CRLF.
    const QStringList texts{"Dear Ann Lund from Bergen,\r\nthanks.", "Dear Bo Ek from <!=name>,\r\nthanks.",
                            "Dear Cy Moe from Oslo,\r\nthanks."};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(replies.at(i).SubmissionId, forms.at(i).Id);
        EXPECT_EQ(replies.at(i).RecipientEmail, forms.at(i).Email);
        EXPECT_EQ(replies.at(i).Text, texts.at(i));
        EXPECT_EQ(replies.at(i).Subject, QStringLiteral("Changed subject"));
        EXPECT_EQ(StoredSubmissions().at(i).Replied, QStringLiteral("yes"));
    }
}

TEST_F(ReplyingTest, ReplyToAllWithoutTemplatesSendsTheTypedTextToEveryForm)
{
    Open(forms);
    Choose(1);
    // The reply to all works as well when started from the form view of m2.
    commands.Run(QStringLiteral("actSubmRev01")); // started from the form view
    general.outcomes.append(ReplyGeneralValues{"me@example.org", "Me", "Hi"});
    // EditorOk scripts an OK editor run with this text. The stored text keeps the tag unfilled and
    // loses the trailing newline.
    EditorOk(QStringLiteral("Same for all <!=name>\n"));
    commands.Run(QStringLiteral("actSubmMain04"));
    for (const RMailUnitOut& r : StoredReplies())
        EXPECT_EQ(r.Text, QStringLiteral("Same for all <!=name>"));
    EXPECT_EQ(StoredReplies().size(), 3);
    EXPECT_EQ(state.CurrentMode, QStringLiteral("subm-list")); // the list of forms is shown afterwards
}

TEST_F(ReplyingTest, UseTextFileAfterChoosingATemplateEndsItsUse)
{
    Open(forms, {TextTemplate("t1", "no", letter)});
    // A real file in the temporary data directory, because UseTextFile reads the chosen path.
    const QString path = QDir(dataHome.path()).filePath(QStringLiteral("Plain.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("From a file");
    file.close();
    // t1 is not marked default. This step picks row 0 in the selection dialog and answers OK only
    // when nothing is refused.
    selection.steps.append([](TemplateSelectionModel& m) {
        m.Click(0);
        return m.OkRefusal().isEmpty();
    });
    editor.steps.append([this, path] {
        EXPECT_TRUE(model.TextReadOnly());
        // The file chooser's script answers with the file just written.
        files.paths = {path};
        QSignalSpy focus(&model, &MessageEditorModel::textFocusWanted);
        editing.UseTextFile();
        EXPECT_EQ(focus.count(), 0); // the reply editor's source commands leave the focus where it is
        // Loading a file unlocks the text, which ends the per-form fill of the template.
        EXPECT_FALSE(model.TextReadOnly());
        return editing.CheckOk().isEmpty();
    });
    commands.Run(QStringLiteral("actSubmMain04"));
    const QList<RMailUnitOut> replies = StoredReplies();
    ASSERT_EQ(replies.size(), 3);
    // The last form's reply gets the file's text but keeps the template's sender and its Id.
    EXPECT_EQ(replies.at(2).Text, QStringLiteral("From a file"));
    EXPECT_EQ(replies.at(2).SenderEmail, QStringLiteral("shop@example.org"));
    EXPECT_EQ(replies.at(2).TemplateId, QStringLiteral("t1"));
}

// An HTML reply carries no attachment, also when its template still names one (its editor could
// neither show nor remove it): not from the default template, not after "Choose template", and
// a text template's attachment does not stay when an HTML template is chosen after it.
TEST_F(ReplyingTest, AnHtmlTemplateGivesItsRepliesNoAttachment)
{
    // Built from a text template with an attachment and then switched to HTML, so the record still
    // names /srv/Terms.pdf.
    RReplyUnit html = DecodeRecord<RReplyUnit>(TextTemplate("t1", "yes", QString(), "/srv/Terms.pdf"));
    html.Format = QStringLiteral("html");
    html.HtmlPage = QStringLiteral("/srv/offer.html");
    Open(forms, {EncodeRecord(html), TextTemplate("t2", "no", letter, "/srv/Price.pdf")});
    // Queues a selection step that clicks the row and answers OK, then runs Choose template, which
    // plays that step.
    const auto choose = [this](int row) {
        selection.steps.append([row](TemplateSelectionModel& m) {
            m.Click(row);
            return m.OkRefusal().isEmpty();
        });
        editing.ChooseTemplate();
    };
    Choose(0);
    editor.steps.append([&] {
        // The default, t1, is HTML, so its attachment is left out from the start.
        EXPECT_TRUE(model.Message().Attachment.isEmpty());
        choose(1);
        // Choosing the text template t2 brings its own attachment.
        EXPECT_EQ(model.Message().Attachment, QStringLiteral("/srv/Price.pdf"));
        choose(0);
        // Going back to the HTML template t1 drops t2's attachment again.
        EXPECT_TRUE(model.Message().Attachment.isEmpty());
        return editing.CheckOk().isEmpty();
    });
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList03")));
    ASSERT_EQ(StoredReplies().size(), 1);
    EXPECT_EQ(StoredReplies().at(0).Format, QStringLiteral("html"));
    EXPECT_EQ(StoredReplies().at(0).HtmlPage, QStringLiteral("/srv/offer.html"));
    EXPECT_TRUE(StoredReplies().at(0).Attachment.isEmpty());

    // The second round is a reply to all with the HTML default, again with no attachment on any
    // reply.
    EditorOk();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain04")));
    ASSERT_EQ(StoredReplies().size(), 3);
    for (const RMailUnitOut& reply : StoredReplies()) {
        EXPECT_EQ(reply.HtmlPage, QStringLiteral("/srv/offer.html"));
        EXPECT_TRUE(reply.Attachment.isEmpty()) << reply.Attachment.toStdString();
    }
}

TEST_F(ReplyingTest, UncheckingTheDefaultInTheSelectionLeavesOperatorModeWithoutOne)
{
    Open(forms, {TextTemplate("t1", "no", "a"), TextTemplate("t2", "yes", "b")});
    Choose(0);
    editor.steps.append([this] {
        selection.steps.append([](TemplateSelectionModel& m) {
            EXPECT_EQ(m.SelectedRow(), 1);
            EXPECT_TRUE(m.DefaultChecked());
            // The dialog opens on the default, row 1, with its box checked, and the step unchecks
            // it.
            m.SetDefaultChecked(false);
            return m.OkRefusal().isEmpty();
        });
        editing.ChooseTemplate();
        return editing.CheckOk().isEmpty();
    });
    commands.Run(QStringLiteral("actSubmList03"));
    // Operator mode is left with no default (-1), while row 1 stays the chosen template. The
    // template file still holds both lines.
    EXPECT_EQ(op.DefaultTemplateIndex, -1);
    EXPECT_EQ(work.ChosenTemplateIndex, 1);
    EXPECT_EQ(LoadLineList(ProfileFilePath(ProfileId, StoreFileName::ReplyTemplates)).size(), 2);
}

TEST_F(ReplyingTest, ReplyMarkerOfTheFormViewFollowsReplyAndDeleteAtOnce)
{
    Open(forms, {TextTemplate("t2", "yes", letter)});
    Choose(0);
    // This opens m1's form view, which shows no reply marker yet.
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmRev01")));
    EXPECT_FALSE(form.marker);
    editor.steps.append([this] { return editing.CheckOk().isEmpty(); });
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList03")));
    EXPECT_EQ(StoredReplies().size(), 1);
    // The marker turns on as soon as the reply is stored and off as soon as it is deleted, without
    // the view being reopened.
    EXPECT_TRUE(form.marker);
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList07")));
    EXPECT_TRUE(StoredReplies().isEmpty());
    EXPECT_FALSE(form.marker);
}

TEST_F(ReplyingTest, DeleteSelectedRepliesInTheListAndInTheFormView)
{
    Open(forms, {}, {ReplyLine("r1", "m1", "a"), ReplyLine("r3", "m3", "c")});
    // Row 1 (m2) has no reply, so deleting refuses with NoRepliesChecked.
    list.Check({1});
    commands.Run(QStringLiteral("actSubmList07"));
    EXPECT_EQ(MessageTexts(), QStringList{T::NoRepliesChecked});

    list.Check({0, 1});
    // Cleared so that each check sees only the messages of the next command.
    messages.calls.clear();
    commands.Run(QStringLiteral("actSubmList07"));
    // With replied rows checked, a question is asked. Afterwards r1 is gone, r3 is kept and only
    // m1 loses its replied mark.
    EXPECT_EQ(MessageTexts(), QStringList{T::DeleteRepliesQuestion});
    EXPECT_EQ(StoredLines(StoreFileName::ReplTemp), QStringList{ReplyLine("r3", "m3", "c")});
    EXPECT_EQ(StoredSubmissions().at(0).Replied, QStringLiteral("no"));
    EXPECT_EQ(StoredSubmissions().at(2).Replied, QStringLiteral("yes"));

    Choose(2);
    // From m3's form view, the delete asks about that form's reply and removes it.
    commands.Run(QStringLiteral("actSubmRev01"));
    messages.calls.clear();
    commands.Run(QStringLiteral("actSubmList07"));
    EXPECT_EQ(MessageTexts(), QStringList{T::DeleteFormReplyQuestion});
    EXPECT_TRUE(StoredLines(StoreFileName::ReplTemp).isEmpty());
    EXPECT_EQ(StoredSubmissions().at(2).Replied, QStringLiteral("no"));

    commands.Run(QStringLiteral("actSubmList02"));
    messages.calls.clear();
    // With no replies left, the delete refuses with NoRepliesInList.
    commands.Run(QStringLiteral("actSubmList07"));
    EXPECT_EQ(MessageTexts(), QStringList{T::NoRepliesInList});
}

TEST_F(ReplyingTest, AFailedReplyWriteLeavesTheFormsUnmarked)
{
    Open(forms, {TextTemplate("t1", "yes", letter)});
    // A directory at the reply file's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(op.ReplTempPath)); // a folder where the file should be
    const LineList submissionsBefore = StoredLines(StoreFileName::SubmTemp);
    EditorOk();
    // ReplyToAll lets the write error through, and the submissions file keeps its earlier lines,
    // so no form is marked replied.
    EXPECT_THROW(replying.ReplyToAll(), StoreWriteError);
    EXPECT_EQ(StoredLines(StoreFileName::SubmTemp), submissionsBefore);
}

// One parameter set: initialDefault opens the model and act plays the user's clicks. The other
// fields are the expected row, working default, checkbox state and sender e-mail.
struct SelectionCase {
    const char* label;
    int initialDefault;
    std::function<void(TemplateSelectionModel&)> act;
    int selected, workingDefault;
    bool checked;
    QString email;
};

// gtest prints a parameter through PrintTo, and printing only the label keeps failure output
// readable.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.label;
}

class TemplateSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(TemplateSelectionTest, KeepsTheWorkingDefault)
{
    const SelectionCase& c = GetParam();
    QList<RReplyUnit> templates;
    for (const char* e : {"a@x", "b@x", "c@x"})
        templates.append(RReplyUnit{{}, {}, QStringLiteral("S"), {}, QString::fromLatin1(e), {}, {}, {}, "text", "no"});
    TemplateSelectionModel m(templates, c.initialDefault);
    c.act(m);
    EXPECT_EQ(m.SelectedRow(), c.selected);
    EXPECT_EQ(m.WorkingDefault(), c.workingDefault);
    EXPECT_EQ(m.DefaultChecked(), c.checked);
    EXPECT_EQ(m.senderEmail, c.email);
}

// Clicking row 2 keeps default 1 but unchecks the box, and checking the box then moves the default
// to 2. Unchecking on row 1 gives -1. Clicking nothing (-1) empties the fields, and checking the
// box afterwards leaves it unchecked with the default still 1.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateSelectionTest, ::testing::Values(
    SelectionCase{"opens_on_the_default", 1, [](auto&) {}, 1, 1, true, "b@x"},
    SelectionCase{"click_other_row_keeps_mark", 1, [](auto& m) { m.Click(2); }, 2, 1, false, "c@x"},
    SelectionCase{"check_moves_the_default", 1, [](auto& m) { m.Click(2); m.SetDefaultChecked(true); }, 2, 2, true, "c@x"},
    SelectionCase{"uncheck_removes_every_mark", 1, [](auto& m) { m.SetDefaultChecked(false); }, 1, -1, false, "b@x"},
    SelectionCase{"click_on_nothing_empties_fields", 1, [](auto& m) { m.Click(-1); m.SetDefaultChecked(true); }, -1, 1,
                  false, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// OkRefusal checks for a selected row first, then the required fields. A blank template fails the
// second check until both sender e-mail and subject are set.
TEST(TemplateSelectionOkTest, RequiresARowAndTheFields)
{
    TemplateSelectionModel m({RReplyUnit{}}, -1);
    EXPECT_EQ(m.OkRefusal(), QString(T::NoTemplateSelected));
    m.Click(0);
    EXPECT_EQ(m.OkRefusal(), QString(T::RequiredBlank));
    m.senderEmail = QStringLiteral("a@x");
    m.subject = QStringLiteral("s");
    EXPECT_TRUE(m.OkRefusal().isEmpty());
}

} // namespace
} // namespace velmora::test
