// The progress window: its texts, the cancel flag from each way of asking, and the keyboard.
#include "mail/progress/TProgressForm.h"
#include "mail/transport/MailRunState.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Before each test there is a shown owner window and a progress form parented to it, shown at 0%
// and fully exposed.
class ProgressFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        form = std::make_unique<TProgressForm>(&owner);
        form->SetProgress(0, QStringLiteral("Mail sending"), QStringLiteral("MAIL SENDING"));
        form->ShowProgress();
        // Waiting for exposure lets geometry and focus settle before the tests read them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QWidget owner;
    // Members are destroyed in reverse order, so the form is deleted before its parent. With the
    // order swapped, owner would delete the form and the unique_ptr would then delete it a second
    // time.
    std::unique_ptr<TProgressForm> form;
};

TEST_F(ProgressFormTest, ShowsTitleHeaderBarAndLabel)
{
    // The second argument becomes the label text and the third the window title; the header band
    // keeps a fixed text of its own.
    form->SetProgress(33, QStringLiteral("Mail receiving"), QStringLiteral("MAIL RECEIVING"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("MAIL RECEIVING"));
    EXPECT_EQ(form->headerStrip()->text(), QStringLiteral("PROCESS IN PROGRESS"));
    EXPECT_EQ(form->pbProgrForm_Progress()->value(), 33);
    EXPECT_EQ(form->pbProgrForm_Progress()->minimum(), 0);
    EXPECT_EQ(form->pbProgrForm_Progress()->maximum(), 100);
    EXPECT_EQ(form->lblProgrForm_Progress()->text(), QStringLiteral("Mail receiving : 33%"));
    EXPECT_EQ(form->btnProgrForm_Cancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form->btnProgrForm_Cancel()->accessibleName(), QStringLiteral("Cancel"));
    EXPECT_EQ(form->lblProgrForm_Progress()->accessibleName(), QStringLiteral("Mail receiving : 33%"));
    EXPECT_FALSE(form->pbProgrForm_Progress()->accessibleName().isEmpty());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The mask separates the window type from hint flags such as StaysOnTop and Frameless.
    EXPECT_EQ(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // Its own band is the only title: no window manager title bar above it.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Centred on the owner's frame, with up to 4 pixels of Manhattan distance allowed for
    // rounding.
    EXPECT_LE((form->geometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);
}

TEST_F(ProgressFormTest, PositionOutsideTheRangeIsShownAsTheBarHoldsIt)
{
    form->SetProgress(67, QStringLiteral("Mail sending"), QStringLiteral("MAIL SENDING"));
    // 250 lies outside the 0 to 100 range. Whatever the bar does with it, the label must show the
    // value the bar actually holds.
    form->SetProgress(250, QStringLiteral("Mail sending"), QStringLiteral("MAIL SENDING"));
    EXPECT_EQ(form->lblProgrForm_Progress()->text(),
              QStringLiteral("Mail sending : %1%").arg(form->pbProgrForm_Progress()->value()));
}

// One row of the cancel test: an action on the form, whether it must set the cancel flag, and
// whether the form is still visible afterwards.
struct CancelWay {
    const char* name;
    void (*act)(TProgressForm&);
    bool cancels;
    bool staysVisible;
};

// Combines the fixture with parameters, so each way starts from a freshly shown, uncancelled form.
class ProgressFormCancel : public ProgressFormTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(ProgressFormCancel, SetsTheFlagOnlyWhenTheUserAsks)
{
    ASSERT_FALSE(form->CancelRequested());
    GetParam().act(*form);
    EXPECT_EQ(form->CancelRequested(), GetParam().cancels);
    EXPECT_EQ(form->isVisible(), GetParam().staysVisible);
    // ShowProgress clears any earlier cancel.
    form->ShowProgress(); // a new run starts clean
    EXPECT_FALSE(form->CancelRequested());
}

// Every gesture cancels, including closing or hiding the form from outside; only CloseProgress,
// the program ending the run, leaves the flag unset.
INSTANTIATE_TEST_SUITE_P(Ways, ProgressFormCancel, ::testing::Values(
    CancelWay{"ClickCancel", [](TProgressForm& f) { QTest::mouseClick(f.btnProgrForm_Cancel(), Qt::LeftButton); }, true, true},
    CancelWay{"EnterPressesCancel", [](TProgressForm& f) { QTest::keyClick(&f, Qt::Key_Return); }, true, true},
    CancelWay{"SpaceOnFocusedCancel", [](TProgressForm& f) { QTest::keyClick(f.btnProgrForm_Cancel(), Qt::Key_Space); }, true, true},
    CancelWay{"Escape", [](TProgressForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true, true},
    CancelWay{"ClosedByTheWindowSystem", [](TProgressForm& f) { f.close(); }, true, false},
    CancelWay{"HiddenOtherwise", [](TProgressForm& f) { f.hide(); }, true, false},
    CancelWay{"EndOfRun", [](TProgressForm& f) { f.CloseProgress(); }, false, false},
    // The main window closed during the run asks the run to stop through the run slot.
    CancelWay{"MainWindowClosedDuringRun", [](TProgressForm&) {
        // MailRunState is a process-wide singleton, so this run is begun and ended here, before
        // any other test calls TryBegin.
        MailRunState& run = MailRunState::Instance();
        ASSERT_TRUE(run.TryBegin());
        run.RequestCancel();
        run.End();
    }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel asked of the run before its progress window came up still counts for that run, and
// for no later one.
TEST_F(ProgressFormTest, CancelAskedBeforeTheWindowShowsCountsForThatRunOnly)
{
    MailRunState& run = MailRunState::Instance();
    // The window is closed first so that the cancel is asked while no progress window is up.
    form->CloseProgress();
    ASSERT_TRUE(run.TryBegin());
    run.RequestCancel();
    form->ShowProgress();
    // ShowProgress picks up the cancel already asked of the current run.
    EXPECT_TRUE(form->CancelRequested());
    run.End();
    // The second run starts without a request, so showing the form again must give a clear flag.
    ASSERT_TRUE(run.TryBegin());
    form->ShowProgress();
    EXPECT_FALSE(form->CancelRequested());
    run.End();
}

// Without a window system that moves windows (offscreen) the window follows the mouse dragging its
// band; a drag is no cancel.
TEST_F(ProgressFormTest, DraggingTheBandMovesTheWindow)
{
    QLabel* band = form->headerStrip();
    const QPoint grab(20, 8);
    // Events are sent straight to the band, bypassing the window system. For a move the causing
    // button is NoButton, while buttons carries the held state.
    auto send = [band](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(band->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(band, &event);
    };
    const QPoint start = form->pos();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(40, 25), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(40, 25), Qt::NoButton);
    // The window moves by exactly the mouse delta of (40, 25), so the grab point stays under the
    // cursor.
    EXPECT_EQ(form->pos(), start + QPoint(40, 25));
    EXPECT_FALSE(form->CancelRequested());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ProgressFormTest, CancelHasKeyboardFocusWhenShown)
{
    EXPECT_EQ(form->focusWidget(), form->btnProgrForm_Cancel());
    // Keyboard users can also tab back to Cancel after focus leaves it.
    EXPECT_NE(form->btnProgrForm_Cancel()->focusPolicy() & Qt::TabFocus, 0);
}

} // namespace
