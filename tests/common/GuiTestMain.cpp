// Test entry point for widget tests: a QApplication on the offscreen platform unless a display
// platform was chosen explicitly (useful to watch a test under Xvfb).
#include <QApplication>
#include <gtest/gtest.h>

#include "DesktopSession.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    velmora::test::LeaveDesktopSession();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Browser views (QtWebEngine) need shared GL contexts, and refuse their sandbox to root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
