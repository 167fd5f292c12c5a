// Bands of panels and the manager that shows one named group at a time.

#include "WidgetTestSupport.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkImage.h"
#include "shell/widgets/TLinkBand.h"
#include "shell/widgets/TLinkPanel.h"
#include "shell/widgets/TLinkPanelManager.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A side panel 200 px wide with named panels: "main" (titled, 6 actions, 140 px), "list"
// (titled, 5 actions, 120 px), "settings" (titled, 8 actions, 180 px), "form" (titled, 4
// actions, 100 px) and "counts" (information, 2 actions, 30 px).
class SidePanel : public ::testing::Test {
protected:
    // Builds five panels in one side widget and registers them under named groups with a
    // TLinkPanelManager, where some panels belong to more than one group. The tests then check
    // which panels ShowGroup makes visible and where it stacks them. Each group is a TLinkBand
    // that keeps its panels in the order they were added and stacks them top to bottom using its
    // spacing and margin. Visible() reports the outcome as name@top strings sorted by y, so the
    // tables compare both which panels show and their order. ShowGroup only knows names already
    // passed to AddToGroup.
    void SetUp() override
    {
        images.Add(testing::SolidIcon(Qt::red));
        side.resize(200, 700);
        QPalette pal = side.palette();
        // A distinct background colour lets a test check that panels take their owner's colour
        // when they join a band.
        pal.setColor(side.backgroundRole(), QColor(0x80, 0x90, 0xA0));
        side.setPalette(pal);
        Make("main", 6, false);
        Make("list", 5, false);
        Make("settings", 8, false);
        Make("form", 4, false);
        Make("counts", 2, true);
        // The manager is created after the panels. Although side is shown below, no panel is
        // visible until a group is shown, as the first test checks.
        manager = new TLinkPanelManager(&side);
        // main is in two groups, settings in three and form in two, so the step cases can show a
        // panel keeping or changing its place between groups.
        manager->AddToGroup("panMainMenu", panels["main"]);
        manager->AddToGroup("panProfileManager", panels["main"]);
        manager->AddToGroup("panProfileManager", panels["list"]);
        manager->AddToGroup("panProfileSet", panels["settings"]);
        manager->AddToGroup("panProFormStruct", panels["settings"]);
        manager->AddToGroup("panProFormStruct", panels["form"]);
        manager->AddToGroup("panCounts", panels["form"]);
        manager->AddToGroup("panCounts", panels["counts"]);
        manager->AddToGroup("panCounts", panels["settings"]);
        side.show();
    }

    // Information panels get no title row and 16 px rows. Each panel owns its actions, which are
    // captioned with the panel's name and an index.
    void Make(const std::string& name, int count, bool information)
    {
        auto* panel = new TLinkPanel(&side);
        panel->setObjectName(QString::fromStdString(name));
        panel->SetImages(&images);
        if (information) {
            panel->SetShowTitle(false);
            panel->SetTitleHeight(0);
            panel->SetInfoOnly(true);
            panel->SetRowSpacing(16);
        }
        QList<QAction*> actions;
        for (int i = 0; i < count; ++i)
            actions.append(new QAction(QStringLiteral("%1 %2").arg(QString::fromStdString(name)).arg(i), panel));
        panel->AddActions(actions);
        panels[name] = panel;
    }

    // The visible panels, top to bottom, as "name@top".
    [[nodiscard]] std::vector<std::string> Visible() const
    {
        // A multimap keyed by y keeps panels that share a top and sorts the rest from top to
        // bottom.
        std::multimap<int, std::string> byTop;
        for (const auto& [name, panel] : panels) {
            if (panel->isVisible())
                byTop.emplace(panel->y(), name + "@" + std::to_string(panel->y()));
        }
        std::vector<std::string> out;
        for (const auto& entry : byTop)
            out.push_back(entry.second);
        return out;
    }

    TImageList images;
    QWidget side;
    std::map<std::string, TLinkPanel*> panels;
    TLinkPanelManager* manager = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(SidePanel, NothingShowsBeforeTheFirstGroup)
{
    EXPECT_TRUE(Visible().empty());
    EXPECT_TRUE(manager->CurrentName().isEmpty());
    EXPECT_EQ(manager->CurrentBand(), nullptr);
}

TEST_F(SidePanel, AddingPlacesPanelsBelowEachOtherAtTheMargin)
{
    TLinkBand* band = manager->FindGroup("panProfileManager");
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->Count(), 2);
    EXPECT_EQ(band->Item(0), panels["main"]);
    EXPECT_EQ(band->Item(1), panels["list"]);
    // An index past the end yields nullptr rather than failing.
    EXPECT_EQ(band->Item(2), nullptr);
    EXPECT_EQ(band->Spacing(), 6);
    EXPECT_EQ(band->Margin(), 6);
    // list sits below main: margin 6 + main's 140 + spacing 6 = 152. NextTop adds list's 120 and
    // one more spacing, giving 278.
    EXPECT_EQ(panels["list"]->geometry(), QRect(6, 6 + 140 + 6, 188, 120));
    EXPECT_EQ(band->NextTop(), 6 + 140 + 6 + 120 + 6);
    EXPECT_EQ(panels["list"]->Color(), QColor(0x80, 0x90, 0xA0)) << "takes the owner's colour";
    EXPECT_TRUE(panels["list"]->Built());
    // 188 − 16 − 3 = 169 puts the title icon 3 px from the right. This only holds if the panel was
    // built at its band width of 200 − 2 × 6 = 188.
    EXPECT_EQ(panels["list"]->TitleImage()->x(), 188 - 16 - 3) << "built after taking its width";
}

// A sequence of ShowGroup calls, the group expected to be current afterwards, and the visible
// panels as name@top.
struct ShowCase {
    const char* name;
    std::vector<const char*> calls;
    const char* current;
    Names visible;
};

class ShowGroupSteps : public SidePanel, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowGroupSteps, ShowsOneGroupInItsOrder)
{
    const ShowCase& c = GetParam();
    for (const char* call : c.calls)
        manager->ShowGroup(QString::fromUtf8(call));
    EXPECT_EQ(manager->CurrentName(), QString::fromUtf8(c.current));
    EXPECT_EQ(Visible(), c.visible);
}

// Names match regardless of letter case, and an unknown name leaves the current group as it was.
// In shared_moves_to_new_place, panCounts stacks form (100 px) at 6, counts (30 px) at 6 + 100 + 6
// = 112 and settings at 112 + 30 + 6 = 148, moving settings from the 6 where panProfileSet had put
// it.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShowGroupSteps,
    ::testing::Values(
        ShowCase{"first", {"panMainMenu"}, "panMainMenu", {"main@6"}},
        ShowCase{"letter_case", {"PANPROFILEMANAGER"}, "panProfileManager", {"main@6", "list@152"}},
        ShowCase{"unknown_changes_nothing", {"panMainMenu", "panNowhere"}, "panMainMenu", {"main@6"}},
        ShowCase{"unknown_first", {"panNowhere"}, "", {}},
        ShowCase{"shared_kept_in_place", {"panMainMenu", "panProfileManager"}, "panProfileManager",
                 {"main@6", "list@152"}},
        ShowCase{"back_to_one", {"panProFormStruct", "panProfileSet"}, "panProfileSet", {"settings@6"}},
        ShowCase{"shared_moves_to_new_place", {"panProfileSet", "panCounts"}, "panCounts",
                 {"form@6", "counts@112", "settings@148"}},
        ShowCase{"shared_moves_back", {"panCounts", "panProFormStruct"}, "panProFormStruct",
                 {"settings@6", "form@192"}},
        ShowCase{"round_trip", {"panMainMenu", "panProfileSet", "panmainmenu"}, "panMainMenu", {"main@6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SidePanel, ShowingTheShownGroupAgainChangesNothing)
{
    manager->ShowGroup("panProfileManager");
    TLinkBand* band = manager->CurrentBand();
    // Moving list by hand exposes any re-layout. Showing the same group again, spelt in other
    // letters, must leave list at 400.
    panels["list"]->move(6, 400);
    manager->ShowGroup("panprofilemanager");
    EXPECT_EQ(manager->CurrentBand(), band);
    EXPECT_EQ(panels["list"]->y(), 400) << "not arranged again";
    band->SetShown(true);
    EXPECT_EQ(panels["list"]->y(), 400) << "already shown: nothing";
    // Arrange alone restacks the band, putting list back at 6 + 140 + 6 = 152.
    band->Arrange();
    EXPECT_EQ(panels["list"]->y(), 152);
}

TEST_F(SidePanel, FindGroupIgnoresLetterCase)
{
    EXPECT_EQ(manager->FindGroup("PANMAINMENU"), manager->FindGroup("panMainMenu"));
    EXPECT_NE(manager->FindGroup("panMainMenu"), nullptr);
    EXPECT_NE(manager->FindGroup("panMainMenu"), manager->FindGroup("panProfileManager"));
    // Only whole names match: the prefix panMain finds nothing, and neither does the empty name.
    EXPECT_EQ(manager->FindGroup("panMain"), nullptr);
    EXPECT_EQ(manager->FindGroup(""), nullptr);
}

TEST_F(SidePanel, NewBandsTakeTheManagersSpacingAndMargin)
{
    manager->SetBandSpacing(10);
    manager->SetBandMargin(3);
    manager->AddToGroup("panWide", panels["form"]);
    TLinkBand* band = manager->FindGroup("panWide");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Spacing(), 10);
    EXPECT_EQ(band->Margin(), 3);
    // form is laid out when it is added, using the new values: x is the margin 3, the width is 200
    // − 2 × 3 = 194, and the top is 10, the spacing rather than the margin.
    EXPECT_EQ(panels["form"]->geometry(), QRect(3, 10, 194, 100));
    EXPECT_EQ(manager->FindGroup("panMainMenu")->Spacing(), 6) << "existing bands keep theirs";
}

TEST_F(SidePanel, TabGoesFromOnePanelToTheNextInBandOrder)
{
    // The band's order runs against the order in which the panels were created.
    manager->AddToGroup("panReversed", panels["counts"]);
    manager->AddToGroup("panReversed", panels["list"]);
    manager->AddToGroup("panReversed", panels["main"]);
    // Focus can only be set once the window is active, and ShowGroup then shows the band in its
    // own order.
    QApplication::setActiveWindow(&side);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&side));
    manager->ShowGroup("panReversed");

    // counts has no title row and its first action is hidden, so its only tab stop is Link(0).
    // Next come list's title and every link, then main's title and first link.
    std::vector<QWidget*> expected{panels["counts"]->Link(0), panels["list"]->TitleLink()};
    for (int i = 0; i < panels["list"]->LinkCount(); ++i)
        expected.push_back(panels["list"]->Link(i));
    expected.push_back(panels["main"]->TitleLink());
    expected.push_back(panels["main"]->Link(0));

    expected.front()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&expected] { return expected.front()->hasFocus(); }));
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
    }
}

} // namespace
} // namespace velmora
