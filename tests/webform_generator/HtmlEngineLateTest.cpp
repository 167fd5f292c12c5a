// The browser engine loaded the way the program loads it: after the application object and its
// windows exist, with no shared OpenGL context asked for at start-up (this test has a main of its
// own for that). Both views show a local page, also where the display has no OpenGL (the
// offscreen platform), and the local-only view fetches nothing from outside this computer.
#include "webform/HtmlEngine.h"
#include "webform/TWebFormPage.h"

#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velmora {
namespace {

// A page whose whole background is red, unless the stylesheet at styleUrl (if any) is fetched.
QString WritePage(const QTemporaryDir& dir, const QString& styleUrl)
{
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QString link = styleUrl.isEmpty() ? QString() : QStringLiteral("<link rel=stylesheet href=\"%1\">").arg(styleUrl);
    file.write(QStringLiteral("<html><head>%1</head><body style=\"background:#ff0000\"><p>Form</p></body></html>")
                   .arg(link)
                   .toUtf8());
    return path;
}

// True once the middle of the widget's lower part shows red.
bool ShowsRed(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    const QColor colour = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

TEST(HtmlEngineLoadedLate, TheWebFormPageShowsItsFile)
{
    QTemporaryDir dir;
    const QString path = WritePage(dir, {});
    QWidget window;
    window.resize(500, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* page = new TWebFormPage(&window);
    layout->addWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "nothing of OpenGL before the engine";

    page->ShowWebForm(path);
    ASSERT_NE(page->Browser(), nullptr);
    QWidget* view = page->Browser()->Widget();
    ASSERT_TRUE(view->inherits("QWebEngineView"));
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(loaded.wait(60000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsRed(view); }, 20000));
}

TEST(HtmlEngineLoadedLate, TheLocalViewFetchesNothingFromOutside)
{
    QTcpServer outside;
    ASSERT_TRUE(outside.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&outside, &QTcpServer::newConnection, [&] {
        ++connections;
        delete outside.nextPendingConnection();
    });
    QTemporaryDir dir;
    const QString path = WritePage(dir, QStringLiteral("http://127.0.0.1:%1/style.css").arg(outside.serverPort()));
    QWidget holder;
    holder.resize(500, 400);
    auto* layout = new QVBoxLayout(&holder);
    LocalHtmlBrowser* browser = MakeLocalHtmlBrowser(&holder);
    ASSERT_TRUE(browser->Widget()->inherits("QWebEngineView"));
    layout->addWidget(browser->Widget());
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

    QSignalSpy loaded(browser->Widget(), SIGNAL(loadFinished(bool)));
    browser->ShowFile(path);
    ASSERT_TRUE(loaded.wait(60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsRed(browser->Widget()); }, 20000));
    // The server's accept would have been seen while the page loaded and painted.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
}

} // namespace
} // namespace velmora

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
