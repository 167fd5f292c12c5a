// One journey in the real main window (offscreen), driven through its actions and dialogs: edit
// the profile and add a tagged reply template, complete; open operator mode and receive three
// submissions from a real Dovecot; reply to all forms with the template; send the replies to a
// real aiosmtpd; then the messages received and the profile's files are checked.
#include "common/MainWindowJourney.h"
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/replies/views/ReplyPages.h"
#include "submissions/replies/views/TformAnketaReplyReview.h"
#include "submissions/replies/views/TformReplyGeneral.h"
#include "submissions/replies/views/TformReplyReview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The profile id and also the tbID written into every submission body.
const QString Id = QStringLiteral("5512345rpl");

// Message i differs in date minute, Message-Id and subject; the city section holds the literal
// "<!=name>", and the name "Gæst" checks non-ASCII text end to end.
QByteArray Raw(int i)
{
    QByteArray raw = QStringLiteral("From: Form <form@site.example>\nTo: owner@site.example\n"
                                    "Date: Tue, 15 Dec 2026 10:1%1:00 +0000\nMessage-Id: <r%1@site.example>\n"
                                    "Subject: Order %1\nContent-Type: text/plain; charset=utf-8\n\n"
                                    "<!tbID>%2</!tbID>\n<!email>guest%1@example.org</!email>\n"
                                    "<!name>G\u00e6st %1</!name>\n<!city><!=name></!city>\n")
                         .arg(i)
                         .arg(Id)
                         .toUtf8();
    // Every line break becomes CRLF, as mail lines require.
    raw.replace("\n", "\r\n");
    return raw;
}

class ReplyJourney : public MainWindowJourney {
protected:
    void SetUp() override
    {
        // The servers start before the profile is seeded because the host records take their
        // ports.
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
        // The POP3 client is given the test CA so the server's certificate is accepted.
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        operatorMode->Receiver().SetPop3Options(options);
        Start();
    }

    void SeedProfile()
    {
        ASSERT_TRUE(SaveProfileList({EncodeRecord(RProfileUnit{Id, QStringLiteral("Garden shop"), {}, {}, {}, {}})}));
        ASSERT_TRUE(EnsureProfileFolder(Id));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(Id, StoreFileName::GeneralSet),
                                 {QStringLiteral("KeepInput=yes"), QStringLiteral("KeepOutput=yes"), QStringLiteral("DelOrder=no")}));
        ASSERT_TRUE(SaveFormStruct(Id, {EncodeRecord(RFormStructUnit{QStringLiteral("email"), QStringLiteral("E-mail"), {}, {}}),
                                        EncodeRecord(RFormStructUnit{QStringLiteral("name"), QStringLiteral("Name"), {}, {}}),
                                        EncodeRecord(RFormStructUnit{QStringLiteral("city"), QStringLiteral("City"), {}, {}})}));
        // The incoming host points at Dovecot's plain port with the server's own login.
        RPOP3Host in{QStringLiteral("pop1"), QStringLiteral("Local"), QStringLiteral("127.0.0.1"), pop3.plainPort(),
                     DovecotServer::login(), DovecotServer::password(), QStringLiteral("yes"), QStringLiteral("none")};
        ASSERT_TRUE(SavePop3List(Id, {EncodeRecord(in)}));
        RSMTPHost out{QStringLiteral("smtp1"), QStringLiteral("Out"), QStringLiteral("127.0.0.1"), smtp.startTlsPort(),
                      {}, {}, QStringLiteral("Velmora"), QStringLiteral("yes"), QStringLiteral("owner@site.example"),
                      QStringLiteral("none")};
        ASSERT_TRUE(SaveSmtpList(Id, {EncodeRecord(out)}));
    }

    template <class Dialog>
    static void Type(Dialog& dialog, const char* field, const QString& text)
    {
        // "template" is needed because findChild is called on a dependent type.
        dialog.template findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
    }
    // Runs act once the window is the active modal one (message boxes before it answered first).
    void WhenOpen(QWidget& modal, std::function<void()> act)
    {
        // Polls every 10 ms and re-arms itself until the dialog is the active modal one, so the
        // callback runs inside that dialog's event loop.
        QTimer::singleShot(10, window.get(), [this, &modal, act] {
            if (QApplication::activeModalWidget() == &modal)
                act();
            else
                WhenOpen(modal, act);
        });
    }
    static void ClickOk(QWidget& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click(); }
    [[nodiscard]] static LineList Stored(const QLatin1String& name) { return LoadLineList(ProfileFilePath(Id, name)); }

    DovecotServer pop3;
    SmtpServer smtp{QStringLiteral("owner"), QStringLiteral("secret")};
    std::unique_ptr<OperatorModePages> operatorMode;
    std::unique_ptr<ReplyPages> replyPages;
};

TEST_F(ReplyJourney, TemplateThenReplyToAllThenSend)
{
    // Edit the profile: add a template through its two dialogs, then complete the session.
    Trigger("actProList_Help");
    auto* profiles = window->findChild<QTreeWidget*>(QStringLiteral("lvProList_List"));
    ASSERT_NE(profiles, nullptr);
    profiles->setCurrentItem(profiles->topLevelItem(0));
    Trigger("actProList_Edit");
    Trigger("actProfileSet04");
    // Armed before the action that opens the dialog, since opening it blocks the test until it
    // closes.
    WhenOpen(replyPages->TemplateGeneralDialog(), [this] {
        TformReplyGeneral& general = replyPages->TemplateGeneralDialog();
        Type(general, "txtReplyGeneral_Name", QStringLiteral("Thanks"));
        Type(general, "txtReplyGeneral_SendEmail", QStringLiteral("shop@site.example"));
        Type(general, "txtReplyGeneral_Subject", QStringLiteral("Your order"));
        general.findChild<QCheckBox*>(QStringLiteral("cbReplyGeneral_Default"))->setChecked(true);
        // The editor opens once the general dialog's OK is clicked, so its callback must be armed
        // before that click.
        WhenOpen(replyPages->TemplateWindow(), [this] {
            TformReplyReview& editor = replyPages->TemplateWindow();
            editor.TextBox()->setPlainText(QStringLiteral("Dear <!=name> in <!=city>,\nthank you."));
            ClickOk(editor);
        });
        ClickOk(general);
    });
    Trigger("actProReplySetMain01");
    // seenTexts, the message texts seen so far, is printed to show what went wrong if an assertion
    // fails.
    ASSERT_EQ(session.TemplateList.size(), 1) << seenTexts.join(u'|').toStdString();
    // Completing the session is what writes the template list to the profile's file.
    window->CompleteButton()->click();
    ASSERT_EQ(LoadReplyTemplates(Id).size(), 1) << seenTexts.join(u'|').toStdString();
    EXPECT_EQ(DecodeRecord<RReplyUnit>(LoadReplyTemplates(Id).at(0)).Default, QStringLiteral("yes"));

    // Operator mode: receive, reply to all with the default template, send.
    Trigger("actProList_Help");
    profiles->setCurrentItem(profiles->topLevelItem(0));
    Trigger("actMainWork01");
    Trigger("actSubmMain02");
    ASSERT_EQ(operatorMode->State().SubmissionList.size(), 3) << seenTexts.join(u'|').toStdString();
    WhenOpen(replyPages->ReplyWindow(), [this] {
        TformAnketaReplyReview& editor = replyPages->ReplyWindow();
        // The reply editor shows the filled text read-only, so OK accepts it unchanged.
        EXPECT_TRUE(editor.TextBox()->isReadOnly());
        ClickOk(editor);
    });
    Trigger("actSubmMain04");
    // Replying to all stores one pending reply per submission.
    ASSERT_EQ(Stored(StoreFileName::ReplTemp).size(), 3) << seenTexts.join(u'|').toStdString();
    // Cleared so that any message raised while sending is caught by the next check.
    seenTexts.clear();
    Trigger("actSubmMain03");
    EXPECT_TRUE(seenTexts.isEmpty()) << seenTexts.join(u'|').toStdString();

    const QList<ReceivedSmtpMessage> got = smtp.messages();
    ASSERT_EQ(got.size(), 3);
    for (int i = 1; i <= 3; ++i) {
        const QJsonObject part = got.at(i - 1).summary.value(QStringLiteral("parts")).toArray().at(0).toObject();
        EXPECT_EQ(got.at(i - 1).rcptTos, QStringList{QStringLiteral("guest%1@example.org").arg(i)});
        // Line endings are normalised before comparing; the city's "<!=name>" stays as typed,
        // since inserted values are not filled again.
        EXPECT_EQ(part.value(QStringLiteral("text")).toString().replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed(),
                  QStringLiteral("Dear G\u00e6st %1 in <!=name>,\nthank you.").arg(i));
    }
    // Sending empties the temporary files and moves three records each into the permanent ones.
    EXPECT_TRUE(Stored(StoreFileName::SubmTemp).isEmpty());
    EXPECT_TRUE(Stored(StoreFileName::ReplTemp).isEmpty());
    EXPECT_EQ(Stored(StoreFileName::DbMain).size(), 3);
    EXPECT_EQ(Stored(StoreFileName::SubmPerm).size(), 3);
    EXPECT_EQ(Stored(StoreFileName::ReplPerm).size(), 3);
    // The pending-reply counter drops to zero once all replies are sent.
    EXPECT_EQ(window->FindCommandAction(QStringLiteral("actRepliesCurrent"))->text(), QStringLiteral("Total replies : 0"));
}

} // namespace
} // namespace velmora::test
