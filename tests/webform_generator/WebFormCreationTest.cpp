// "Create submission form" in the main window: the page, the dialog, the message and the mode.
#include "foundation/QtPrinters.h"
#include "profiles/ProfileSessionState.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/window/TfrmMain.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "webform/TWebFormPage.h"
#include "webform/TformProfileWebForm.h"
#include "webform/WebFormCreation.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// `XDG_DATA_HOME` is set before the window exists, so data under the standard data location goes
// to the temporary folder.
class WebFormCreationTest : public ::testing::Test {
protected:
    WebFormCreationTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        window = std::make_unique<TfrmMain>();
        window->State().CurrentProfile.Id = QStringLiteral("1234567abc");
        window->State().CurrentProfile.Name = QStringLiteral("Contact us");
        // `installed` owns the web form page. Resetting it takes the page out of the window.
        installed = InstallWebFormPage(*window, session);
    }

    // When the next modal window opens, records its name and lets the action finish it.
    void OnNextModal(std::function<void(QWidget*)> action)
    {
        // The zero timer fires only once the command's modal loop runs. It records the modal
        // window's object name and lets the action close it.
        QTimer::singleShot(0, window.get(), [this, action] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            modals.append(modal->objectName());
            action(modal);
        });
    }
    // Answers the next message box with OK and records its text.
    void AnswerNextBox()
    {
        auto* box = window->findChild<TfrmMsgBox*>();
        ASSERT_NE(box, nullptr);
        // `SingleShotConnection` handles only the first opening. The OK click is deferred so the
        // box finishes opening first.
        QObject::connect(box, &TfrmMsgBox::Opened, box, [this, box] {
            boxTexts.append(box->findChild<QWidget*>(QStringLiteral("txtMessageBox"))->property("plainText").toString());
            QTimer::singleShot(0, box, [box] { box->findChild<QPushButton*>(QStringLiteral("btControl_OK"))->click(); });
        }, Qt::SingleShotConnection);
    }

    QTemporaryDir dataHome;
    ProfileSessionState session;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<WebFormCreation> installed;
    QStringList modals;
    QStringList boxTexts;
};

TEST_F(WebFormCreationTest, PutsItsPageIntoTheSeventhPageWithoutABrowser)
{
    QWidget* host = window->Page(WebFormCreation::PageIndex);
    ASSERT_NE(host, nullptr);
    // `PageIndex` points at the window's seventh work page, which hosts the web form page but has
    // no browser yet.
    EXPECT_EQ(host->objectName(), QStringLiteral("pgWorkArea07"));
    EXPECT_EQ(host->findChild<TWebFormPage*>(), &installed->Page());
    EXPECT_EQ(installed->Page().Browser(), nullptr);

    // Once the owner is released, the host no longer holds a web form page.
    installed.reset();
    EXPECT_EQ(host->findChild<TWebFormPage*>(), nullptr);
}

TEST_F(WebFormCreationTest, TheCommandOpensTheDialogAndCancelWritesNothing)
{
    // `reject` closes the dialog as Cancel does.
    OnNextModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    window->RunCommand(QStringLiteral("actProfileSet07"));
    EXPECT_EQ(modals, QStringList{QStringLiteral("TformProfileWebForm")});
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::WebForm)));
}

TEST_F(WebFormCreationTest, OkWritesTheFormReportsItAndEntersTheWebFormMode)
{
    QFile file(ProgramFilePath(StoreFileName::WebFormTemplate));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A template with only an empty fields block and the `tbID` marker, so the form is just the
    // profile ID.
    file.write("<!vrstring=fields></!vrstring=fields><!vrsolo=tbID></!vrsolo=tbID>\n");
    file.close();

    AnswerNextBox();
    OnNextModal([this](QWidget*) {
        installed->Dialog().RecipientBox()->setText(QStringLiteral("owner@example.org"));
        installed->Dialog().OkButton()->click();
    });
    window->RunCommand(QStringLiteral("actProfileSet07"));

    const QString result = ProgramFilePath(StoreFileName::WebForm);
    QFile written(result);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1234567abc\r\n\r\n"));
    EXPECT_EQ(boxTexts, QStringList{"New web form has been created and saved in the file " + result});
    // Success switches the mode label to the web form title.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblMode"))->text(), QStringLiteral("WEB FORM CREATION"));
    // The window is not on screen, so the browser is still not needed.
    EXPECT_EQ(installed->Page().Browser(), nullptr);
}

} // namespace
} // namespace velmora
