// Every page of the main window, with every part's page installed, fits the smallest window
// (600 x 465, the size of a first start) at the program's font: no scroll bar, no label that has
// to wrap, no control squeezed below its minimum.
#include "common/TemporaryHomes.h"

#include "mail/agents/LinuxMailAgentPlatform.h"
#include "profiles/servers/ServerSettingsPages.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "shell/widgets/TLinkBand.h"
#include "shell/widgets/TLinkPanelManager.h"
#include "shell/window/TfrmMain.h"
#include "shell/core/WindowSizeRules.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "webform/WebFormCreation.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class PageFitTest : public ::testing::Test, public TemporaryHomes {
protected:
    // The window of a first start, with the control bar shown: the least room a page gets.
    void OpenSmallestWindow()
    {
        const QSize smallest = WindowSizeRules::Bounded(QSize(WindowSizeRules::DefaultWidth, WindowSizeRules::DefaultHeight));
        window.SetWindowGeometry(WindowSizeRules::Centred(smallest, window.ScreenSize()));
        window.SetControlBarVisible(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.WindowOuterSize(), QSize(600, 465));
    }

    TfrmMain window;
    ProfileSessionState session;
    LinuxMailAgentPlatform agents;
    const std::unique_ptr<ProfilePages> profilePages = InstallProfilePages(window, session);
    const std::unique_ptr<ServerSettingsPages> serverPages = InstallServerPages(window, session, agents);
    const std::unique_ptr<WebFormCreation> webFormPage = InstallWebFormPage(window, session);
    const std::unique_ptr<OperatorModePages> operatorPages = InstallOperatorMode(window, agents);
};

// What does not fit on page: each finding names the widget.
QStringList Overflows(QWidget* page, QSize area)
{
    QStringList found;
    const QSize needed = page->layout() ? page->layout()->minimumSize() : page->minimumSizeHint();
    if (needed.width() > area.width() || needed.height() > area.height())
        found.append(QStringLiteral("page needs %1 x %2").arg(needed.width()).arg(needed.height()));
    for (QScrollArea* scroller : page->findChildren<QScrollArea*>()) {
        if (scroller->widget() && scroller->widget()->sizeHint().height() > scroller->viewport()->height())
            found.append(QStringLiteral("%1 needs %2 in %3").arg(scroller->widget()->objectName())
                             .arg(scroller->widget()->sizeHint().height()).arg(scroller->viewport()->height()));
        if (scroller->verticalScrollBar()->isVisible())
            found.append(QStringLiteral("%1 shows a scroll bar").arg(scroller->widget()->objectName()));
    }
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty())
            continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            found.append(QStringLiteral("\"%1\" wraps").arg(label->text()));
    }
    return found;
}

TEST_F(PageFitTest, EveryPageFitsTheSmallestWindow)
{
    OpenSmallestWindow();
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("pageWorkArea"));
    ASSERT_NE(stack, nullptr);
    for (int i = 0; i < TfrmMain::PageCount; ++i) {
        window.ShowPage(i);
        QWidget* page = window.Page(i);
        QTRY_VERIFY(page->isVisible());
        QCoreApplication::processEvents();
        const QStringList overflows = Overflows(page, stack->size());
        EXPECT_TRUE(overflows.isEmpty()) << "page " << i << " (" << page->objectName().toStdString() << ") in "
                                         << stack->width() << " x " << stack->height() << ": "
                                         << overflows.join(QStringLiteral("; ")).toStdString();
    }
}

// The side panel's tallest stack of link panels fits beside the work area too.
TEST_F(PageFitTest, EveryLinkGroupFitsTheSmallestWindow)
{
    OpenSmallestWindow();
    const int height = window.findChild<QWidget*>(QStringLiteral("MainPanel"))->height();
    for (const char* group : {"panMainMenu", "panProfileManager", "panSubmMode", "panDatabase", "panProfileSet",
                              "panProFormStruct", "panReplySetMain", "panProPOP3set", "panProSMTPset"}) {
        const TLinkBand* band = window.PanelManager()->FindGroup(QString::fromLatin1(group));
        ASSERT_NE(band, nullptr) << group;
        EXPECT_LE(band->NextTop(), height) << group;
    }
}

} // namespace
} // namespace velmora::test
