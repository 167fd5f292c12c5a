// Link panel geometry, painting and the pictures of disabled commands.

#include "WidgetTestSupport.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkImage.h"
#include "shell/widgets/TLinkPanel.h"

#include <QAction>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velmora {
namespace {

using testing::CountPixels;
using testing::Grab;
using testing::SolidIcon;

// Builds link panels and single link icons from actions that point at a one-icon image list. The
// tests check panel heights, where each icon and link is placed, how the panel paints its title
// and link area, and what an icon draws for enabled, disabled and unindexed commands. PanelBench
// owns the image list, an owner widget and the actions; Add hands the actions to the panel, and
// Build or the first show creates the link children. The first action always feeds the title, so a
// panel of n actions has n − 1 link rows whether or not its title row is shown.
const QColor kRed(0xFF, 0x00, 0x00);

// An owner window with an image list of one red icon and a panel of `count` actions.
struct PanelBench {
    // The panel is resized to width 188 at its current height so that layout is measured against a
    // fixed width. Each action carries image index 0.
    explicit PanelBench(int count)
    {
        images.Add(SolidIcon(kRed));
        owner.resize(200, 400);
        for (int i = 0; i < count; ++i) {
            auto* action = new QAction(QStringLiteral("Command %1").arg(i), &owner);
            action->setObjectName(QStringLiteral("act%1").arg(i));
            TImageList::SetActionImageIndex(action, 0);
            actions.push_back(action);
        }
        panel = new TLinkPanel(&owner);
        panel->SetImages(&images);
        panel->resize(188, panel->height());
    }
    // The vector is copied into a QList unchanged, so a nullptr entry reaches the panel as is,
    // which AMissingActionLeavesAnEmptyRow relies on.
    void Add() { panel->AddActions(QList<QAction*>(actions.begin(), actions.end())); }

    // Declared before owner so that it outlives the panel that was given its address.
    TImageList images;
    QWidget owner;
    std::vector<QAction*> actions;
    TLinkPanel* panel = nullptr;
};

enum class Options { TitleRow, NoTitleRow, Information };

// height is the whole panel's height. firstIconTop and iconLeft place the first row's icon, and
// each later row steps down by RowSpacing().
struct GeometryCase {
    const char* name;
    Options options;
    int actions;
    int height;
    int firstIconTop;
    int iconLeft;
};

class PanelGeometry : public ::testing::TestWithParam<GeometryCase> {};

// TitleRow keeps the defaults. The other options hide the title and set its height to 0, and
// Information adds the information-only look, 16 px rows and a 2 px icon indent.
void Configure(TLinkPanel* panel, Options options)
{
    if (options == Options::TitleRow)
        return;
    panel->SetShowTitle(false);
    panel->SetTitleHeight(0);
    if (options == Options::Information) {
        panel->SetInfoOnly(true);
        panel->SetRowSpacing(16);
        panel->SetIconIndent(2);
    }
}

TEST_P(PanelGeometry, HeightAndLinkPositions)
{
    const GeometryCase& c = GetParam();
    PanelBench bench(c.actions);
    Configure(bench.panel, c.options);
    bench.Add();
    // The height is already final after AddActions, before Build creates the children.
    EXPECT_EQ(bench.panel->height(), c.height) << "before the children are built";
    bench.panel->Build();
    EXPECT_EQ(bench.panel->height(), c.height);

    const int rowSpacing = bench.panel->RowSpacing();
    // Links are as tall as a line of the font, so the expected link top is computed rather than
    // fixed: centred on the 16 px icon, plus 1. With a 14 px font the first titled row's link sits
    // at (16 − 14) / 2 + 32 + 1 = 34.
    const int linkHeight = QFontMetrics(bench.panel->font()).height();
    ASSERT_EQ(bench.panel->LinkCount(), c.actions - 1);
    for (int i = 0; i < bench.panel->LinkCount(); ++i) {
        const TLinkImage* icon = bench.panel->LinkImage(i);
        const TLink* link = bench.panel->Link(i);
        EXPECT_EQ(icon->geometry(), QRect(c.iconLeft, c.firstIconTop + i * rowSpacing, 16, 16)) << i;
        // Links start 6 px to the right of their icon, for example 4 + 16 + 6 = 26 in titled
        // panels.
        EXPECT_EQ(link->x(), c.iconLeft + 16 + 6) << i;
        EXPECT_EQ(link->y(), (16 - linkHeight) / 2 + icon->y() + 1) << i;
        EXPECT_EQ(link->height(), linkHeight) << i;
        EXPECT_EQ(link->Text(), QStringLiteral("Command %1").arg(i + 1));
        EXPECT_EQ(link->LinkAction(), bench.actions[i + 1]);
    }
    const bool titled = c.options == Options::TitleRow;
    ASSERT_EQ(bench.panel->TitleLink() != nullptr, titled);
    if (titled) {
        EXPECT_EQ(bench.panel->TitleLink()->Text(), "Command 0");
        EXPECT_EQ(bench.panel->TitleLink()->x(), 12);
        EXPECT_TRUE(bench.panel->TitleLink()->font().bold());
        // Right margin of the title icon equals its top margin: (22 - 16) / 2 = 3.
        EXPECT_EQ(bench.panel->TitleImage()->geometry(), QRect(188 - 16 - 3, 3, 16, 16));
    }
}

// The heights in the table agree with title height + actions × row spacing − 2. That gives 22 + 6
// × 20 − 2 = 140 for titled_six, 10 × 20 − 2 = 198 untitled and 4 × 16 − 2 = 62 for
// information_four. title_only has a title and no link rows.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelGeometry,
    ::testing::Values(GeometryCase{"titled_six", Options::TitleRow, 6, 140, 32, 4},
                      GeometryCase{"titled_four", Options::TitleRow, 4, 100, 32, 4},
                      GeometryCase{"untitled_ten", Options::NoTitleRow, 10, 198, 10, 4},
                      GeometryCase{"information_four", Options::Information, 4, 62, 8, 2},
                      GeometryCase{"information_two", Options::Information, 2, 30, 8, 2},
                      GeometryCase{"title_only", Options::TitleRow, 1, 40, 32, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkPanel, ActionsAddedAfterBuildingAreNotShown)
{
    PanelBench bench(3);
    bench.Add();
    bench.panel->Build();
    auto* late = new QAction("Late", &bench.owner);
    // The late action is recorded, as Actions() shows, but the second Build creates no new link,
    // so only the two rows built earlier remain.
    bench.panel->AddActions({late});
    bench.panel->Build();
    EXPECT_EQ(bench.panel->LinkCount(), 2);
    EXPECT_EQ(bench.panel->Actions().size(), 4);
}

TEST(LinkPanel, AMissingActionLeavesAnEmptyRow)
{
    PanelBench bench(3);
    // Replacing actions[1] with nullptr before Add leaves the first link row without an action.
    bench.actions[1] = nullptr;
    bench.Add();
    bench.panel->Build();
    ASSERT_EQ(bench.panel->LinkCount(), 2);
    EXPECT_TRUE(bench.panel->Link(0)->Text().isEmpty());
    // Click returns false for the empty row, and its icon draws no picture.
    EXPECT_FALSE(bench.panel->Link(0)->Click());
    EXPECT_FALSE(bench.panel->LinkImage(0)->DrawsPicture());
    EXPECT_EQ(bench.panel->Link(1)->Text(), "Command 2");
    // The empty row still takes up its height: 22 + 3 × 20 − 2 = 80, the same as with three real
    // actions.
    EXPECT_EQ(bench.panel->height(), 22 + 3 * 20 - 2);
}

TEST(LinkPanel, BuildsItselfWhenFirstShown)
{
    PanelBench bench(3);
    bench.Add();
    EXPECT_FALSE(bench.panel->Built());
    // Showing the owner builds the panel without an explicit Build.
    bench.owner.show();
    EXPECT_TRUE(bench.panel->Built());
    EXPECT_EQ(bench.panel->LinkCount(), 2);
}

TEST(LinkPanel, PaintsRoundedTitleAboveSquareLinkArea)
{
    PanelBench bench(6);
    bench.Add();
    bench.panel->Build();
    const QImage image = Grab(bench.panel);
    const int w = image.width();
    const int h = image.height();
    // Sample points: y 11 is the middle of the title row and h − 5 is inside the link area. The
    // top corners show the panel colour because the title's corners are rounded; the bottom-left
    // pixel is border colour because the lower corners are square; y 22 is the outline under the
    // title.
    EXPECT_EQ(image.pixelColor(w / 2, 11), bench.panel->TitleColor()) << "title row";
    EXPECT_EQ(image.pixelColor(w / 2, h - 5), bench.panel->LinkAreaColor()) << "link area";
    EXPECT_EQ(image.pixelColor(0, 0), bench.panel->Color()) << "rounded top-left corner";
    EXPECT_EQ(image.pixelColor(w - 1, 0), bench.panel->Color()) << "rounded top-right corner";
    EXPECT_EQ(image.pixelColor(0, h - 1), bench.panel->BorderColor()) << "square lower corner";
    EXPECT_EQ(image.pixelColor(w / 2, 22), bench.panel->BorderColor()) << "outline below the title";
}

// The image index of an action against what its icon shows.
struct PictureCase {
    const char* name;
    int imageIndex;
    bool actionEnabled;
    bool clickable;
    int redPixels; // -1: some greyed pixels instead
};

class LinkPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LinkPicture, DrawsEnabledGreyedOrNothing)
{
    const PictureCase& c = GetParam();
    TImageList images;
    images.Add(SolidIcon(kRed));
    QWidget owner;
    QAction action("Receive submissions", &owner);
    TImageList::SetActionImageIndex(&action, c.imageIndex);
    action.setEnabled(c.actionEnabled);
    auto* icon = new TLinkImage(&owner);
    icon->SetImages(&images);
    // A white background makes a blank icon exactly 256 white pixels (16 × 16), so anything drawn
    // lowers that count.
    icon->SetColor(Qt::white);
    icon->SetClickable(c.clickable);
    icon->SetLinkAction(&action);

    const QImage image = Grab(icon);
    ASSERT_EQ(image.size(), QSize(16, 16));
    if (c.redPixels >= 0) {
        EXPECT_EQ(CountPixels(image, kRed), c.redPixels);
    } else {
        EXPECT_EQ(CountPixels(image, kRed), 0);
        EXPECT_LT(CountPixels(image, Qt::white), 256) << "a greyed picture is still drawn";
    }
    if (c.redPixels == 0) {
        EXPECT_EQ(CountPixels(image, Qt::white), 256) << "nothing is drawn";
    }
}

// A disabled action at index 500 draws nothing, as does index −1. A non-clickable icon keeps the
// full red picture even when its action is disabled.
INSTANTIATE_TEST_SUITE_P(
    Pictures, LinkPicture,
    ::testing::Values(PictureCase{"enabled", 0, true, true, 256},
                      PictureCase{"disabled_greyed", 0, false, true, -1},
                      PictureCase{"disabled_index_plus_500", 500, false, true, 0},
                      PictureCase{"no_index", -1, true, true, 0},
                      PictureCase{"information_disabled_stays_enabled", 0, false, false, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkPanel, DisablingACommandBlanksItsIconAndGreysItsLink)
{
    PanelBench bench(3);
    bench.Add();
    bench.panel->Build();
    QAction* action = bench.actions[1];
    TLink* link = bench.panel->Link(0);
    TLinkImage* icon = bench.panel->LinkImage(0);
    EXPECT_GT(CountPixels(Grab(link), bench.panel->LinkColor()), 0);
    EXPECT_GT(CountPixels(Grab(icon), kRed), 0);

    // The main window disables a command by disabling it and moving its index past the list.
    action->setEnabled(false);
    TImageList::SetActionImageIndex(action, 500);
    // The link follows the action's enabled state without a rebuild.
    EXPECT_FALSE(link->isEnabled());
    EXPECT_FALSE(icon->DrawsPicture());
    EXPECT_EQ(CountPixels(Grab(icon), kRed), 0);
    EXPECT_EQ(CountPixels(Grab(link), bench.panel->LinkColor()), 0) << "the text is greyed";

    // Restoring both values brings back the red icon and the link colour.
    action->setEnabled(true);
    TImageList::SetActionImageIndex(action, 0);
    EXPECT_TRUE(link->isEnabled());
    EXPECT_GT(CountPixels(Grab(icon), kRed), 0);
    EXPECT_GT(CountPixels(Grab(link), bench.panel->LinkColor()), 0);
}

TEST(LinkPanel, InformationPanelKeepsItsPlainLook)
{
    PanelBench bench(3);
    Configure(bench.panel, Options::Information);
    bench.Add();
    bench.panel->Build();
    TLink* link = bench.panel->Link(0);
    // Information links use the owner palette's WindowText colour for both resting and hot text,
    // so hovering changes nothing.
    const QColor fontColor = bench.owner.palette().color(QPalette::WindowText);
    EXPECT_EQ(link->TextColor(), fontColor);
    EXPECT_EQ(link->HotColor(), fontColor);
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(bench.panel->LinkImage(0)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(bench.panel->LinkImage(0)->Clickable());
    EXPECT_TRUE(link->KeepEnabled());

    bench.actions[1]->setEnabled(false);
    EXPECT_TRUE(link->isEnabled()) << "information links ignore the enabled state";
}

} // namespace
} // namespace velmora
