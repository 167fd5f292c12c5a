// Velmora: one copy per user, a splash while the main window gets ready, then the main window.
#include "database/views/DatabasePages.h"
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "profiles/servers/ServerSettingsPages.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "shell/core/InstanceGuard.h"
#include "foundation/ProfileStore.h"
#include "shell/window/TfrmMain.h"
#include "shell/window/TfrmSplash.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/replies/views/ReplyPages.h"
#include "webform/WebFormCreation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <unistd.h>

namespace {

// Ends a local event loop once the window it watches is on screen.
class ExposeWatcher : public QObject {
public:
    ExposeWatcher(QWindow* window, QEventLoop& loop) : window_(window), loop_(loop) { window_->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window paints while this event is delivered, right after the filter.
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            QTimer::singleShot(0, &loop_, &QEventLoop::quit);
        return false;
    }

private:
    QWindow* window_;
    QEventLoop& loop_;
};

// Shows the splash and lets the window system put it on screen, painted, before the main window
// is made behind it (at most a moment: the program goes on without a window system that answers).
void ShowPainted(velmora::TfrmSplash& splash)
{
    splash.ShowCentred();
    QWindow* window = splash.windowHandle();
    if (!window || window->isExposed())
        return;
    QEventLoop loop;
    const ExposeWatcher watcher(window, loop);
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int main(int argc, char** argv)
{
    // The browser engine refuses to start its sandbox for the root user and would take the
    // program down; for root only, it runs without it (it shows local files). The engine and its
    // OpenGL set-up are loaded only when an HTML page is first shown (webform/HtmlEngine.h), so
    // nothing of them is asked for here.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The desktop matches the windows with the menu entry and shows the application icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/velmora.svg")));

    // A second copy ends at once and silently; the first keeps the lock until it ends.
    velmora::InstanceGuard guard(velmora::InstanceGuard::LockPathIn(velmora::ProgramFolder()));
    if (!guard.TryAcquire())
        return 0;

    // The splash's time runs from the moment it is on screen; the windows are made behind it.
    QPointer<velmora::TfrmSplash> splash = new velmora::TfrmSplash;
    ShowPainted(*splash);
    QElapsedTimer splashShown;
    splashShown.start();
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
    const qint64 left = std::max<qint64>(0, velmora::TfrmSplash::ShowMilliseconds - splashShown.elapsed());
    QTimer::singleShot(int(left), &window, [&window, splash] {
        if (splash)
            splash->close();
        window.StartSession();
    });
    return QApplication::exec();
}
