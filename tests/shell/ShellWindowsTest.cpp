// The shell's small windows (about, hint area) and the help key on the main window's controls.
#include "shell/window/TfrmAbout.h"
#include "shell/window/TfrmMain.h"
#include "shell/window/TformHintArea.h"
#include "shell/help/THelpWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Carries the object name of the button that should close the window.
struct AboutCloseCase {
    const char* button;
};

class AboutTest : public ::testing::TestWithParam<AboutCloseCase> {};

TEST_P(AboutTest, ButtonClosesTheWindow)
{
    // A shown owner gives the about window a visible parent to open over.
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TfrmAbout about(&owner);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), "ABOUT VELMORA");
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), "Version 1.0");
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("imgAbout"))->pixmap().isNull());
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("imgAppIcon"))->pixmap().isNull());
    EXPECT_FALSE(about.windowIcon().isNull());
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("btOK"))->text(), "OK");
    // Looked up as QAbstractButton so that both the push button and imgClose match, provided
    // imgClose is some kind of button.
    auto* button = about.findChild<QAbstractButton*>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(about.isVisible());
}

// Instantiates the test once per button, and each instance is named after its button.
INSTANTIATE_TEST_SUITE_P(Buttons, AboutTest, ::testing::Values(AboutCloseCase{"btOK"}, AboutCloseCase{"imgClose"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(HintAreaTest, FilledPlacedBesideItsAnchorShownAndClosed)
{
    QWidget editor;
    editor.setGeometry(100, 100, 300, 200);
    auto* ok = new QPushButton(QStringLiteral("OK"), &editor);
    // The button sits inside the editor, so its global position depends on where the editor window
    // is placed.
    ok->setGeometry(200, 150, 80, 30);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    TformHintArea hint;
    EXPECT_TRUE(hint.windowFlags().testFlag(Qt::FramelessWindowHint));
    hint.SetHintText(QStringLiteral("<b>3 replies</b> will be sent"));
    // HintText returns the text without its markup tags.
    EXPECT_EQ(hint.HintText(), "3 replies will be sent");
    auto* text = hint.findChild<QWidget*>(QStringLiteral("txtHint"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("readOnly").toBool());

    hint.PlaceNear(ok);
    // Built in global coordinates, because the frame geometry of the top-level hint is in screen
    // coordinates too.
    const QRect anchor(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    const QRect placed = hint.frameGeometry();
    EXPECT_FALSE(placed.intersects(anchor)) << "the hint must not cover the button it explains";
    hint.ShowHint();
    EXPECT_TRUE(hint.isVisible());
    hint.CloseHint();
    EXPECT_FALSE(hint.isVisible());
}

TEST(HelpKeyTest, F1OnTheProfileListOpensHelp)
{
    QTemporaryDir dataHome;
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    // Points the standard data location at the temporary folder so the window's files land there.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    TfrmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    // The list must carry help context 4 before the F1 press is sent.
    EXPECT_EQ(THelpWindow::FindHelpContext(list), 4);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F1);
    THelpWindow* help = nullptr;
    // Scans every top-level widget and keeps the last THelpWindow found.
    for (QWidget* top : QApplication::topLevelWidgets())
        help = qobject_cast<THelpWindow*>(top) ? qobject_cast<THelpWindow*>(top) : help;
    ASSERT_NE(help, nullptr);
    // Polls until the help window becomes visible or the wait times out.
    QTRY_VERIFY(help->isVisible());
}

} // namespace
} // namespace velmora::test
