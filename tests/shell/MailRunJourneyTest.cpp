// A mail run owns the real main window (offscreen). Three forms received from a real Dovecot and
// answered by "Reply to all forms" are sent to a real aiosmtpd that holds its answer to DATA.
// While it holds, every menu item, context-menu item and link is triggered, keys, a double-click
// and a context menu reach the submission list, and the window is asked to close: nothing runs,
// everything shows disabled, and the files and actions left are exactly those of the send alone.
// Closing answered "ok" during the hold stops the run after the message in flight and closes the
// window once it has ended; the progress window's Cancel keeps working during the hold.
#include "common/FolderSnapshot.h"
#include "common/MainWindowJourney.h"
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "shell/core/ShellController.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/widgets/TLink.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/replies/views/ReplyPages.h"
#include "submissions/replies/views/TformAnketaReplyReview.h"
#include "mail/progress/TProgressForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace velmora::test {
namespace {

const QString Id = QStringLiteral("6612345run");

QByteArray Raw(int i)
{
    QByteArray raw = QStringLiteral("From: Form <form@site.example>\nTo: owner@site.example\n"
                                    "Date: Tue, 15 Dec 2026 10:1%1:00 +0000\nMessage-Id: <h%1@site.example>\n"
                                    "Subject: Order %1\nContent-Type: text/plain; charset=utf-8\n\n"
                                    "<!tbID>%2</!tbID>\n<!email>guest%1@example.org</!email>\n<!name>Guest %1</!name>\n")
                         .arg(i)
                         .arg(Id)
                         .toUtf8();
    raw.replace("\n", "\r\n");
    return raw;
}

// Every file below folder becomes exactly what the snapshot holds.
void RestoreFolder(const QString& folder, const QMap<QString, QByteArray>& files)
{
    for (const QString& name : FolderSnapshot(folder).keys()) {
        if (!files.contains(name))
            ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name))) << name.toStdString();
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(QDir(folder).filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << it.key().toStdString();
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

class MailRunJourney : public MainWindowJourney {
protected:
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(pop3.start()) << qPrintable(pop3.error());
        ASSERT_TRUE(smtp.start()) << qPrintable(smtp.error());
        SeedProfile();
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(pop3.addMessage(Raw(i)));
        OpenWindow();
        operatorMode = InstallOperatorMode(*window, agents);
        replyPages = InstallReplyPages(*window, session, *operatorMode, agents);
        Pop3ReceiveOptions options;
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        operatorMode->Receiver().SetPop3Options(options);
        Start();
    }

    void TearDown() override
    {
        watching = false;
        smtp.setHold(false);
    }

    void SeedProfile()
    {
        ASSERT_TRUE(SaveProfileList({EncodeRecord(RProfileUnit{Id, QStringLiteral("Garden shop"), {}, {}, {}, {}})}));
        ASSERT_TRUE(EnsureProfileFolder(Id));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(Id, StoreFileName::GeneralSet),
                                 {QStringLiteral("KeepInput=yes"), QStringLiteral("KeepOutput=yes"), QStringLiteral("DelOrder=no")}));
        ASSERT_TRUE(SaveFormStruct(Id, {EncodeRecord(RFormStructUnit{QStringLiteral("email"), QStringLiteral("E-mail"), {}, {}}),
                                        EncodeRecord(RFormStructUnit{QStringLiteral("name"), QStringLiteral("Name"), {}, {}})}));
        ASSERT_TRUE(SaveReplyTemplates(Id, {EncodeRecord(RReplyUnit{QStringLiteral("t1"), QStringLiteral("Thanks"),
                                                                    QStringLiteral("Your order"), QStringLiteral("Dear <!=name>"),
                                                                    QStringLiteral("shop@site.example"), {}, {}, {},
                                                                    QStringLiteral("text"), QStringLiteral("yes")})}));
        RPOP3Host in{QStringLiteral("pop1"), QStringLiteral("Local"), QStringLiteral("127.0.0.1"), pop3.plainPort(),
                     DovecotServer::login(), DovecotServer::password(), QStringLiteral("yes"), QStringLiteral("none")};
        ASSERT_TRUE(SavePop3List(Id, {EncodeRecord(in)}));
        RSMTPHost out{QStringLiteral("smtp1"), QStringLiteral("Out"), QStringLiteral("127.0.0.1"), smtp.startTlsPort(),
                      {}, {}, QStringLiteral("Velmora"), QStringLiteral("yes"), QStringLiteral("owner@site.example"),
                      QStringLiteral("none")};
        ASSERT_TRUE(SaveSmtpList(Id, {EncodeRecord(out)}));
    }

    // Operator mode of the profile, opened afresh from its files.
    void OpenOperatorMode()
    {
        Trigger("actProList_Help");
        auto* profiles = window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
        ASSERT_NE(profiles, nullptr);
        profiles->setCurrentItem(profiles->topLevelItem(0));
        Trigger("actMainWork01");
        ASSERT_EQ(Page(), 7);
    }

    // Receives the three forms and answers them all with the default template.
    void PrepareReplies()
    {
        OpenOperatorMode();
        Trigger("actSubmMain02");
        ASSERT_EQ(operatorMode->State().SubmissionList.size(), 3) << seenTexts.join(u'|').toStdString();
        WhenOpen(replyPages->ReplyWindow(), [this] {
            replyPages->ReplyWindow().findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click();
        });
        Trigger("actSubmMain04");
        ASSERT_EQ(Stored(StoreFileName::ReplTemp).size(), 3) << seenTexts.join(u'|').toStdString();
        seenTexts.clear();
    }

    // Runs act once the modal window is the active one.
    void WhenOpen(QWidget& modal, std::function<void()> act)
    {
        QTimer::singleShot(10, window.get(), [this, &modal, act] {
            if (QApplication::activeModalWidget() == &modal)
                act();
            else
                WhenOpen(modal, act);
        });
    }

    // Runs act (inside the run's event loop) once the SMTP server holds a message.
    void WhenHeld(std::function<void()> act)
    {
        watching = true;
        QTimer::singleShot(10, window.get(), [this, act] {
            if (!watching)
                return;
            if (!smtp.holding())
                return WhenHeld(act);
            watching = false;
            act();
        });
    }

    // The window's own actions: command actions, menu and context-menu items, View and Help items
    // (those of the window and of its pop-up menus, not those of dialogs and message boxes).
    [[nodiscard]] QList<QAction*> WindowActions() const
    {
        QList<QAction*> found;
        for (QAction* action : window->findChildren<QAction*>()) {
            const auto* host = qobject_cast<QWidget*>(action->parent());
            if (action->isSeparator() || !host)
                continue;
            const QWidget* top = host->window();
            bool owned = top == window.get();
            if (qobject_cast<const QMenu*>(top)) {
                for (const QWidget* w = top->parentWidget(); w && !owned; w = w->parentWidget())
                    owned = w == window.get();
            }
            if (owned)
                found.append(action);
        }
        return found;
    }

    // Enabled state of each of the window's actions, by a key that tells them apart.
    [[nodiscard]] QMap<QString, bool> ActionStates() const
    {
        QMap<QString, bool> states;
        for (QAction* action : WindowActions()) {
            states.insert(action->parent()->objectName() + u'/' + action->objectName() + u'/' + action->text() + u'/'
                              + QString::number(quintptr(action), 16),
                          action->isEnabled());
        }
        return states;
    }

    // What the user can reach during the hold: every action, every link, keys, a double-click and
    // a context menu on the submission list. Gives the actions and links that showed enabled and
    // the windows that came up.
    QStringList TryEverything()
    {
        QStringList enabled;
        // A dialog or pop-up menu that comes up (it must not) is recorded and closed, so that the
        // journey goes on and reports it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &closer, [&enabled] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !qobject_cast<TfrmMsgBox*>(modal)) {
                enabled.append(QStringLiteral("opened|") + modal->objectName());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            if (QWidget* popup = QApplication::activePopupWidget()) {
                enabled.append(QStringLiteral("opened|") + popup->objectName());
                popup->close();
            }
        });
        closer.start(20);
        for (QAction* action : WindowActions()) {
            if (action->isEnabled())
                enabled.append(action->objectName() + u'|' + action->text());
            action->trigger();
        }
        for (TLink* link : window->findChildren<TLink*>()) {
            if (!link->isVisible())
                continue;
            if (link->isEnabled() && !link->KeepEnabled())
                enabled.append(QStringLiteral("link|") + link->Text());
            QTest::mouseClick(link, Qt::LeftButton);
        }
        auto* list = window->findChild<QTableView*>(QStringLiteral("lvSubmList_List"));
        EXPECT_NE(list, nullptr);
        if (!list)
            return enabled;
        if (list->isEnabled())
            enabled.append(QStringLiteral("list"));
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Down})
            QTest::keyClick(list, key);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(list->viewport(), &context);
        if (window->menuBar()->isEnabled())
            enabled.append(QStringLiteral("menu bar"));
        QApplication::processEvents();
        return enabled;
    }

    // The progress window on screen, or nullptr.
    [[nodiscard]] TProgressForm* ShownProgress() const
    {
        for (TProgressForm* form : window->findChildren<TProgressForm*>()) {
            if (form->isVisible())
                return form;
        }
        return nullptr;
    }

    [[nodiscard]] static LineList Stored(const QLatin1String& name) { return LoadLineList(ProfileFilePath(Id, name)); }
    [[nodiscard]] static QStringList Recipients(const QList<ReceivedSmtpMessage>& messages)
    {
        QStringList all;
        for (const ReceivedSmtpMessage& m : messages)
            all += m.rcptTos;
        return all;
    }

    DovecotServer pop3;
    SmtpServer smtp{QStringLiteral("owner"), QStringLiteral("secret")};
    std::unique_ptr<OperatorModePages> operatorMode;
    std::unique_ptr<ReplyPages> replyPages;
    bool watching = false;
};

TEST_F(MailRunJourney, HeldSendOwnsTheWindowAndLeavesWhatTheSendAloneLeaves)
{
    PrepareReplies();
    const QString folder = ProfileFolder(Id);
    const QMap<QString, QByteArray> start = FolderSnapshot(folder);

    // The send alone.
    Trigger("actSubmMain03");
    ASSERT_TRUE(seenTexts.isEmpty()) << seenTexts.join(u'|').toStdString();
    const QStringList sentAlone = Recipients(smtp.messages());
    ASSERT_EQ(sentAlone.size(), 3);
    const QMap<QString, QByteArray> alone = FolderSnapshot(folder);
    ASSERT_TRUE(Stored(StoreFileName::SubmTemp).isEmpty());
    ASSERT_EQ(Stored(StoreFileName::DbMain).size(), 3);
    const QMap<QString, bool> statesAlone = ActionStates();

    // The same send from the same files, held, with everything else tried meanwhile.
    RestoreFolder(folder, start);
    smtp.clear();
    OpenOperatorMode();
    ASSERT_EQ(operatorMode->State().ReplyList.size(), 3);
    const QString question = QString::fromLatin1(ShellController::CloseDuringRunText);
    cancelTexts = {question};
    QStringList enabledDuringHold;
    bool held = false;
    bool stayedOpen = false;
    bool workAreaOff = false;
    smtp.setHold(true);
    WhenHeld([&] {
        held = true;
        workAreaOff = !window->centralWidget()->isEnabled();
        enabledDuringHold = TryEverything();
        window->close();
        stayedOpen = window->isVisible();
        smtp.setHold(false);
    });
    Trigger("actSubmMain03");

    ASSERT_TRUE(held) << "the server never held the message";
    EXPECT_TRUE(enabledDuringHold.isEmpty()) << enabledDuringHold.join(u'\n').toStdString();
    EXPECT_TRUE(workAreaOff);
    EXPECT_EQ(seenTexts, QStringList{question}) << "only the close question may have been asked";
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Recipients(smtp.messages()), sentAlone);
    const QMap<QString, QByteArray> after = FolderSnapshot(folder);
    EXPECT_EQ(after.keys(), alone.keys());
    for (const QString& name : alone.keys())
        EXPECT_EQ(after.value(name), alone.value(name)) << name.toStdString();
    EXPECT_EQ(ActionStates(), statesAlone) << "each action gets its own state back";
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(window->centralWidget()->isEnabled());

    // The window is the user's again.
    Trigger("actSubmMain01");
    EXPECT_EQ(Page(), 0);
}

TEST_F(MailRunJourney, CloseAnsweredOkDuringAHeldSendStopsTheRunAndClosesTheWindow)
{
    PrepareReplies();
    const QMap<QString, QByteArray> program = FolderSnapshot(ProgramFolder());
    bool stayedOpen = false;
    smtp.setHold(true);
    WhenHeld([&] {
        window->close();
        stayedOpen = window->isVisible();
        smtp.setHold(false);
    });
    Trigger("actSubmMain03");

    EXPECT_TRUE(stayedOpen) << "the window waits for the run to end";
    EXPECT_EQ(seenTexts, QStringList({QString::fromLatin1(ShellController::CloseDuringRunText),
                                      QStringLiteral("1 of 3 replies were sent.")}));
    EXPECT_FALSE(window->isVisible());
    // The message in flight went out and was filed; the run stopped before the next one.
    EXPECT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(Stored(StoreFileName::ReplTemp).size(), 2);
    EXPECT_EQ(Stored(StoreFileName::SubmTemp).size(), 2);
    EXPECT_EQ(Stored(StoreFileName::DbMain).size(), 1);
    // Closing other than by the exit command writes nothing of the program's own.
    const QMap<QString, QByteArray> programAfter = FolderSnapshot(ProgramFolder());
    for (auto it = program.cbegin(); it != program.cend(); ++it) {
        if (!it.key().startsWith(StoreFileName::ProfileFolderPrefix))
            EXPECT_EQ(programAfter.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// The progress window is not part of what the run holds: its Cancel still stops the run after the
// message in flight, and the window stays open.
TEST_F(MailRunJourney, ProgressCancelStillWorksDuringAHeldSend)
{
    PrepareReplies();
    bool clicked = false;
    smtp.setHold(true);
    WhenHeld([&] {
        TProgressForm* progress = ShownProgress();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(progress->btnProgrForm_Cancel()->isEnabled());
        QTest::mouseClick(progress->btnProgrForm_Cancel(), Qt::LeftButton);
        clicked = progress->CancelRequested();
        smtp.setHold(false);
    });
    Trigger("actSubmMain03");

    EXPECT_TRUE(clicked);
    EXPECT_EQ(seenTexts, QStringList{QStringLiteral("1 of 3 replies were sent.")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(Stored(StoreFileName::ReplTemp).size(), 2);
}

} // namespace
} // namespace velmora::test
