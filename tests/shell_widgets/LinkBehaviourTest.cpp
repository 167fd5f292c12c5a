// Links under the mouse, from the keyboard and through assistive tools; information counters.

#include "WidgetTestSupport.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkImage.h"
#include "shell/widgets/TLinkPanel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace velmora {
namespace {

// A shown, active window holding a titled panel (title + three links) and an information panel
// (hidden first action + one counter).
class LinkWindow : public ::testing::Test {
protected:
    // Drives two link panels in one active window with real mouse, keyboard and accessibility
    // calls, then checks the colours, underline, focus, tab order and trigger counts that result.
    // The titled panel turns its first action into the title row, so panel->Link(i) belongs to
    // actions[i + 1]. The information panel hides its first action, so info->Link(0) is the
    // counter. Both panels share one image list holding a single red icon at index 0. SetUp waits
    // for the window to become active, because keyboard focus only lands in an active window and
    // the focus and tab tests depend on it.
    void SetUp() override
    {
        images.Add(testing::SolidIcon(Qt::red));
        window.resize(220, 300);
        for (const char* caption : {"Profile operations", "Back to beginning", "Receive submissions", "Send replies"})
            actions.append(NewAction(caption));
        panel = new TLinkPanel(&window);
        panel->SetImages(&images);
        // The height is left at 0 because the panel sets its own height once actions are added, as
        // the geometry tests check before Build.
        panel->setGeometry(6, 6, 188, 0);
        panel->AddActions(actions);

        // The information panel never shows its first action as a row, so this placeholder keeps
        // the counter as info->Link(0).
        hidden = NewAction("hidden");
        counter = NewAction("Total records : 0");
        info = new TLinkPanel(&window);
        info->SetImages(&images);
        info->SetShowTitle(false);
        info->SetTitleHeight(0);
        info->SetInfoOnly(true);
        info->SetRowSpacing(16);
        info->SetIconIndent(2);
        // For four actions the titled panel ends at 6 + 100 = 106, so the information panel at y
        // 150 does not overlap it.
        info->setGeometry(6, 150, 188, 0);
        info->AddActions({hidden, counter});

        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Every action gets image index 0, the one red icon, so each row draws a picture; the window
    // owns the actions and frees them with itself.
    QAction* NewAction(const char* caption)
    {
        auto* action = new QAction(QString::fromUtf8(caption), &window);
        TImageList::SetActionImageIndex(action, 0);
        return action;
    }

    // Sets the focus and then waits for it to arrive. The result is nodiscard because callers must
    // assert it before testing anything that depends on focus.
    [[nodiscard]] bool Focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([widget] { return widget->hasFocus(); });
    }

    // Declared before window so that it is destroyed after the window and the panels that were
    // given its address.
    TImageList images;
    QWidget window;
    QList<QAction*> actions;
    QAction* hidden = nullptr;
    QAction* counter = nullptr;
    TLinkPanel* panel = nullptr;
    TLinkPanel* info = nullptr;
};

TEST_F(LinkWindow, HoverTurnsAnEnabledLinkHotAndUnderlined)
{
    TLink* link = panel->Link(1);
    QTest::mouseMove(link, link->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([link] { return link->MouseInside(); }));
    EXPECT_EQ(link->TextColor(), panel->LinkHotColor());
    EXPECT_TRUE(link->Underlined());

    // The panels end at x 6 + 188 = 194, so (210, 290) lies outside both and the link must go back
    // to its resting colour with no underline.
    QTest::mouseMove(&window, QPoint(210, 290));
    ASSERT_TRUE(QTest::qWaitFor([link] { return !link->MouseInside(); }));
    EXPECT_EQ(link->TextColor(), panel->LinkColor());
    EXPECT_FALSE(link->Underlined());
}

TEST_F(LinkWindow, HoverOnADisabledLinkChangesNothing)
{
    TLink* link = panel->Link(1);
    // actions[2] is the command behind Link(1); disabling only the action is enough to suppress
    // the hover look.
    actions[2]->setEnabled(false);
    const QColor before = link->TextColor();
    QTest::mouseMove(link, link->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([link] { return link->MouseInside(); }));
    EXPECT_EQ(link->TextColor(), before);
    EXPECT_FALSE(link->Underlined());
}

TEST_F(LinkWindow, HoverOnTheTitleNeverUnderlines)
{
    TLink* title = panel->TitleLink();
    QTest::mouseMove(title, title->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([title] { return title->MouseInside(); }));
    EXPECT_EQ(title->TextColor(), panel->LinkHotColor());
    EXPECT_FALSE(title->Underlined());
}

// One key press on the focused first link, and how many times actions[1] must fire. Space, Return
// and keypad Enter (sent with KeypadModifier) run it once; Ctrl, Shift or Alt, or a plain letter,
// run nothing. The name becomes the test name suffix.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int runs;
};

class LinkKeys : public LinkWindow, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LinkKeys, RunTheFocusedLinkOnlyWithoutShiftCtrlAlt)
{
    const KeyCase& c = GetParam();
    // Link(0) belongs to actions[1], the first action after the title.
    TLink* link = panel->Link(0);
    ASSERT_TRUE(Focus(link));
    QSignalSpy runs(actions[1], &QAction::triggered);
    QTest::keyClick(link, c.key, c.modifiers);
    EXPECT_EQ(runs.count(), c.runs);
    EXPECT_TRUE(link->hasFocus());
}

// The name generator uses each case's name, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LinkKeys,
    ::testing::Values(KeyCase{"space", Qt::Key_Space, Qt::NoModifier, 1},
                      KeyCase{"return", Qt::Key_Return, Qt::NoModifier, 1},
                      KeyCase{"keypad_enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
                      KeyCase{"ctrl_return", Qt::Key_Return, Qt::ControlModifier, 0},
                      KeyCase{"shift_return", Qt::Key_Return, Qt::ShiftModifier, 0},
                      KeyCase{"alt_return", Qt::Key_Return, Qt::AltModifier, 0},
                      KeyCase{"ctrl_space", Qt::Key_Space, Qt::ControlModifier, 0},
                      KeyCase{"shift_space", Qt::Key_Space, Qt::ShiftModifier, 0},
                      KeyCase{"letter", Qt::Key_A, Qt::NoModifier, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkWindow, KeysDoNothingForADisabledCommand)
{
    TLink* link = panel->Link(0);
    ASSERT_TRUE(Focus(link));
    QSignalSpy runs(actions[1], &QAction::triggered);
    // Disable after focusing: a disabled link widget would not take the focus at all.
    actions[1]->setEnabled(false);
    QTest::keyClick(link, Qt::Key_Space);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(runs.count(), 0);
}

TEST_F(LinkWindow, ClickTakesTheFocusAndRunsTheActionOnce)
{
    TLink* link = panel->Link(2);
    QSignalSpy runs(actions[3], &QAction::triggered);
    // The mouse is moved in first so that MouseInside is set. After the click the link is also
    // focused, and the hot colour must win over the focus colour.
    QTest::mouseMove(link, link->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([link] { return link->MouseInside(); }));
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
    EXPECT_EQ(runs.count(), 1);
    EXPECT_TRUE(link->hasFocus());
    EXPECT_EQ(link->TextColor(), panel->LinkHotColor()) << "the mouse is still inside";
}

TEST_F(LinkWindow, ClickingTheIconRunsTheActionWithoutFocus)
{
    // LinkImage(1) is the icon beside Link(1), so its clicks trigger actions[2].
    TLinkImage* icon = panel->LinkImage(1);
    QSignalSpy runs(actions[2], &QAction::triggered);
    EXPECT_EQ(icon->cursor().shape(), Qt::PointingHandCursor);
    // (8, 8) is the centre of the 16 × 16 icon.
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(runs.count(), 1);
    actions[2]->setEnabled(false);
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    EXPECT_EQ(runs.count(), 1) << "a disabled command does nothing";
}

TEST_F(LinkWindow, TabReachesTheTitleAndEveryLinkInOrder)
{
    // Icons are not tab stops: the first Tab after the title must reach Link(0) directly.
    ASSERT_TRUE(Focus(panel->TitleLink()));
    for (int i = 0; i < panel->LinkCount(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), panel->Link(i)) << i;
    }
    // Tab then leaves this panel. The information panel's hidden first action has no stop, so the
    // counter link comes next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), info->Link(0)) << "the counter can be read from the keyboard";
}

// Pixels of colour on the top edge of a link, where only the focus frame is drawn.
int TopEdgePixels(TLink* link, const QColor& color)
{
    const QImage image = testing::Grab(link);
    // The copy keeps only row 0, so text pixels further down cannot add to the count.
    return testing::CountPixels(image.copy(0, 0, image.width(), 1), color);
}

TEST_F(LinkWindow, FocusedLinkTakesTheFocusColourAndAFrame)
{
    TLink* link = panel->Link(0);
    // Before focus, the top row holds none of the link colour, so the later count can only come
    // from the frame.
    EXPECT_EQ(TopEdgePixels(link, panel->LinkColor()), 0);
    ASSERT_TRUE(Focus(link));
    EXPECT_EQ(link->TextColor(), panel->LinkFocusColor());
    EXPECT_GT(TopEdgePixels(link, panel->LinkFocusColor()), 0) << "visible even in the resting colour";

    // A colour set on the link itself replaces the panel's focus colour. Focus is moved away and
    // back so the new colour is checked on a fresh focus-in.
    link->SetFocusColor(QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(Focus(panel->Link(1)));
    ASSERT_TRUE(Focus(link));
    EXPECT_EQ(link->TextColor(), QColor(0x12, 0x34, 0x56));
    // Once focus moves away, the link returns to the panel's link colour and its frame disappears.
    ASSERT_TRUE(Focus(panel->Link(1)));
    EXPECT_EQ(link->TextColor(), panel->LinkColor());
    EXPECT_EQ(TopEdgePixels(link, panel->LinkColor()), 0);
}

TEST_F(LinkWindow, CounterLinkFollowsItsActionCaption)
{
    TLink* link = info->Link(0);
    // Changing the action text alone updates the link text, widens the link to fit and renames its
    // accessible interface; nothing is rebuilt.
    counter->setText("Total records : 5");
    EXPECT_EQ(link->Text(), "Total records : 5");
    EXPECT_GE(link->width(), link->fontMetrics().horizontalAdvance("Total records : 5"));
    // The interface is fetched once and read again after the second change, so its name must
    // follow the action rather than a value copied at query time.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), "Total records : 5");
    counter->setText("Total records : 12");
    EXPECT_EQ(link->Text(), "Total records : 12");
    EXPECT_EQ(iface->text(QAccessible::Name), "Total records : 12");
}

TEST_F(LinkWindow, CounterIconIsNotClickable)
{
    TLinkImage* icon = info->LinkImage(0);
    QSignalSpy runs(counter, &QAction::triggered);
    // Information icons show no pointing hand. Neither a mouse click nor an accessibility press,
    // which is tried even though it is not offered, may trigger the counter.
    EXPECT_NE(icon->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(icon);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs.count(), 0);
}

TEST_F(LinkWindow, LinkIsNamedAfterTheCaptionAndPressable)
{
    // Link(1) is named after actions[2], its caption.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel->Link(1));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_EQ(iface->text(QAccessible::Name), "Receive submissions");
    // Renaming the action renames the interface that was already obtained.
    actions[2]->setText("Receive new submissions");
    EXPECT_EQ(iface->text(QAccessible::Name), "Receive new submissions");

    QAccessibleActionInterface* press = iface->actionInterface();
    ASSERT_NE(press, nullptr);
    ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy runs(actions[2], &QAction::triggered);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs.count(), 1);
    // A disabled command ignores the accessibility press just as it ignores keys and clicks.
    actions[2]->setEnabled(false);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs.count(), 1);
}

// A counter of an information panel is read as text that follows its caption, with nothing to
// press: it stands for no command.
TEST_F(LinkWindow, CounterLinkIsReadAsTextWithNothingToPress)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(info->Link(0));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    // Unlike the icons, the counter is not hidden from screen readers.
    EXPECT_FALSE(iface->state().invisible);
    counter->setText(QStringLiteral("Total forms : 7"));
    EXPECT_EQ(iface->text(QAccessible::Name), "Total forms : 7");
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

// A screen reader hears each command once: the icons beside the links (clickable or not, and the
// title row's) are nameless decorations it skips, with nothing to press.
TEST_F(LinkWindow, IconsAreDecorationsThatScreenReadersSkip)
{
    for (TLinkImage* icon : {panel->LinkImage(1), panel->TitleImage(), info->LinkImage(0)}) {
        ASSERT_NE(icon, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(icon);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Graphic);
        EXPECT_TRUE(iface->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(iface->state().invisible);
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

// CaptionText strips mnemonic markers. A single & is dropped, a doubled && becomes one literal &,
// a trailing & with nothing after it vanishes, and the empty string stays empty.
TEST(LinkCaption, MnemonicMarksAreDropped)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"&Send replies", "Send replies"}, {"Save && close", "Save & close"}, {"Plain", "Plain"}, {"", ""}, {"end&", "end"}};
    for (const auto& c : cases)
        EXPECT_EQ(TLink::CaptionText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
} // namespace velmora
