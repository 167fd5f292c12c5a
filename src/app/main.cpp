// Velmora: one copy per user, a splash while the main window gets ready, then the main window.
#include "database/views/DatabasePages.h"
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "mail/settings/ServerSettingsPages.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "shell/core/InstanceGuard.h"
#include "shell/foundation/ProfileStore.h"
#include "shell/window/TfrmMain.h"
#include "shell/window/TfrmSplash.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/replies/views/ReplyPages.h"
#include "webform/WebFormCreation.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The web form preview's browser engine refuses to start its sandbox for the root user and
    // would take the program down; for root only, it runs without it (it shows local files).
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The desktop matches the windows with the menu entry and shows the application icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/velmora.svg")));

    // A second copy ends at once and silently; the first keeps the lock until it ends.
    velmora::InstanceGuard guard(velmora::InstanceGuard::LockPathIn(velmora::ProgramFolder()));
    if (!guard.TryAcquire())
        return 0;

    QPointer<velmora::TfrmSplash> splash = new velmora::TfrmSplash;
    splash->ShowCentred();
    // The working copies of a profile editing session, shared by the settings pages, and the mail
    // agents of this computer: both outlive the window and its pages.
    velmora::ProfileSessionState session;
    velmora::LinuxMailAgentPlatform mailAgents;
    velmora::TfrmMain window;
    const auto profilePages = velmora::InstallProfilePages(window, session);
    const auto serverPages = velmora::InstallServerPages(window, session, mailAgents);
    const auto webFormPage = velmora::InstallWebFormPage(window, session);
    const auto databasePages = velmora::InstallDatabasePages(window, mailAgents);
    const auto operatorMode = velmora::InstallOperatorMode(window, mailAgents);
    const auto replyPages = velmora::InstallReplyPages(window, session, *operatorMode, mailAgents);
    // The splash stays in view for its time while the event loop keeps running; then the main
    // window is sized, placed and shown, and the session starts.
    QTimer::singleShot(velmora::TfrmSplash::ShowMilliseconds, &window, [&window, splash] {
        if (splash)
            splash->close();
        window.StartSession();
    });
    return QApplication::exec();
}
