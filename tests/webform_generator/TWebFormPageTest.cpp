// The web form page makes its browser only once it is on screen with a file to show.
#include "foundation/QtPrinters.h"
#include "webform/TWebFormPage.h"
#include "webform/WebFormBrowser.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A light stand-in for the web engine view, which is too heavy to start in tests.
class RecordingBrowser : public QWidget, public WebFormBrowser {
public:
    using QWidget::QWidget;
    QWidget* Widget() override { return this; }
    void OpenFile(const QString& path) override { opened.append(path); }
    QStringList opened;
};

class WebFormPageTest : public ::testing::Test {
protected:
    RecordingBrowser* made = nullptr;
    int factoryCalls = 0;
    TWebFormPage page{nullptr, [this](QWidget* parent) {
                          ++factoryCalls;
                          made = new RecordingBrowser(parent);
                          return made;
                      }};
};

TEST_F(WebFormPageTest, MakesNoBrowserBeforeItIsNeeded)
{
    page.show();
    ASSERT_TRUE(page.isVisible());
    EXPECT_EQ(factoryCalls, 0);
    page.hide();
    page.ShowWebForm(QStringLiteral("/tmp/a/webform.htm"));
    EXPECT_EQ(factoryCalls, 0);
    EXPECT_EQ(page.Browser(), nullptr);
}

TEST_F(WebFormPageTest, OpensTheFileWhenShownAndKeepsOneBrowser)
{
    page.ShowWebForm(QStringLiteral("/tmp/a/webform.htm"));
    page.show();
    ASSERT_TRUE(page.isVisible());
    ASSERT_EQ(factoryCalls, 1);
    EXPECT_EQ(page.Browser(), made);
    EXPECT_EQ(made->parentWidget(), &page);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->opened, QStringList{QStringLiteral("/tmp/a/webform.htm")});

    page.ShowWebForm(QStringLiteral("/tmp/a/webform.htm"));
    page.hide();
    page.show();
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(made->opened, (QStringList{QStringLiteral("/tmp/a/webform.htm"), QStringLiteral("/tmp/a/webform.htm")}));
}

} // namespace
} // namespace velmora
