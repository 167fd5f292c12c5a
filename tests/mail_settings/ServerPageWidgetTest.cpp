// The incoming and outgoing settings pages in the main window: the list view's columns, rows and
// label, the user's clicks reaching the commands, and a double click opening the dialog.
#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "profiles/servers/ServerSettingsPages.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class ServerPagesTest : public ::testing::Test {
protected:
    ServerPagesTest()
    {
        // The application name and both XDG variables are set before the window is built, so
        // standard data and config locations resolved from here on point into this test's own
        // temporary folders.
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        window = std::make_unique<TfrmMain>();
        // The pages object is kept so that the double-click test can reach the incoming dialog
        // through it.
        pages = InstallServerPages(*window, session, agents);
    }
    ~ServerPagesTest() override
    {
        // The pages go before the window they were installed into. This is the same order in which
        // the members would be destroyed anyway, made explicit here.
        pages.reset();
        window.reset();
    }
    static QString Pop3(const QString& id, const QString& name, const QString& isDefault)
    {
        // Builds one encoded POP3 line with only Id, Name and Default set, leaving every other
        // field as ClearRecord leaves it.
        RPOP3Host row = ClearRecord<RPOP3Host>();
        row.Id = id;
        row.Name = name;
        row.Default = isDefault;
        return EncodeRecord(row);
    }
    [[nodiscard]] QTreeWidget* List(const char* name) const
    {
        return window->findChild<QTreeWidget*>(QString::fromLatin1(name));
    }
    [[nodiscard]] QStringList Texts(QTreeWidget* list, int column) const
    {
        // Collects one column's text from each top-level row in list order, so that a whole column
        // can be compared in one check.
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(column));
        return texts;
    }

    QTemporaryDir dataHome;
    QTemporaryDir configHome;
    ProfileSessionState session;
    EmulatedMailAgentPlatform agents;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<ServerSettingsPages> pages;
};

TEST_F(ServerPagesTest, IncomingPageShowsRowsDefaultAndAgentLabel)
{
    // The mailto command names OUTLOOK.EXE, and the label check below expects that agent to be
    // shown as "MS Outlook".
    agents.SetMailtoCommand(QStringLiteral("\"C:\\Office\\OUTLOOK.EXE\" /m %1"));
    // The first row has Default "0" and the second "yes". The Default column is expected to show
    // an empty cell and then "Yes", and the current item is expected to land on row 1.
    session.IncomingList = {Pop3(QStringLiteral("msoutlook"), QStringLiteral("MS Outlook"), QStringLiteral("0")),
                            Pop3(QStringLiteral("s1"), QStringLiteral("Office"), QStringLiteral("yes"))};
    // actProfileSet05 switches the stacked work area to pgWorkArea05, the page that holds both the
    // incoming list and its label.
    window->RunCommand(QStringLiteral("actProfileSet05"));

    QTreeWidget* list = List("lvProIncoming_List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(window->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("pgWorkArea05"));
    EXPECT_EQ(list->parentWidget()->objectName(), QStringLiteral("pgWorkArea05"));
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Mail programs and POP3 servers"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Default"));
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->header()->sectionSize(1), 75);
    EXPECT_EQ(Texts(list, 0), (QStringList{QStringLiteral("MS Outlook"), QStringLiteral("Office")}));
    EXPECT_EQ(Texts(list, 1), (QStringList{QString(), QStringLiteral("Yes")}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    auto* label = window->findChild<QLabel*>(QStringLiteral("lbProIncoming_List"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("The primary mail agent on this computer : MS Outlook"));
    EXPECT_EQ(label->parentWidget(), list->parentWidget());
}

TEST_F(ServerPagesTest, OutgoingPageOnLinuxNamesNoAgent)
{
    // No mailto command is set on the agent platform here, so the label falls back to "Undefined
    // mail agent". The outgoing list starts with no rows.
    window->RunCommand(QStringLiteral("actProfileSet06"));
    QTreeWidget* list = List("lvProOutgoing_List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Mail programs and SMTP servers"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lbProOutgoing_List"))->text(),
              QStringLiteral("The primary mail agent on this computer : Undefined mail agent"));
    // With no row in the list, this row command stays disabled.
    EXPECT_FALSE(window->Commands().Find(QStringLiteral("actProSMTPSet02"))->enabled);
}

TEST_F(ServerPagesTest, ClickChoosesRowAndEnablesRowCommands)
{
    session.IncomingList = {Pop3(QStringLiteral("s1"), QStringLiteral("One"), QStringLiteral("no")),
                            Pop3(QStringLiteral("s2"), QStringLiteral("Two"), QStringLiteral("no"))};
    window->RunCommand(QStringLiteral("actProfileSet05"));
    QTreeWidget* list = List("lvProIncoming_List");
    // Neither row is marked default, so the row command starts disabled. Selecting row 1 must both
    // move session.IncomingIndex and enable the command.
    EXPECT_FALSE(window->Commands().Find(QStringLiteral("actProPOP3Set03"))->enabled);
    // setSelected emits the selection signals synchronously, so the session and command state can
    // be checked on the next line without processing events.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(session.IncomingIndex, 1);
    EXPECT_TRUE(window->Commands().Find(QStringLiteral("actProPOP3Set03"))->enabled);
}

TEST_F(ServerPagesTest, DoubleClickOpensTheEditDialogForThatRow)
{
    session.IncomingList = {Pop3(QStringLiteral("s1"), QStringLiteral("One"), QStringLiteral("yes")),
                            Pop3(QStringLiteral("s2"), QStringLiteral("Two"), QStringLiteral("no"))};
    window->RunCommand(QStringLiteral("actProfileSet05"));
    QTreeWidget* list = List("lvProIncoming_List");
    QString shownName, shownTitle;
    // The dialog blocks inside the double-click handler. The inspection is therefore queued on a
    // zero timer, which runs from within the dialog's own event loop. Clicking Cancel ends that
    // loop and lets the emit below return.
    QTimer::singleShot(0, window.get(), [&] {
        TServerSettingsDialog& dialog = pages->IncomingDialog();
        shownName = dialog.NameBox()->text();
        shownTitle = dialog.TitleLabel()->text();
        dialog.CancelButton()->click();
    });
    // Emitting itemDoubleClicked on row 1 stands for a user's double click. Even though the dialog
    // is cancelled, the session index is expected to move to that row.
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    EXPECT_EQ(shownName, QStringLiteral("Two"));
    EXPECT_EQ(shownTitle, QStringLiteral("EDIT POP3 SERVER"));
    EXPECT_EQ(session.IncomingIndex, 1);
}

} // namespace
} // namespace velmora::test
