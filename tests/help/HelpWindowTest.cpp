// The help window on the shipped help pages: topics and context numbers, navigation, keys,
// links between pages, the help key, and a missing help folder.
#include "help/HelpPages.h"
#include "shell/help/THelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Where a link to href sits in the browser's viewport, after scrolling it into view; (-1, -1)
// when the page has no such link.
QPoint LinkPosition(QTextBrowser* browser, const QString& href)
{
    // Walks every text fragment in order and stops at the first whose link target equals href
    // exactly.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // One past the fragment's start lies inside the link text, so the centre of the
            // cursor's rectangle is a point on the link.
            cursor.setPosition(it.fragment().position() + 1);
            browser->setTextCursor(cursor);
            // Scrolls the link into the viewport, so the point returned can be clicked.
            browser->ensureCursorVisible();
            return browser->cursorRect(cursor).center();
        }
    }
    return {-1, -1};
}

// Receives the web addresses that the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices calls this slot by its name, "Open", with the address the desktop would
    // have opened.
    void Open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// A small window, so that a section further down can only be seen after scrolling.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window reads the help pages of the source tree; 460 by 300 is small enough that
        // later sections need scrolling.
        window = std::make_unique<THelpWindow>(SourceHelpFolder());
        window->resize(460, 300);
        // Found by object name; the assertion stops the test if the window names its browser
        // differently.
        browser = window->findChild<QTextBrowser*>(QStringLiteral("txtHelp_Text"));
        ASSERT_NE(browser, nullptr);
    }

    QToolButton* Button(const char* name) const
    {
        // Null when the window has no button of that object name.
        return window->findChild<QToolButton*>(QLatin1String(name));
    }

    // The first block that carries the anchor name, or an invalid block.
    QTextBlock AnchorBlock(const QString& anchor) const
    {
        // Anchor names live in the character formats of fragments, so every fragment of every
        // block is searched.
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().anchorNames().contains(anchor))
                    return block;
            }
        }
        return {};
    }

    // Top of the anchor's block in viewport coordinates.
    int AnchorTopInViewport(const QString& anchor) const
    {
        const QTextBlock block = AnchorBlock(anchor);
        const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(block);
        // blockBoundingRect is in document coordinates; subtracting the scroll bar's value gives
        // the position within the viewport.
        return int(rect.top()) - browser->verticalScrollBar()->value();
    }

    void ExpectShowing(const HelpLocation& where)
    {
        // The browser must show the page and fragment of the location, and the anchor's block must
        // start inside the viewport.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(browser->source().fileName(), where.page);
        EXPECT_EQ(browser->source().fragment(), where.anchor);
        ASSERT_TRUE(AnchorBlock(where.anchor).isValid()) << where.anchor.toStdString();
        // The anchored section is in view: its heading lies inside the visible area.
        QTRY_VERIFY(AnchorTopInViewport(where.anchor) >= 0);
        QTRY_VERIFY(AnchorTopInViewport(where.anchor) < browser->viewport()->height());
    }

    std::unique_ptr<THelpWindow> window;
    QTextBrowser* browser = nullptr;
};

} // namespace

class HelpWindowTopic : public HelpWindow, public ::testing::WithParamInterface<QString> {};

// Runs once for each topic in the table.
TEST_P(HelpWindowTopic, OpensTheTopicsSection)
{
    window->ShowTopic(GetParam());
    ExpectShowing(HelpTopics::LocateTopic(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllTopics, HelpWindowTopic, ::testing::ValuesIn(HelpTopics::TopicNames()),
                         [](const auto& info) { return info.param.toStdString(); });

class HelpWindowContext : public HelpWindow, public ::testing::WithParamInterface<int> {};

// Runs once for each context number the table knows.
TEST_P(HelpWindowContext, OpensTheNumbersSection)
{
    window->ShowContext(GetParam());
    ExpectShowing(HelpTopics::LocateContext(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllNumbers, HelpWindowContext,
                         ::testing::ValuesIn(HelpTopics::ContextNumbers()));

TEST_F(HelpWindow, ScrollsDownToALateSectionAndBackUpToAnEarlyOne)
{
    // Context 17 lies far enough down the page that the scroll bar has to move.
    window->ShowContext(17);
    ExpectShowing(HelpTopics::LocateContext(17));
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    // Going back to an earlier section must scroll up again; a stale scroll offset would leave the
    // anchor outside the viewport.
    window->ShowTopic(QStringLiteral("IDH_ProfileSetupModesOfOperation"));
    ExpectShowing(HelpTopics::LocateTopic(QStringLiteral("IDH_ProfileSetupModesOfOperation")));
}

TEST_F(HelpWindow, UnknownTopicOrNumberShowsTheContents)
{
    // An unknown topic and the unknown number 99 both show the contents.
    window->ShowTopic(QStringLiteral("IDH_NoSuchTopic"));
    ExpectShowing(HelpTopics::LocateTopic(HelpTopics::ContentsTopic()));
    window->ShowContext(99);
    ExpectShowing(HelpTopics::LocateTopic(HelpTopics::ContentsTopic()));
}

TEST_F(HelpWindow, BackForwardAndHomeButtons)
{
    QToolButton* back = Button("btHelp_Back");
    QToolButton* forward = Button("btHelp_Forward");
    ASSERT_TRUE(back && forward && Button("btHelp_Home"));
    window->ShowTopic(QStringLiteral("IDH_DatabaseMode"));
    // Back stays disabled after the first page and turns on once a second page has been shown.
    EXPECT_FALSE(back->isEnabled());
    window->ShowContext(16);
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(browser->source().fileName(), QString("database.htm"));
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(browser->source().fileName(), QString("settings.htm"));
    EXPECT_EQ(browser->source().fragment(), QString("context-16"));
    Button("btHelp_Home")->click();
    EXPECT_EQ(browser->source().fileName(), QString("index.htm"));
}

TEST_F(HelpWindow, KeyboardShortcutsNavigateAndClose)
{
    window->ShowTopic(QStringLiteral("IDH_ModesOfOperation"));
    // The shortcuts reach the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->ShowTopic(QStringLiteral("IDH_DatabaseMode"));
    // Alt+Left goes back and Alt+Right forward, even when a button has the key; Alt+Home then goes
    // home from the browser.
    QTest::keyClick(Button("btHelp_Home"), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(browser->source().fileName(), QString("modes.htm"));
    QTest::keyClick(Button("btHelp_Home"), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(browser->source().fileName(), QString("database.htm"));
    QTest::keyClick(browser, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(browser->source().fileName(), QString("index.htm"));
    // Escape hides the window without destroying it, so the next ShowContext shows it again.
    QTest::keyClick(browser, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    window->ShowContext(20); // the same window comes back
    ExpectShowing(HelpTopics::LocateContext(20));
}

TEST_F(HelpWindow, ClickingALinkOpensTheOtherTopic)
{
    window->ShowContents();
    // The contents page must link to the operator topic, otherwise there is nothing to click.
    const QPoint at = LinkPosition(browser, QStringLiteral("operator.htm#IDH_ProfileOperatorModeDescription"));
    ASSERT_NE(at, QPoint(-1, -1)) << "no link to the operator topic on the contents page";
    // Waits for the source to change once before checking where the click led.
    QSignalSpy changed(browser, &QTextBrowser::sourceChanged);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(changed.count(), 1);
    ExpectShowing(HelpTopics::LocateTopic(QStringLiteral("IDH_ProfileOperatorModeDescription")));
}

TEST_F(HelpWindow, HelpKeyOpensTheFocusedControlsSection)
{
    // The box carries its own number 24 inside a page that carries 10, while other has no number
    // in its chain of parents.
    QWidget mainWindow;
    auto* page = new QWidget(&mainWindow);
    auto* box = new QLineEdit(page);
    auto* other = new QLineEdit(&mainWindow);
    other->move(0, 40);
    THelpWindow::SetHelpContext(page, 10);
    THelpWindow::SetHelpContext(box, 24);
    window->AttachHelpKey(&mainWindow);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    struct Case {
        QWidget* focused;
        HelpLocation expected;
    };
    const Case cases[] = {
        {box, HelpTopics::LocateContext(24)},
        {other, HelpTopics::LocateTopic(HelpTopics::ContentsTopic())},
    };
    for (const Case& c : cases) {
        // Hiding the help window and activating the main window again each round makes F1 reach
        // the main window's focused control.
        window->hide();
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
        c.focused->setFocus();
        // The box must open its own number 24, not its page's 10, and the control without a number
        // opens the contents.
        QTest::keyClick(c.focused, Qt::Key_F1);
        ExpectShowing(c.expected);
    }
}

TEST(HelpContext, ComesFromTheControlOrItsNearestParent)
{
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* leaf = new QWidget(middle);
    // With no number on the widget or any parent, and for null, the result is 0.
    EXPECT_EQ(THelpWindow::FindHelpContext(leaf), 0);
    EXPECT_EQ(THelpWindow::FindHelpContext(nullptr), 0);
    THelpWindow::SetHelpContext(&top, 1);
    EXPECT_EQ(THelpWindow::FindHelpContext(leaf), 1);
    // The nearest parent's number wins; setting the leaf later does not change what middle
    // reports.
    THelpWindow::SetHelpContext(middle, 16);
    EXPECT_EQ(THelpWindow::FindHelpContext(leaf), 16);
    THelpWindow::SetHelpContext(leaf, 17);
    EXPECT_EQ(THelpWindow::FindHelpContext(leaf), 17);
    EXPECT_EQ(THelpWindow::FindHelpContext(middle), 16);
}

TEST(HelpWindowMissing, SaysSoInTheWindow)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The help folder does not exist: it would be a child of an empty temporary folder.
    const QString folder = empty.filePath(QStringLiteral("help"));
    THelpWindow window(folder);
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("txtHelp_Text"));
    ASSERT_NE(browser, nullptr);
    for (int number : {1, 34}) {
        window.ShowContext(number);
        EXPECT_TRUE(window.isVisible());
        const QString text = browser->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("The help has not been found"))) << text.toStdString();
        // The message must name the full path of the page the number needed.
        EXPECT_TRUE(text.contains(QDir(folder).filePath(HelpTopics::LocateContext(number).page)));
    }
}

TEST(HelpWindowMissing, ShowsThePageAgainOnceItIsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(HelpTopics::ContentsPage());
    const QString source = QDir(SourceHelpFolder()).filePath(HelpTopics::ContentsPage());
    ASSERT_TRUE(QFile::copy(source, path));
    THelpWindow window(dir.path());
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("txtHelp_Text"));
    ASSERT_NE(browser, nullptr);
    const QString missingText = QStringLiteral("The help has not been found");
    const struct {
        bool present;
        bool missingShown;
    } steps[] = {{true, false}, {false, true}, {true, false}, {true, false}};
    for (const auto& step : steps) {
        // Copied only when absent, because QFile::copy fails when the target already exists.
        if (step.present && !QFileInfo::exists(path)) {
            ASSERT_TRUE(QFile::copy(source, path));
        }
        if (!step.present) {
            ASSERT_TRUE(QFile::remove(path));
        }
        window.ShowContents();
        EXPECT_EQ(browser->toPlainText().contains(missingText), step.missingShown);
        EXPECT_EQ(browser->toPlainText().contains(QStringLiteral("Velmora Help: contents")), step.present);
    }
}

TEST(HelpWindowControls, HaveAccessibleNamesAndTakeFocus)
{
    THelpWindow window(SourceHelpFolder());
    const QStringList names{"btHelp_Back", "btHelp_Forward", "btHelp_Home", "btHelp_Close"};
    const QStringList captions{"Back", "Forward", "Home", "Close"};
    for (int i = 0; i < names.size(); ++i) {
        // Every button needs its caption as its accessible name and must take focus by Tab.
        auto* button = window.findChild<QToolButton*>(names[i]);
        ASSERT_NE(button, nullptr) << names[i].toStdString();
        EXPECT_EQ(button->accessibleName(), captions[i]);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("txtHelp_Text"));
    ASSERT_NE(browser, nullptr);
    // The browser must have an accessible name too.
    EXPECT_FALSE(browser->accessibleName().isEmpty());
}

TEST(HelpWindowLinks, WebAddressesGoToTheDesktopNotIntoTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(dir.filePath(HelpTopics::ContentsPage()));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // A minimal contents page: the contents anchor and one https link.
    page.write("<html><body><h1><a name=\"IDH_ContentList\">Contents</a></h1>"
               "<p><a href=\"https://example.org/forms\">Web site</a></p></body></html>");
    page.close();
    UrlCatcher catcher;
    // Registering the catcher for https makes a clicked web link reach it instead of the real
    // desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    THelpWindow window(dir.path());
    window.ShowContents();
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("txtHelp_Text"));
    ASSERT_NE(browser, nullptr);
    const QUrl shown = browser->source();
    const QPoint at = LinkPosition(browser, QStringLiteral("https://example.org/forms"));
    ASSERT_NE(at, QPoint(-1, -1));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(catcher.opened.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened.first(), QUrl(QStringLiteral("https://example.org/forms")));
    // The browser must stay on the page it showed before the click.
    EXPECT_EQ(browser->source(), shown);
}

#include "HelpWindowTest.moc"
