// One journey through operator mode in the real main window (offscreen), driven through its
// actions: choose the profile, open operator mode, receive from a real Dovecot, show / next /
// previous, correct an e-mail, move two forms to the database, back to beginning; then the
// profile's files are compared byte for byte.
#include "common/MainWindowJourney.h"
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/TestCertificates.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/operator/views/SubmissionListModel.h"
#include "submissions/operator/views/TFormContentPage.h"
#include "submissions/operator/views/TSubmissionListPage.h"
#include "submissions/operator/views/TformChangeEmail.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace operator_journey_test {

// The profile's id, written into every body's <!tbID> section and used as the profile's folder, so
// the received forms belong to the seeded profile.
const QString Id = QStringLiteral("5512345jrn");

// The sources are written with lone LFs, and each one becomes CR LF as a mail message carries it.
// Text that already holds CR LF would get a second CR, so Raw converts only the headers and
// appends the body as it is.
QByteArray Crlf(QByteArray text)
{
    text.replace("\n", "\r\n");
    return text;
}

// The body a visitor's form produces, with CR LF line ends as received.
QString Body(int i)
{
    return QStringLiteral("<!tbID>%1</!tbID>\r\n<!email>guest%2@example.org</!email>\r\n<!name>Guest %2</!name>\r\n"
                          "<!city>Town %2</!city>\r\n")
        .arg(Id)
        .arg(i);
}

QByteArray Raw(int i)
{
    return Crlf(QStringLiteral("From: Form <form@site.example>\nTo: owner@site.example\n"
                               "Date: Tue, 15 Dec 2026 10:%1:00 +0000\nMessage-Id: <j%2@site.example>\nSubject: Order %2\n"
                               "Content-Type: text/plain; charset=utf-8\n\n")
                    .arg(10 + i)
                    .arg(i)
                    .toUtf8())
        + Body(i).toUtf8();
}

// The record that receiving message i should store. The header time is UTC and the stored date is
// local, so i = 2 expects 10:12 UTC converted with toLocalTime. The body is kept exactly as
// received, CR LF included.
RMailUnitIn Expected(int i)
{
    RMailUnitIn unit;
    unit.Id = QStringLiteral("<j%1@site.example>").arg(i);
    unit.Email = QStringLiteral("guest%1@example.org").arg(i);
    unit.Name = QStringLiteral("Guest %1").arg(i);
    unit.Subject = QStringLiteral("Order %1").arg(i);
    unit.Date = QDateTime(QDate(2026, 12, 15), QTime(10, 10 + i), Qt::UTC).toLocalTime();
    unit.Replied = QStringLiteral("no");
    unit.Body = Body(i);
    return unit;
}

// The bytes the store writes for these lines: each line followed by CR LF, the last one included.
// An empty list gives empty bytes.
QByteArray FileOf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

class OperatorJourney : public MainWindowJourney {
protected:
    // Skips the test when Dovecot cannot run here. The profile is seeded and the five messages are
    // queued before the window opens. The receiver gets POP3 options that also accept the test
    // certificate before Start runs.
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(server.start()) << qPrintable(server.error());
        SeedProfile();
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(server.addMessage(Raw(i)));

        OpenWindow();
        operatorMode = InstallOperatorMode(*window, agents);
        Pop3ReceiveOptions options;
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        operatorMode->Receiver().SetPop3Options(options);
        Start();
    }

    // Writes one profile, "Garden shop", with DelOrder=read in its general settings. Its structure
    // lists name before email, which fixes the order of the form text. It has a default POP3
    // server on the Dovecot plain port and a default SMTP route.
    void SeedProfile()
    {
        RProfileUnit profile{Id, QStringLiteral("Garden shop"), {}, {}, {}, {}};
        ASSERT_TRUE(SaveProfileList({EncodeRecord(profile)}));
        ASSERT_TRUE(EnsureProfileFolder(Id));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(Id, StoreFileName::GeneralSet), {QStringLiteral("DelOrder=read")}));
        ASSERT_TRUE(SaveFormStruct(Id, {EncodeRecord(RFormStructUnit{QStringLiteral("name"), QStringLiteral("Your name"), {}, {}}),
                                        EncodeRecord(RFormStructUnit{QStringLiteral("email"), QStringLiteral("E-mail"), {}, {}})}));
        RPOP3Host pop3{QStringLiteral("pop1"), QStringLiteral("Local"), QStringLiteral("127.0.0.1"), server.plainPort(),
                       DovecotServer::login(), DovecotServer::password(), QStringLiteral("yes"), QStringLiteral("none")};
        ASSERT_TRUE(SavePop3List(Id, {EncodeRecord(pop3)}));
        RSMTPHost smtp{QStringLiteral("smtp1"), QStringLiteral("Out"), QStringLiteral("127.0.0.1"), 25, {}, {}, {},
                       QStringLiteral("yes"), QStringLiteral("owner@site.example"), QStringLiteral("none")};
        ASSERT_TRUE(SaveSmtpList(Id, {EncodeRecord(smtp)}));
    }

    [[nodiscard]] QString Title() const { return window->findChild<QLabel*>(QStringLiteral("lblMode"))->text(); }
    [[nodiscard]] QString FormText() const { return operatorMode->FormPage().Box()->toPlainText(); }
    // Gives "<missing>" when the file cannot be opened. A file that was never written therefore
    // differs from one written empty.
    [[nodiscard]] QByteArray ProfileFile(const QLatin1String& name) const
    {
        QFile file(ProfileFilePath(Id, name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    DovecotServer server;
    std::unique_ptr<OperatorModePages> operatorMode;
};

TEST_F(OperatorJourney, ReceiveReadCorrectArchiveAndLeave)
{
    // Without a primary profile the program starts in the profile list manager: back to the start
    // page, choose the profile and open operator mode.
    Trigger("actProList_Help");
    auto* profiles = window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->topLevelItemCount(), 1);
    profiles->setCurrentItem(profiles->topLevelItem(0));
    Trigger("actMainWork01");
    ASSERT_EQ(Page(), OperatorModePages::ListPageIndex) << seenTexts.join(u'|').toStdString();
    EXPECT_EQ(Title(), QStringLiteral("GARDEN SHOP : List of submissions"));

    Trigger("actSubmMain02");
    EXPECT_EQ(seenTexts, QStringList{QStringLiteral("You have 5 new submissions.")});
    TSubmissionListPage& list = operatorMode->ListPage();
    ASSERT_EQ(list.Model()->rowCount(), 5);
    EXPECT_EQ(window->FindCommandAction(QStringLiteral("actRecordsTotal"))->text(), QStringLiteral("Total forms : 5"));
    EXPECT_TRUE(server.storedMessages().isEmpty());

    // Read the first form, step forward and back.
    list.List()->selectRow(0);
    EXPECT_EQ(list.ListEmail(), QStringLiteral("guest1@example.org"));
    Trigger("actSubmRev01");
    EXPECT_EQ(Page(), OperatorModePages::FormPageIndex);
    EXPECT_EQ(Title(), QStringLiteral("CURRENT FORM : #1"));
    // Fields named in the structure come first, in structure order and under their titles. The
    // city field is not in the structure and follows under its own name. The date comes last, as
    // M/d/yyyy.
    EXPECT_EQ(FormText(), QStringLiteral("Your name : Guest 1\nE-mail : guest1@example.org\ncity : Town 1\ndate : %1\n")
                              .arg(Expected(1).Date.date().toString(QStringLiteral("M/d/yyyy"))));
    Trigger("actSubmRev02");
    EXPECT_EQ(Title(), QStringLiteral("CURRENT FORM : #2"));
    EXPECT_TRUE(FormText().startsWith(QStringLiteral("Your name : Guest 2\n")));
    Trigger("actSubmRev03");
    EXPECT_EQ(Title(), QStringLiteral("CURRENT FORM : #1"));

    // Correct the first form's e-mail through the dialog.
    QTimer::singleShot(0, window.get(), [this] {
        auto* dialog = window->findChild<TformChangeEmail*>();
        dialog->EmailBox()->setText(QStringLiteral(" Guest.One@Example.org "));
        dialog->findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click();
    });
    Trigger("actDBEmail_Form");
    EXPECT_EQ(operatorMode->FormPage().FormEmail(), QStringLiteral("guest.one@example.org"));

    // Back to the list; move forms 2 and 3 to the database.
    Trigger("actSubmList02");
    EXPECT_EQ(Page(), OperatorModePages::ListPageIndex);
    // Rows 1 and 2 hold forms 2 and 3 in received order. They are checked through the model's
    // check-state role, as a click on their boxes would do.
    for (int row : {1, 2})
        list.Model()->setData(list.Model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    Trigger("actSubmList06");
    // Five forms less the two moved leaves three rows.
    EXPECT_EQ(list.Model()->rowCount(), 3);
    Trigger("actSubmMain01");
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Title(), QStringLiteral("PROFILE LISTING"));

    // The files as the journey left them.
    RMailUnitIn corrected = Expected(1);
    corrected.Email = QStringLiteral("guest.one@example.org");
    corrected.Body.replace(QStringLiteral("guest1@example.org"), corrected.Email);
    EXPECT_EQ(ProfileFile(StoreFileName::SubmTemp),
              FileOf({EncodeRecord(corrected), EncodeRecord(Expected(4)), EncodeRecord(Expected(5))}));
    // Each moved form becomes a database record with an empty second field, written in row order
    // 2, then 3.
    QStringList archived;
    for (int i : {2, 3}) {
        const RMailUnitIn form = Expected(i);
        archived.append(EncodeRecord(RDatabaseUnit{form.Id, QString(), form.Email, form.Name, form.Date}));
    }
    EXPECT_EQ(ProfileFile(StoreFileName::DbMain), FileOf(archived));
    // No reply was ever written, so the reply file must not exist at all.
    EXPECT_EQ(ProfileFile(StoreFileName::ReplTemp), QByteArray("<missing>"));
    EXPECT_EQ(seenTexts.size(), 2); // the count, then the confirmation of the move
}

} // namespace
} // namespace velmora::test
