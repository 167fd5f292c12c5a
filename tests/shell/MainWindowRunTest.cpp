// The main window while a mail run holds it: every action, menu item, link, the menu bar and the
// work area show disabled and run nothing, keys and clicks aimed at the window do nothing, each
// action gets its own state back at the end; closing the window asks first.
#include "mail/transport/MailRunState.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "shell/widgets/TLink.h"
#include "shell/window/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Records the user's input that reaches a widget, as the key handlers of the pages (event filters on
// their lists) see it.
class InputSeen : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            types.append(event->type());
            break;
        default:
            break;
        }
        return false;
    }
    QList<QEvent::Type> types;
};

class MainWindowRunTest : public ::testing::Test {
protected:
    MainWindowRunTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        EXPECT_TRUE(SaveProfileList({EncodeRecord(RProfileUnit{QStringLiteral("p1"), QStringLiteral("Shop"), {}, {}, {}, {}}),
                                     EncodeRecord(RProfileUnit{QStringLiteral("p2"), QStringLiteral("Bar"), {}, {}, {}, {}})}));
        window = std::make_unique<TfrmMain>();
        window->show();
        window->StartSession();
    }
    ~MainWindowRunTest() override
    {
        if (running)
            MailRunState::Instance().End();
    }

    void BeginRun() { running = MailRunState::Instance().TryBegin(); ASSERT_TRUE(running); }
    void EndRun()
    {
        running = false;
        MailRunState::Instance().End();
    }

    // The enabled state of every action of the window and of its menus, by a readable key.
    [[nodiscard]] QMap<QString, bool> ActionStates() const
    {
        QMap<QString, bool> states;
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->isSeparator() || action->parent()->inherits("TfrmMsgBox"))
                continue;
            const QString owner = action->parent()->objectName();
            const QString key = owner + u'/' + action->objectName() + u'/' + action->text() + u'/'
                + action->property("velmoraCommand").toString() + u'/' + QString::number(quintptr(action), 16);
            states.insert(key, action->isEnabled());
        }
        return states;
    }

    // Answers the next message box by pressing one of its buttons, and records what it showed.
    void AnswerNextBox(const char* button)
    {
        auto* box = window->findChild<TfrmMsgBox*>();
        ASSERT_NE(box, nullptr);
        const QString name = QString::fromLatin1(button);
        QObject::connect(box, &TfrmMsgBox::Opened, box, [this, box, name] {
            seenTexts.append(box->findChild<QWidget*>(QStringLiteral("txtMessageBox"))->property("plainText").toString());
            QTimer::singleShot(0, box, [box, name] { box->findChild<QPushButton*>(name)->click(); });
        }, Qt::SingleShotConnection);
    }

    [[nodiscard]] QTreeWidget* Profiles() const { return window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List")); }

    QTemporaryDir dataHome;
    std::unique_ptr<TfrmMain> window;
    QStringList seenTexts;
    bool running = false;
};

TEST_F(MainWindowRunTest, EverythingShowsDisabledDuringARunAndGetsItsOwnStateBack)
{
    // The profile list manager disables the five main links: that state must survive the run.
    window->FindCommandAction(QStringLiteral("actMainWork02"))->trigger();
    ASSERT_FALSE(window->FindCommandAction(QStringLiteral("actMainExit"))->isEnabled());
    const QMap<QString, bool> before = ActionStates();
    ASSERT_GT(before.size(), 150);

    BeginRun();
    EXPECT_TRUE(window->HeldByMailRun());
    const QMap<QString, bool> during = ActionStates();
    EXPECT_EQ(during.keys(), before.keys());
    QStringList stillEnabled;
    for (auto it = during.cbegin(); it != during.cend(); ++it) {
        if (it.value())
            stillEnabled.append(it.key());
    }
    EXPECT_TRUE(stillEnabled.isEmpty()) << stillEnabled.join(u'\n').toStdString();
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_FALSE(window->centralWidget()->isEnabled());
    EXPECT_FALSE(Profiles()->isEnabled());
    for (TLink* link : window->findChildren<TLink*>()) {
        if (link->isVisible() && !link->KeepEnabled())
            EXPECT_FALSE(link->isEnabled()) << link->Text().toStdString();
    }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        EXPECT_FALSE(shortcut->isEnabled());

    // A command of a later part switched on during the run is still shown disabled, and enabled after.
    window->Commands().Add(QStringLiteral("actDuringRun"), QStringLiteral("During"), 3, {});
    EXPECT_FALSE(window->FindCommandAction(QStringLiteral("actDuringRun"))->isEnabled());

    EndRun();
    EXPECT_FALSE(window->HeldByMailRun());
    QMap<QString, bool> after = ActionStates();
    after.removeIf([](const auto& entry) { return entry.key().contains(QLatin1String("actDuringRun")); });
    EXPECT_EQ(after, before);
    EXPECT_TRUE(window->FindCommandAction(QStringLiteral("actDuringRun"))->isEnabled());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(window->centralWidget()->isEnabled());
    EXPECT_FALSE(window->FindCommandAction(QStringLiteral("actMainExit"))->isEnabled());
}

// Menu items, links, keys, double-clicks and context menus picked during a run run nothing.
TEST_F(MainWindowRunTest, NothingTheUserPicksDuringARunRunsAnything)
{
    window->FindCommandAction(QStringLiteral("actProList_Help"))->trigger();
    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("pageWorkArea"));
    QTreeWidget* list = Profiles();
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    QMenu* popup = window->findChild<QMenu*>(QStringLiteral("popMenu_Main"));
    QSignalSpy popupShown(popup, &QMenu::aboutToShow);
    QSignalSpy contextAsked(list, &QWidget::customContextMenuRequested);
    InputSeen seen;
    list->installEventFilter(&seen);
    list->viewport()->installEventFilter(&seen);
    AnswerNextBox("btControl_OK"); // a box, if one came, would not hold the test up

    BeginRun();
    for (QAction* action : window->findChildren<QAction*>()) {
        if (!action->isSeparator() && !action->parent()->inherits("TfrmMsgBox"))
            action->trigger();
    }
    for (TLink* link : window->findChildren<TLink*>()) {
        if (link->isVisible())
            QTest::mouseClick(link, Qt::LeftButton);
    }
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_F1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(list->viewport(), &context);
    QApplication::processEvents();

    EXPECT_TRUE(seenTexts.isEmpty()) << seenTexts.join(u'|').toStdString();
    EXPECT_TRUE(window->isVisible()) << "the exit command must not run";
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(window->Controller().ActiveMode(), ShellMode::StartPage);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(contextAsked.count(), 0);
    EXPECT_EQ(popupShown.count(), 0);
    EXPECT_TRUE(seen.types.isEmpty()) << "a page's own key handler must see nothing either";
    EndRun();

    // The same key reaches the list again once the run is over.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_EQ(seen.types, QList<QEvent::Type>{QEvent::KeyPress});
}

TEST_F(MainWindowRunTest, ClosingDuringARunAnsweredCancelKeepsTheWindowAndTheRun)
{
    QSignalSpy cancels(&MailRunState::Instance(), &MailRunState::cancelRequested);
    BeginRun();
    AnswerNextBox("btControl_Cancel");
    window->close();
    EXPECT_EQ(seenTexts, QStringList{QString::fromLatin1(ShellController::CloseDuringRunText)});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(cancels.count(), 0);
    EndRun();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the end of the run closes nothing that was not agreed to";
}

TEST_F(MainWindowRunTest, ClosingDuringARunAnsweredOkCancelsTheRunAndClosesOnceItEnds)
{
    QSignalSpy cancels(&MailRunState::Instance(), &MailRunState::cancelRequested);
    BeginRun();
    AnswerNextBox("btControl_OK");
    window->close();
    EXPECT_EQ(seenTexts.size(), 1);
    EXPECT_EQ(cancels.count(), 1);
    EXPECT_TRUE(window->isVisible()) << "the window waits for the run to end";
    window->close(); // asked again meanwhile: no second question
    EXPECT_EQ(seenTexts.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EndRun();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::GeneralSet))) << "closing writes nothing";
}

TEST_F(MainWindowRunTest, ClosingWithoutARunAsksNothing)
{
    AnswerNextBox("btControl_Cancel");
    window->close();
    EXPECT_TRUE(seenTexts.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace velmora::test
