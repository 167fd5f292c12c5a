// The message box: pictures and buttons by kind, the answers, placement against the main window.

#include "shell/widgets/TfrmMsgBox.h"
#include "shell/widgets/WidgetMessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>
#include <memory>

namespace velmora {
namespace {

// Exercises TfrmMsgBox directly through Prepare, and through WidgetMessageBox::GetAnswer, which
// opens the box and returns its answer as ok or cancel. Prepare matches the kind regardless of
// letter case to choose one of the four picture labels and the button captions, and fills the
// title band and the read-only message field. A reused box is fully reset by the next Prepare. The
// answer tests reply from a queued connection to the box's Opened signal, because GetAnswer only
// returns once the box is answered, so the reply must run during that wait.
const QStringList kPictures{"imgMsgQuestion", "imgMsgInfo", "imgMsgWarning", "imgMsgMistake"};

// Looks up a child by object name and records a test failure when it is missing, without stopping
// the test.
template <class T>
T* Child(const QWidget* box, const char* name)
{
    T* child = box->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The kind string passed to Prepare, the one picture label that must be visible, whether Cancel
// shows, and the caption of OK.
struct KindCase {
    const char* kind;
    const char* picture;
    bool twoButtons;
    const char* okCaption;
};

class MsgBoxKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(MsgBoxKinds, ShowsThePictureAndButtonsOfTheKind)
{
    const KindCase& c = GetParam();
    TfrmMsgBox box;
    box.Prepare(QString::fromUtf8(c.kind), "CONFIRMATION REQUIRED", "Delete the profile?");

    for (const QString& name : kPictures) {
        auto* picture = box.findChild<QLabel*>(name);
        ASSERT_NE(picture, nullptr) << name.toStdString();
        EXPECT_EQ(!picture->isHidden(), name == QLatin1String(c.picture)) << name.toStdString();
    }
    auto* ok = Child<QPushButton>(&box, "btControl_OK");
    auto* cancel = Child<QPushButton>(&box, "btControl_Cancel");
    EXPECT_EQ(ok->text(), QString::fromUtf8(c.okCaption));
    EXPECT_FALSE(ok->isHidden());
    EXPECT_EQ(!cancel->isHidden(), c.twoButtons);
    if (c.twoButtons) {
        EXPECT_EQ(cancel->text(), "No");
    }
    EXPECT_EQ(Child<QLabel>(&box, "panTopTitle")->text(), "CONFIRMATION REQUIRED");
    EXPECT_EQ(Child<QPlainTextEdit>(&box, "txtMessageBox")->toPlainText(), "Delete the profile?");
    auto* result = Child<QLabel>(&box, "lblResult");
    EXPECT_TRUE(result->isHidden());
    // Before any button is pressed the result is cancel, and the result label stays hidden.
    EXPECT_EQ(box.Result(), "cancel");
}

// A kind must match in full, in any letter case. An empty, unknown or space-prefixed kind falls
// back to the info picture with a single OK button.
INSTANTIATE_TEST_SUITE_P(Kinds, MsgBoxKinds,
                         ::testing::Values(KindCase{"question", "imgMsgQuestion", true, "Yes"},
                                           KindCase{"Question", "imgMsgQuestion", true, "Yes"},
                                           KindCase{"QUESTION", "imgMsgQuestion", true, "Yes"},
                                           KindCase{"info", "imgMsgInfo", false, "OK"},
                                           KindCase{"warning", "imgMsgWarning", false, "OK"},
                                           KindCase{"Warning", "imgMsgWarning", false, "OK"},
                                           KindCase{"mistake", "imgMsgMistake", false, "OK"},
                                           KindCase{"", "imgMsgInfo", false, "OK"},
                                           KindCase{"error", "imgMsgInfo", false, "OK"},
                                           KindCase{" question", "imgMsgInfo", false, "OK"}));

TEST(MsgBox, ReuseClearsThePreviousKind)
{
    TfrmMsgBox box;
    box.Prepare("question", "CONFIRMATION REQUIRED", "first");
    // The second Prepare must hide Cancel, reset OK's caption and swap the picture, leaving no
    // trace of the question kind.
    box.Prepare("mistake", "OPERATION RESTRICTED", "second");
    EXPECT_TRUE(Child<QPushButton>(&box, "btControl_Cancel")->isHidden());
    EXPECT_EQ(Child<QPushButton>(&box, "btControl_OK")->text(), "OK");
    EXPECT_TRUE(Child<QLabel>(&box, "imgMsgQuestion")->isHidden());
    EXPECT_FALSE(Child<QLabel>(&box, "imgMsgMistake")->isHidden());
    EXPECT_EQ(Child<QPlainTextEdit>(&box, "txtMessageBox")->toPlainText(), "second");
}

// What a screen reader hears: the caption as the name, the message as the description, and the
// text field's own text; reusing the box replaces all three.
TEST(MsgBox, ScreenReaderHearsTheCaptionAndTheMessage)
{
    TfrmMsgBox box;
    box.Prepare("info", "FIRST", "old text");
    box.Prepare("mistake", "OPERATION RESTRICTED", "The file could not be written.\nTry again.");
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(QAccessible::Name), "OPERATION RESTRICTED");
    EXPECT_EQ(dialog->text(QAccessible::Description), "The file could not be written.\nTry again.");
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Child<QPlainTextEdit>(&box, "txtMessageBox"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), "OPERATION RESTRICTED");
    EXPECT_EQ(field->text(QAccessible::Description), "The file could not be written.\nTry again.");
    QAccessibleTextInterface* readable = field->textInterface();
    ASSERT_NE(readable, nullptr);
    // Reading from 0 to characterCount returns the whole text, line break included.
    EXPECT_EQ(readable->text(0, readable->characterCount()), "The file could not be written.\nTry again.");
}

TEST(MsgBox, IsAFixedFramelessDialogWithoutCloseButton)
{
    TfrmMsgBox box;
    // The box is 320 × 156 and cannot be resized, because its minimum and maximum sizes are equal.
    EXPECT_EQ(box.size(), QSize(320, 156));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // No window manager title bar and so no close button: the blue band is the only title.
    const Qt::WindowFlags flags = box.windowFlags();
    // Masking with WindowType_Mask separates the window type from hint flags such as
    // FramelessWindowHint.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.findChildren<QToolButton*>().isEmpty());
    EXPECT_EQ(Child<QPlainTextEdit>(&box, "txtMessageBox")->size(), QSize(251, 81));
    EXPECT_TRUE(Child<QPlainTextEdit>(&box, "txtMessageBox")->isReadOnly());
    EXPECT_EQ(Child<QLabel>(&box, "imgMsgInfo")->pos(), QPoint(10, 50));
    // Cancel sits left of OK in the bottom bar.
    auto* ok = Child<QPushButton>(&box, "btControl_OK");
    auto* cancel = Child<QPushButton>(&box, "btControl_Cancel");
    EXPECT_LT(cancel->mapTo(&box, QPoint()).x(), ok->mapTo(&box, QPoint()).x());
    EXPECT_GT(ok->mapTo(&box, QPoint()).y(), 81 + 24);
}

// What the user does once the box is open.
enum class Reply { PressOk, PressCancel, Escape, Enter };

void Answer(TfrmMsgBox* box, Reply reply)
{
    switch (reply) {
    case Reply::PressOk:
        QTest::mouseClick(box->findChild<QPushButton*>("btControl_OK"), Qt::LeftButton);
        break;
    case Reply::PressCancel:
        QTest::mouseClick(box->findChild<QPushButton*>("btControl_Cancel"), Qt::LeftButton);
        break;
    case Reply::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Reply::Enter:
        // Enter goes to the widget inside the box that holds focus, or to the box itself when none
        // does; the question case in the table expects this to answer ok.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        break;
    }
}

struct AnswerCase {
    const char* kind;
    Reply reply;
    const char* expected;
};

class MsgBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MsgBoxAnswers, GivesOkOnlyForTheOkButton)
{
    const AnswerCase& c = GetParam();
    // With a null parent the box has no main window to follow.
    WidgetMessageBox port(nullptr);
    // The connection is queued, so Answer runs once GetAnswer is waiting for the box, not inside
    // the emission of Opened.
    QObject::connect(port.Box(), &TfrmMsgBox::Opened, port.Box(),
                     [&port, &c] { Answer(port.Box(), c.reply); }, Qt::QueuedConnection);
    const QString answer = port.GetAnswer(QString::fromUtf8(c.kind), "CAPTION", "text");
    EXPECT_EQ(answer, QString::fromUtf8(c.expected));
    // After the answer the box is hidden again.
    EXPECT_FALSE(port.Box()->isVisible());
}

// Only OK answers ok; Cancel and Escape answer cancel, and Enter on a question answers ok.
INSTANTIATE_TEST_SUITE_P(Answers, MsgBoxAnswers,
                         ::testing::Values(AnswerCase{"question", Reply::PressOk, "ok"},
                                           AnswerCase{"question", Reply::PressCancel, "cancel"},
                                           AnswerCase{"question", Reply::Escape, "cancel"},
                                           AnswerCase{"question", Reply::Enter, "ok"},
                                           AnswerCase{"mistake", Reply::PressOk, "ok"},
                                           AnswerCase{"info", Reply::Escape, "cancel"}));

TEST(MsgBox, AnOkAnswerDoesNotCarryOverToTheNextCall)
{
    WidgetMessageBox port(nullptr);
    Reply next = Reply::PressOk;
    QObject::connect(port.Box(), &TfrmMsgBox::Opened, port.Box(),
                     [&port, &next] { Answer(port.Box(), next); }, Qt::QueuedConnection);
    EXPECT_EQ(port.GetAnswer("question", "CONFIRMATION REQUIRED", "one"), "ok");
    // The second call must start again from cancel, because the earlier ok is not kept in the box.
    next = Reply::Escape;
    EXPECT_EQ(port.GetAnswer("question", "CONFIRMATION REQUIRED", "two"), "cancel");
}

class MsgBoxPlacement : public ::testing::TestWithParam<QPoint> {};

TEST_P(MsgBoxPlacement, OpensBelowTheTopLeftCornerOfTheMainWindow)
{
    QWidget mainWindow;
    mainWindow.resize(640, 480);
    mainWindow.move(GetParam());
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));

    WidgetMessageBox port(&mainWindow);
    QPoint seen(-1, -1);
    QObject::connect(port.Box(), &TfrmMsgBox::Opened, port.Box(), [&port, &seen] {
        seen = port.Box()->pos();
        Answer(port.Box(), Reply::PressOk);
    }, Qt::QueuedConnection);
    EXPECT_EQ(port.GetAnswer("info", "OPERATION COMPLETED", "Done."), "ok");
    // The box opens 2 px right of and 30 px below the main window's position, for example at (139,
    // 121) for a window at (137, 91).
    EXPECT_EQ(seen, mainWindow.pos() + QPoint(2, 30));
    // After GetAnswer the main window is the box's parent.
    EXPECT_EQ(port.Box()->parentWidget(), &mainWindow);
}

INSTANTIATE_TEST_SUITE_P(Places, MsgBoxPlacement, ::testing::Values(QPoint(137, 91), QPoint(20, 300)));

// Without a window system that moves windows (offscreen, or X without a window manager) the box
// follows the mouse dragging its title band.
TEST(MsgBox, DraggingTheTitleBandMovesTheBox)
{
    TfrmMsgBox box;
    box.Prepare("info", "OPERATION COMPLETED", "Done.");
    box.move(100, 100);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* band = Child<QLabel>(&box, "panTopTitle");
    const QPoint grab(20, 10);
    // Builds the mouse events by hand so that local and global positions agree. A move carries no
    // button of its own but lists the held left button in buttons, as a real drag does.
    auto send = [band](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(band->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(band, &event);
    };
    const QPoint start = box.pos();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(40, 25), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(40, 25), Qt::NoButton);
    // The box moves by exactly the mouse's travel, (40, 25), from where it stood when the button
    // was pressed.
    EXPECT_EQ(box.pos(), start + QPoint(40, 25));
    box.close();
}

TEST(MsgBox, SurvivesTheMainWindowBeingFreedFirst)
{
    auto mainWindow = std::make_unique<QWidget>();
    WidgetMessageBox port(mainWindow.get());
    // A QPointer becomes null once the box it points to is deleted.
    QPointer<TfrmMsgBox> box = port.Box();
    // Freeing the main window deletes the box with it, as one of its children.
    mainWindow.reset();
    EXPECT_TRUE(box.isNull());
    // With the box gone, GetAnswer still returns, and it answers cancel.
    EXPECT_EQ(port.GetAnswer("question", "CONFIRMATION REQUIRED", "Quit?"), "cancel");
}

} // namespace
} // namespace velmora
