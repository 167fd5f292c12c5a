// The reply windows in the main window: the template list page, and what the template and reply
// editors show for a text and an HTML message (pages, command menus, attachment marker,
// read-only text, the OK summary), closed by their own close button; the dialogs and questions
// that an editor opens stand over the editor, not over the main window behind it.
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"
#include "shell/window/TformHintArea.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/TemplateEditorController.h"
#include "submissions/replies/views/ReplyPages.h"
#include "submissions/replies/views/TformAnketaReplyReview.h"
#include "submissions/replies/views/TformReplyReview.h"
#include "composer/views/TformReplyTags.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class ReplyWindowsWidgetTest : public ::testing::Test {
protected:
    ReplyWindowsWidgetTest()
    {
        // Qt builds its per-application standard locations from this name; together with the two
        // XDG variables below, any such location looked up from here on resolves inside the
        // temporary directories.
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        // Set in the constructor body, so they apply to lookups made from this point on, which
        // includes every test body.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    }
    // Builds one encoded template line in the form session.TemplateList holds. Id and Name are
    // both the given name and every template gets the same sender address, so rows differ only in
    // format and default flag.
    static QString TemplateLine(const QString& name, const QString& format, const QString& isDefault)
    {
        RReplyUnit t;
        t.Id = name;
        t.Name = name;
        t.SenderEmail = QStringLiteral("shop@example.org");
        t.Format = format;
        t.Default = isDefault;
        return EncodeRecord(t);
    }
    // The visible menus of an editor's menu bar, each with its keyboard mnemonic.
    static QStringList VisibleMenus(const TMessageEditorWindow& editor)
    {
        QStringList titles;
        // Hidden menus are skipped, so the list is exactly what the user sees. Texts keep the &
        // mnemonic marker, which the expected lists spell out.
        for (QAction* action : editor.MenuBar()->actions())
            if (action->isVisible())
                titles.append(action->text());
        return titles;
    }
    // Runs check while the editor is open, then closes it as the window's close button does.
    static bool RunAndInspect(TMessageEditorWindow& editor, const std::function<bool()>& run,
                              const std::function<void()>& check)
    {
        // A zero-delay timer fires only once events are processed, and here that happens while
        // run() waits on the open editor. The check therefore sees the live window, and close()
        // ends the run so that run() can return.
        QTimer::singleShot(0, &editor, [&editor, check] {
            check();
            editor.close();
        });
        return run();
    }

    QTemporaryDir dataHome;
    QTemporaryDir configHome;
    TfrmMain window;
    ProfileSessionState session;
    LinuxMailAgentPlatform agents;
    // Declared after window and agents because it is built from them, and before pages, which
    // takes it. Members are built in declaration order and destroyed in reverse, so the pages go
    // before the operator mode they use.
    std::unique_ptr<OperatorModePages> operatorMode = InstallOperatorMode(window, agents);
    std::unique_ptr<ReplyPages> pages = InstallReplyPages(window, session, *operatorMode, agents);
};

TEST_F(ReplyWindowsWidgetTest, TemplateListShowsTheDefaultMarkAndSelectsTheDefault)
{
    // Two rows, of which only the second is marked default, so it must carry the icon and be
    // preselected.
    session.TemplateList = {TemplateLine("Plain", "text", "no"), TemplateLine("Page", "html", "yes")};
    // The lookup below fails the test if this command built no lvProReplies_List from the
    // session's templates.
    window.RunCommand(QStringLiteral("actProfileSet04"));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvProReplies_List"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Template name"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Default"));
    EXPECT_EQ(list->header()->sectionSize(1), 85);
    // Row 0 ("no") has no icon in the Default column and row 1 ("yes") has one. The default row is
    // also the selected one, and its index, 1, is kept in the session.
    EXPECT_TRUE(list->topLevelItem(0)->icon(1).isNull());
    EXPECT_FALSE(list->topLevelItem(1)->icon(1).isNull());
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(session.TemplateIndex, 1);
    // Enter on the chosen row edits it, as a double click does.
    QWidget* opened = nullptr;
    // Queued before the key press, because Return opens a modal editor and keyClick returns only
    // after that editor closes. Closing it here lets the test go on.
    QTimer::singleShot(0, list, [&opened] {
        opened = QApplication::activeModalWidget();
        if (opened)
            opened->close();
    });
    QTest::keyClick(list, Qt::Key_Return);
    // The modal window must be the pages' own template window, not some other dialog.
    EXPECT_EQ(opened, &pages->TemplateWindow());
}

TEST_F(ReplyWindowsWidgetTest, TemplateEditorHidesTagAndAttachmentCommandsForAnHtmlPage)
{
    TformReplyReview& editor = pages->TemplateWindow();
    TemplateEditorController& controller = pages->TemplateEditor();
    // DecodeRecord turns the encoded line back into a record, so the attachment can be set on it
    // before Prepare.
    session.CurrentTemplate = DecodeRecord<RReplyUnit>(TemplateLine("T", "text", "no"));
    session.CurrentTemplate.Attachment = QStringLiteral("/srv/Terms.pdf");
    controller.Prepare(QStringLiteral("Dear <!=name>"));
    const bool ok = RunAndInspect(editor, [&editor] { return editor.RunTemplateEditor(); }, [&] {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("REPLY TEMPLATE EDITOR"));
        // In text format all four menus show, in this order.
        EXPECT_EQ(VisibleMenus(editor), (QStringList{"&Control", "&Source", "&Tags", "&Attachment"}));
        EXPECT_EQ(editor.TextBox()->toPlainText(), QStringLiteral("Dear <!=name>"));
        EXPECT_TRUE(editor.AttachmentMarker()->isVisible());
        EXPECT_EQ(editor.AttachmentMarker()->toolTip(), QStringLiteral("/srv/Terms.pdf"));
        // Giving the message an HTML page and calling ShowHtmlState switches the open editor to
        // HTML. The Tags and Attachment menus hide, the stacked area moves to its second page and
        // the OK summary gains a CRLF-ended HTML page line.
        controller.Model().EditMessage().HtmlPage = QStringLiteral("/srv/none.html");
        controller.Model().ShowHtmlState();
        EXPECT_EQ(VisibleMenus(editor), (QStringList{"&Control", "&Source"}));
        EXPECT_EQ(editor.findChild<QStackedWidget*>()->currentIndex(), 1);
        EXPECT_TRUE(controller.Summary().contains(QStringLiteral("HTML page : /srv/none.html\r\n")));
    });
    // Closing by the close button counts as Cancel: the run yields false and the window's result
    // reads "cancel".
    EXPECT_FALSE(ok);
    EXPECT_EQ(editor.Result(), QStringLiteral("cancel"));
    EXPECT_GE(editor.width(), 600);
}

TEST_F(ReplyWindowsWidgetTest, TemplateEditorInsertsATagAtTheKeyboardCursorAndTypingContinuesAfterIt)
{
    TformReplyReview& editor = pages->TemplateWindow();
    TemplateEditorController& controller = pages->TemplateEditor();
    session.CurrentTemplate = DecodeRecord<RReplyUnit>(TemplateLine("T", "text", "no"));
    controller.Prepare(QStringLiteral("Dear ,\nthanks"));
    (void)RunAndInspect(editor, [&editor] { return editor.RunTemplateEditor(); }, [&] {
        QPlainTextEdit* text = editor.TextBox();
        text->setFocus();
        // Ctrl+Home and then five Right presses put the cursor after "Dear " (5 characters), just
        // before the comma.
        QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(text, Qt::Key_Right);
        controller.Model().InsertTag(QStringLiteral("<!=name>"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Dear <!=name>,\nthanks"));
        // The 5 characters before the tag plus the 8 of "<!=name>" leave the cursor at 13, so
        // typing goes on right after the tag.
        EXPECT_EQ(text->textCursor().position(), 13);
        QTest::keyClicks(text, QStringLiteral(" Sir"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Dear <!=name> Sir,\nthanks"));
        // The model's text follows keyboard edits made in the view, not only its own insertions.
        EXPECT_EQ(controller.Model().Text(), text->toPlainText());
        // The cursor moved again by keyboard: the next tag follows it.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        controller.Model().InsertTag(QStringLiteral("<!=city>"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Dear <!=name> Sir,\nthanks<!=city>"));
        // Ctrl+End put the cursor after "thanks", so the tag lands at the very end and the cursor
        // stays past it.
        EXPECT_EQ(text->textCursor().position(), text->toPlainText().size());
    });
}

TEST_F(ReplyWindowsWidgetTest, ReplyEditorOffersNoTagsAndLocksTheTextOfATemplateForAllForms)
{
    TformAnketaReplyReview& editor = pages->ReplyWindow();
    OperatorState& op = operatorMode->State();
    op.CurrentReply.Format = QStringLiteral("text");
    op.CurrentReply.Text = QStringLiteral("Filled text");
    ReplyEditorController& controller = pages->ReplyEditor();
    controller.Prepare();
    // Locking the text before the editor runs must show as a read-only text box whose base colour
    // differs from the window's.
    controller.Model().SetTextReadOnly(true);
    RunAndInspect(editor, [&editor] { return editor.RunReplyEditor(); }, [&] {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("REPLY EDITOR"));
        // Unlike the template editor in text format, the reply editor lists no Tags menu.
        EXPECT_EQ(VisibleMenus(editor), (QStringList{"&Control", "&Source", "&Attachment"}));
        EXPECT_TRUE(editor.TextBox()->isReadOnly());
        EXPECT_NE(editor.TextBox()->palette().color(QPalette::Base), editor.palette().color(QPalette::Base));
        // No attachment was set on the current reply, so the marker stays hidden.
        EXPECT_FALSE(editor.AttachmentMarker()->isVisible());
    });
    EXPECT_EQ(editor.Result(), QStringLiteral("cancel"));
}

TEST_F(ReplyWindowsWidgetTest, DialogsOpenedFromAnEditorStandOverItAndReturnToTheMainWindow)
{
    TformReplyReview& editor = pages->TemplateWindow();
    TemplateEditorController& controller = pages->TemplateEditor();
    session.CurrentTemplate = DecodeRecord<RReplyUnit>(TemplateLine("T", "text", "no"));
    controller.Prepare(QStringLiteral("Some text"));
    QList<const QWidget*> ownersWhileOpen;
    // Notes who owns the modal window on top, then closes it as Escape would.
    const auto noteAndClose = [&ownersWhileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        // A nullptr is recorded when no modal window is up, so a dialog that never opened makes
        // the comparison below fail.
        ownersWhileOpen.append(modal ? modal->parentWidget() : nullptr);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
    RunAndInspect(editor, [&editor] { return editor.RunTemplateEditor(); }, [&] {
        // Each timer is queued right before the call that opens a modal window, because that call
        // blocks until the window closes.
        QTimer::singleShot(0, &editor, noteAndClose);
        controller.AddTag();
        QTimer::singleShot(0, &editor, noteAndClose);
        // The question asked here is rejected, so the text must stay as it was.
        controller.Model().StartFromScratch();
    });
    // Both the tag dialog and the question were owned by the editor while they were open.
    EXPECT_EQ(ownersWhileOpen, (QList<const QWidget*>{&editor, &editor}));
    // Once closed, the shared tag dialog hangs under the main window again.
    EXPECT_EQ(pages->TagDialog().parentWidget(), &window);
    EXPECT_EQ(controller.Model().Text(), QStringLiteral("Some text"));
}

} // namespace
} // namespace velmora::test
