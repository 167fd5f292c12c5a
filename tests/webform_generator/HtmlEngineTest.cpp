// The browser engine is not part of the program until an HTML view asks for it: then the module
// built beside the program is loaded, once, and makes the views.
#include "webform/HtmlEngine.h"
#include "webform/TWebFormPage.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// True when a library whose file name contains name is mapped into this process.
bool Mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

TEST(HtmlEngine, IsLoadedOnlyWhenAViewFirstAsksForIt)
{
    // The views' library links no engine: nothing of it is in the process before the first view.
    EXPECT_FALSE(Mapped("libQt6WebEngineCore"));
    EXPECT_FALSE(HtmlEngineModule::IsLoaded());
    EXPECT_TRUE(QFileInfo(HtmlEngineModule::Path()).isFile()) << qPrintable(HtmlEngineModule::Path());

    // The web form page without a factory of its own makes the engine's browser when it first
    // has a file to show on screen.
    TWebFormPage page;
    page.show();
    EXPECT_FALSE(HtmlEngineModule::IsLoaded());
    QString error;
    HtmlEngine* engine = HtmlEngineModule::Load(&error);
    ASSERT_NE(engine, nullptr) << qPrintable(error);
    EXPECT_TRUE(HtmlEngineModule::IsLoaded());
    EXPECT_TRUE(Mapped("libQt6WebEngineCore"));
    EXPECT_EQ(HtmlEngineModule::Load(), engine) << "loaded once";

    WebFormBrowser* browser = MakeWebFormBrowser(&page);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Widget()->objectName(), QStringLiteral("wbProWebForm"));
    EXPECT_TRUE(browser->Widget()->inherits("QWebEngineView"));
    EXPECT_EQ(browser->Widget()->parentWidget(), &page);
}

} // namespace
} // namespace velmora
