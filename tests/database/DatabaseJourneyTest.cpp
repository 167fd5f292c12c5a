// One journey through database mode in the real main window (offscreen), driven through its
// actions: choose the profile, open database mode, search all records and then by e-mail, show a
// kept form, save the e-mail list, prepare a message and send it to the real aiosmtpd, delete a
// record, back to beginning; then dbmain.vdb is compared byte for byte.
#include "database/BulkMessageController.h"
#include "database/SaveFolderMemory.h"
#include "database/views/DatabasePages.h"
#include "database/FoundRecordsModel.h"
#include "common/MainWindowJourney.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"
#include "shell/widgets/TfrmMsgBox.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {
namespace {

// The profile's id, used for its folder and its files.
const QString Id = QStringLiteral("7712345dbj");

QString DbLine(const QString& id, const QString& email, const QString& name)
{
    // The same layout as the fixture's DbLine, but the date carries a time.
    return id + u'\x03' + u'\x03' + email + u'\x03' + name + u'\x03' + QStringLiteral("5/1/2024 10:00:00 AM\x03");
}

class DatabaseJourney : public MainWindowJourney {
protected:
    void SetUp() override
    {
        // The server starts first, because the route seeded below needs its STARTTLS port.
        ASSERT_TRUE(server.start()) << qPrintable(server.error());
        SeedProfile();
        OpenWindow();
        // The database pages are added to the opened window and share the emulated mail agents.
        database = InstallDatabasePages(*window, agents);
        SmtpRouteOptions options;
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        // Sending must trust the test server's certificate.
        database->Bulk().SetSmtpOptions(options);
        // Set up before Start, so every modal window opened from then on is driven.
        DriveModalWindows();
        Start();
    }

    void SeedProfile()
    {
        RProfileUnit profile{Id, QStringLiteral("Garden shop"), {}, {}, {}, {}};
        ASSERT_TRUE(SaveProfileList({EncodeRecord(profile)}));
        ASSERT_TRUE(EnsureProfileFolder(Id));
        // Only "name" has a caption, "Your name". The kept form's "city" has none and shows under
        // its own tag name.
        ASSERT_TRUE(SaveFormStruct(Id, {EncodeRecord(RFormStructUnit{QStringLiteral("name"), QStringLiteral("Your name"), {}, {}})}));
        RSMTPHost smtp{QStringLiteral("smtp1"), QStringLiteral("Out"), QStringLiteral("localhost"), server.startTlsPort(),
                       QStringLiteral("owner"), ProtectPassword(QStringLiteral("pw")), QStringLiteral("Velmora"),
                       QStringLiteral("yes"), QStringLiteral("owner@site.example"), QStringLiteral("starttls")};
        ASSERT_TRUE(SaveSmtpList(Id, {EncodeRecord(smtp)}));
        // r3 repeats r1's address in capitals, for the duplicate search, and r4's name has a
        // non-ASCII letter.
        lines = {DbLine("r1", "ann@site.example", "Ann"), DbLine("r2", "bob@site.example", "Bob"),
                 DbLine("r3", "ANN@site.example", "Ann again"), DbLine("r4", "cid@site.example", "C\u00eed")};
        ASSERT_TRUE(SaveDatabase(Id, lines));
        RMailUnitIn kept;
        kept.Id = QStringLiteral("r2");
        kept.Date = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        // The kept body carries the profile id and two fields for r2.
        kept.Body = QStringLiteral("<!tbID>%1</!tbID><!name>Bob</!name><!city>Oslo</!city>").arg(Id);
        ASSERT_TRUE(AppendKeptSubmission(Id, kept));
    }

    // Each modal window that opens is handed to the next step of the script.
    void DriveModalWindows()
    {
        // A timer owned by the window checks every 20 ms for a modal window. Timers still fire
        // while a modal window runs its own event loop.
        auto* poll = new QTimer(window.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, window.get(), [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Message boxes are left alone, and a window that has already been handled is not
            // given a second step.
            if (!modal || modal->inherits("velmora::TfrmMsgBox") || steps.isEmpty() || modal == handled)
                return;
            // The window is marked before the step runs, so a tick that comes while the step is
            // working skips it.
            handled = modal;
            steps.takeFirst()(modal);
        });
        poll->start();
    }

    // A new command: the next modal window to open is a new one.
    void Trigger(const char* command)
    {
        // Handled windows are told apart by address, so the mark is cleared for each command.
        // Otherwise a new window at the old address would be skipped.
        handled = nullptr;
        MainWindowJourney::Trigger(command);
    }

    static void Click(QWidget* modal, const char* button)
    {
        modal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }

    // The records counter's caption as the window shows it.
    [[nodiscard]] QString Counter() const { return window->FindCommandAction(QStringLiteral("actRecordsTotal"))->text(); }
    [[nodiscard]] FoundRecordsModel& Model() const { return *database->Page().Model(); }
    [[nodiscard]] QStringList Emails() const
    {
        QStringList emails;
        for (int row = 0; row < Model().rowCount(); ++row)
            emails.append(Model().data(Model().index(row, 0), Qt::DisplayRole).toString());
        return emails;
    }

    SmtpServer server{QStringLiteral("owner"), QStringLiteral("pw")};
    std::unique_ptr<DatabasePages> database;
    QList<std::function<void(QWidget*)>> steps;
    QWidget* handled = nullptr;
    QStringList lines;
};

TEST_F(DatabaseJourney, SearchShowExportMessageAndDelete)
{
    Trigger("actProList_Help");
    auto* profiles = window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    ASSERT_NE(profiles, nullptr);
    profiles->setCurrentItem(profiles->topLevelItem(0));
    Trigger("actMainWork04");
    // seenTexts is printed if database mode did not open.
    ASSERT_EQ(Page(), DatabasePages::PageIndex) << seenTexts.join(u'|').toStdString();
    EXPECT_EQ(Counter(), "Total records : 0");

    // All records, duplicates avoided: the second ANN@ goes.
    steps = {[](QWidget* search) { Click(search, "btControl_OK"); }};
    Trigger("actDBmain02");
    EXPECT_EQ(Emails(), (QStringList{"ann@site.example", "bob@site.example", "cid@site.example"}));
    EXPECT_EQ(Counter(), "Total records : 3");

    // Show Bob's kept form.
    QString shown;
    // Row 1 is Bob once the duplicate is gone.
    database->Page().List()->setCurrentIndex(Model().index(1, 0));
    steps = {[&shown](QWidget* record) {
        shown = record->findChild<QTextEdit*>(QStringLiteral("rtfDBcont_Text"))->toPlainText();
        Click(record, "btControl_OK");
    }};
    Trigger("actDBmain05");
    // The captioned field shows as "Your name" and the uncaptioned one under its tag, followed by
    // the record id and the date without its time.
    EXPECT_EQ(shown, "Your name : Bob\ncity : Oslo\nRecord ID : r2\ndate : 5/1/2024\n");

    // Save the e-mail list under a name with capitals.
    const QString exported = QDir(dataHome.path()).filePath(QStringLiteral("Found Emails.txt"));
    steps = {[exported](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // The name as typed into the dialog's own box; the dialog starts in the documents folder.
        EXPECT_EQ(QDir(files->directory()).absolutePath(), QDir(ApplicationSaveFolder().StartFolder()).absolutePath());
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(exported);
        static_cast<QDialog*>(files)->accept();
    }};
    Trigger("actDBmain06");
    QFile list(exported);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << seenTexts.join(u'|').toStdString();
    // One address per line, each followed by CRLF, in list order.
    EXPECT_EQ(list.readAll(), QByteArray("ann@site.example\r\nbob@site.example\r\ncid@site.example\r\n"));

    // Prepare a message with both tags and send it to every record of the list.
    steps = {[](QWidget* general) {
                 // Two windows open in order: the general settings first, then the editor.
                 general->findChild<QLineEdit*>(QStringLiteral("txtReplyGeneral_SendEmail"))->setText(QStringLiteral("owner@site.example"));
                 general->findChild<QLineEdit*>(QStringLiteral("txtReplyGeneral_Subject"))->setText(QStringLiteral("News"));
                 Click(general, "btControl_OK");
             },
             [](QWidget* editor) {
                 editor->findChild<QPlainTextEdit*>(QStringLiteral("txtMailerMsg_Msgs"))
                     ->setPlainText(QStringLiteral("Hello <!=name> (<!=email>)"));
                 Click(editor, "btControl_OK");
             }};
    Trigger("actDBmain07");
    // Checks every record before sending.
    Trigger("actDBselect01");
    Trigger("actDBmain08");
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 3) << seenTexts.join(u'|').toStdString();
    EXPECT_EQ(received[2].rcptTos, QStringList{"cid@site.example"});
    // The raw message shows the e-mail tag filled in for the third record.
    EXPECT_TRUE(QString::fromUtf8(received[2].raw).contains(QStringLiteral("(cid@site.example)")));

    // Delete Bob from the database; the list and the file lose exactly his line.
    Trigger("actDBselect02");
    Model().setData(Model().index(1, 0), Qt::Checked, Qt::CheckStateRole);
    Trigger("actDBmain04");
    EXPECT_EQ(Emails(), (QStringList{"ann@site.example", "cid@site.example"}));
    QFile db(ProfileFilePath(Id, StoreFileName::DbMain));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // The file keeps r3 even though the list hid it as a duplicate, and its lines end in CRLF.
    EXPECT_EQ(db.readAll(), (QStringList{lines[0], lines[2], lines[3]}.join("\r\n") + "\r\n").toUtf8());

    Trigger("actDBmain01");
    // Back on the first page.
    EXPECT_EQ(Page(), 0);
    // These are the only message texts seen across the journey, in this order. The deletion asks
    // before it acts.
    EXPECT_EQ(seenTexts, (QStringList{QStringLiteral("E-mail list was saved in the file ") + exported,
                                      QStringLiteral("Message has been prepared and is ready to be sent."),
                                      QStringLiteral("Message was sent to all selected submitters."),
                                      QStringLiteral("Are you sure you want to delete the selected items from the database?"),
                                      QStringLiteral("Selected items have been deleted from the database.")}));
}

} // namespace
} // namespace velmora::test
