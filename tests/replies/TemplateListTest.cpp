// The reply template list of a profile editing session: adding, editing, deleting and the
// default template, on the session's working copy.
#include "TemplateFixture.h"

namespace velmora::test {
namespace {

namespace T = ReplyTexts;

class TemplateListTest : public TemplateFixture {};

// Traces the add path. The name and email are trimmed, the blank fields fall back to the name and
// the email, and the source file's text opens with a newline added. The trailing "\n  " typed in
// the editor is dropped, and line breaks are stored as "\r\n". The new template becomes current
// and its set-as-default link is enabled.
TEST_F(TemplateListTest, AddsATextTemplateFromASourceFileWithTrimmedFieldsAndDefaults)
{
    const QString source = WriteFile(QStringLiteral("Letter.TXT"), "Dear <!=name>,\nline two\nline three");
    general.outcomes.append(TemplateGeneralValues{"  Welcome ", " me@example.org ", "  ", "", false, false, source, {}});
    editor.steps.append([this] {
        EXPECT_EQ(model.Text(), QStringLiteral("Dear <!=name>,\nline two\nline three\n"));
        EXPECT_TRUE(model.TagCommandsVisible());
        EXPECT_TRUE(model.AttachmentCommandsVisible());
        model.SetTextFromView(model.Text() + QStringLiteral("\n  "));
        return true;
    });

    // Runs the general dialog first and the editor second. The editor step returns true, so the
    // template is kept.
    list.AddTemplate();

    ASSERT_EQ(session.TemplateList.size(), 1);
    const RReplyUnit added = TemplateAt(0);
    // The Id is ten letters long.
    EXPECT_EQ(added.Id.size(), 10);
    EXPECT_EQ(added.Name, QStringLiteral("Welcome"));
    EXPECT_EQ(added.Subject, QStringLiteral("Welcome"));
    EXPECT_EQ(added.SenderEmail, QStringLiteral("me@example.org"));
    EXPECT_EQ(added.SenderName, QStringLiteral("me@example.org"));
    EXPECT_EQ(added.Text, QStringLiteral("Dear <!=name>,\r\nline two\r\nline three"));
    EXPECT_EQ(added.Format, QStringLiteral("text"));
    EXPECT_EQ(added.Default, QStringLiteral("no"));
    EXPECT_EQ(session.TemplateIndex, 0);
    EXPECT_EQ(listView.rows, (QList<TemplateRow>{{"Welcome", false, false}}));
    EXPECT_EQ(listView.selected, 0);
    EXPECT_TRUE(LinkEnabled(QStringLiteral("actProReplySetMain02")));
}

// The first add is cancelled in the general dialog (nullopt), so the editor never opens. The
// second is cancelled in the editor (false). A single editor run shows that only the second add
// got that far.
TEST_F(TemplateListTest, CancellingEitherDialogAddsNothing)
{
    session.TemplateList = {TemplateLine("a", "A", "text", "yes")};
    general.outcomes.append(std::nullopt);
    list.AddTemplate();
    general.outcomes.append(TemplateGeneralValues{"New", "me@example.org", "", "", true, false, {}, {}});
    editor.steps.append([] { return false; });
    list.AddTemplate();

    EXPECT_EQ(session.TemplateList, QStringList{TemplateLine("a", "A", "text", "yes")});
    EXPECT_EQ(editor.runs, 1);
}

TEST_F(TemplateListTest, ANewTextTemplateWithoutSourceOpensAnEmptyTextWithTagCommands)
{
    // Leaves text in the shared model, to show that a new template does not inherit it.
    model.ReplaceText(QStringLiteral("left over"));
    general.outcomes.append(TemplateGeneralValues{"T", "me@example.org", "", "", false, false, {}, {}});
    editor.steps.append([this] {
        EXPECT_TRUE(model.Text().isEmpty());
        EXPECT_EQ(model.CurrentPage(), MessageEditorModel::Page::Text);
        EXPECT_TRUE(model.TagCommandsVisible());
        return false;
    });
    list.AddTemplate();
    EXPECT_EQ(editor.runs, 1);
}

// With the default box checked, the new template (index 2) becomes the only default and the
// earlier "yes" is cleared. Editing it then with the box unchecked leaves all three at "no".
TEST_F(TemplateListTest, DefaultBoxLeavesExactlyOneDefaultOrNone)
{
    session.TemplateList = {TemplateLine("a", "A", "text", "yes"), TemplateLine("b", "B", "text", "no")};
    general.outcomes.append(TemplateGeneralValues{"C", "me@example.org", "", "", true, false, {}, {}});
    editor.steps.append([] { return true; });
    list.AddTemplate();
    EXPECT_EQ(TemplateAt(0).Default, QStringLiteral("no"));
    EXPECT_EQ(TemplateAt(1).Default, QStringLiteral("no"));
    EXPECT_EQ(TemplateAt(2).Default, QStringLiteral("yes"));
    EXPECT_TRUE(listView.rows.at(2).isDefault);

    // Unchecking the box on the only default leaves no default.
    editor.steps.append([this] {
        // The outcome is queued inside the editor step, because ChangeGeneralSettings opens the
        // general dialog while the editor is running.
        general.outcomes.append(TemplateGeneralValues{"C", "me@example.org", "", "", false, false, {}, {}});
        editing.ChangeGeneralSettings();
        return true;
    });
    list.EditTemplate();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TemplateAt(i).Default, QStringLiteral("no")) << i;
}

// Two lines are stored as "yes". ShowPage shows only the later one as default and makes index 1
// current and selected.
TEST_F(TemplateListTest, LaterOfTwoStoredDefaultsIsShownAndMadeCurrent)
{
    session.TemplateList = {TemplateLine("a", "A", "text", "yes"), TemplateLine("b", "B", "html", "yes"),
                            TemplateLine("c", "C", "text", "no")};
    list.ShowPage();
    EXPECT_EQ(listView.rows, (QList<TemplateRow>{{"A", false, false}, {"B", true, true}, {"C", false, false}}));
    EXPECT_EQ(session.TemplateIndex, 1);
    EXPECT_EQ(listView.selected, 1);
    EXPECT_EQ(view.title, QStringLiteral("TEMPLATE LIST"));
}

// ShowPage makes the default "b" (index 1) current. The first delete is answered "cancel" and both
// lines stay. The second question has no scripted answer, and the deletion goes ahead. Afterwards
// nothing is current and every row command is disabled.
TEST_F(TemplateListTest, DeletingTheCurrentDefaultLeavesNothingCurrentAndLinksDisabled)
{
    session.TemplateList = {TemplateLine("a", "A", "text", "no"), TemplateLine("b", "B", "text", "yes")};
    list.ShowPage();
    messages.answers = {QStringLiteral("cancel")};
    list.DeleteTemplate();
    EXPECT_EQ(session.TemplateList.size(), 2);

    list.DeleteTemplate();
    EXPECT_EQ(session.TemplateList, QStringList{TemplateLine("a", "A", "text", "no")});
    EXPECT_EQ(session.TemplateIndex, -1);
    EXPECT_EQ(listView.selected, -1);
    for (const QString& name : TemplateListController::RowCommands())
        EXPECT_FALSE(LinkEnabled(name)) << name.toStdString();
    EXPECT_EQ(messages.calls.at(0).text, QString(T::DeleteTemplateQuestion));
}

// No index is set and ShowPage is not called, so no template is current. Each command shows its
// own mistake message, changes no line and does not open the editor.
TEST_F(TemplateListTest, CommandsWithoutACurrentTemplateAreRefused)
{
    session.TemplateList = {TemplateLine("a", "A", "text", "no")};
    list.EditTemplate();
    list.DeleteTemplate();
    list.SetAsDefault();
    EXPECT_EQ(MessageTexts(), (QStringList{T::EditNoTemplate, T::DeleteNoTemplate, T::DefaultNoTemplate}));
    EXPECT_EQ(messages.calls.at(0).kind, QStringLiteral("mistake"));
    EXPECT_EQ(session.TemplateList, QStringList{TemplateLine("a", "A", "text", "no")});
    EXPECT_EQ(editor.runs, 0);
}

// An html template opens on the Html page with the tag and attachment commands hidden. Text set in
// the model there is not saved, and the stored text and page path stay as they were.
TEST_F(TemplateListTest, EditingAnHtmlTemplateKeepsItsTextAndHidesTagCommands)
{
    session.TemplateList = {TemplateLine("h", "H", "html", "no", "old words")};
    session.TemplateIndex = 0;
    editor.steps.append([this] {
        EXPECT_EQ(model.CurrentPage(), MessageEditorModel::Page::Html);
        EXPECT_FALSE(model.TagCommandsVisible());
        EXPECT_FALSE(model.AttachmentCommandsVisible());
        model.SetTextFromView(QStringLiteral("typed while hidden"));
        return true;
    });
    list.EditTemplate();
    EXPECT_EQ(TemplateAt(0).Text, QStringLiteral("old words"));
    EXPECT_EQ(TemplateAt(0).HtmlPage, QStringLiteral("/srv/Page.html"));
}

// WithDefault sets index 2 to "yes" and every other decodable line to "no". The lines that fail to
// decode (broken, shortLine and the empty one) come back unchanged. The odd record keeps its
// "\r\n" text and changes only its Default, from "maybe" to "yes".
TEST_F(TemplateListTest, SetAsDefaultChangesOnlyTheDefaultFieldOfLinesThatDecode)
{
    const QString broken = QStringLiteral("no terminators here");
    const QString shortLine = QStringLiteral("x\x03y\x03");
    RReplyUnit odd;
    odd.Id = QStringLiteral("o");
    odd.Default = QStringLiteral("maybe");
    odd.Text = QStringLiteral("a\r\nb");
    const LineList lines{TemplateLine("a", "A", "text", "yes"), broken, EncodeRecord(odd), shortLine, QString()};

    const LineList result = TemplateListController::WithDefault(lines, 2);

    EXPECT_EQ(result.at(1), broken);
    EXPECT_EQ(result.at(3), shortLine);
    EXPECT_EQ(result.at(4), QString());
    EXPECT_EQ(DecodeRecord<RReplyUnit>(result.at(0)).Default, QStringLiteral("no"));
    RReplyUnit expected = odd;
    expected.Default = QStringLiteral("yes");
    EXPECT_EQ(result.at(2), EncodeRecord(expected));
}

} // namespace
} // namespace velmora::test
