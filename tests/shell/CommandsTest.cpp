// The command list (enabled state, pictures of disabled links), the commands still to be built,
// the help and View commands, the user manual and the web site.
#include "ShellFixture.h"

#include "foundation/StoreFile.h"
#include "foundation/TextUtils.h"
#include "shell/core/WindowSizeRules.h"

#include <QFile>

namespace velmora::test {
namespace {

class CommandsTest : public ShellFixture {};

// The picture index a command starts with, and the index expected while it is disabled.
struct PictureCase {
    int start;
    int disabled;
};

class LinkPictureTest : public ::testing::TestWithParam<PictureCase> {};

// Disabling twice adds 500 only once, and enabling twice restores the start value. While the
// command is disabled, Run returns false and never calls the callback.
TEST_P(LinkPictureTest, DisableAddsFiveHundredOnceAndEnableTakesItAway)
{
    CommandRegistry registry;
    int runs = 0;
    registry.Add("actX", "X", GetParam().start, [&runs] { ++runs; });
    registry.DisableLinks({"actX"});
    registry.DisableLinks({"actX"});
    EXPECT_EQ(registry.Find("actX")->imageIndex, GetParam().disabled);
    EXPECT_FALSE(registry.Find("actX")->enabled);
    EXPECT_FALSE(registry.Run("actX"));
    EXPECT_EQ(runs, 0) << "a disabled command does nothing";

    registry.EnableLinks({"actX"});
    registry.EnableLinks({"actX"});
    EXPECT_EQ(registry.Find("actX")->imageIndex, GetParam().start);
    EXPECT_TRUE(registry.Run("actX"));
    EXPECT_EQ(runs, 1);
}

// For example, 7 becomes 507 and 188 becomes 688, while -1 stays -1 when disabled.
INSTANTIATE_TEST_SUITE_P(Pictures, LinkPictureTest,
                         ::testing::Values(PictureCase{7, 507}, PictureCase{0, 500}, PictureCase{188, 688},
                                           PictureCase{-1, -1}));

// Setting the same caption twice announces the change once. DisableLinks skips the unregistered
// name, so "actA" is announced twice in total. Running an unregistered name returns false.
TEST(CommandRegistryTest, ChangesAreAnnouncedByName)
{
    CommandRegistry registry;
    registry.Add("actA", "A", 1, {});
    QStringList changed;
    QObject::connect(&registry, &CommandRegistry::commandChanged, &registry,
                     [&changed](const QString& name) { changed.append(name); });
    registry.SetCaption("actA", "Total forms : 3");
    registry.SetCaption("actA", "Total forms : 3");
    registry.DisableLinks({"actA", "actUnknown"});
    EXPECT_EQ(changed, QStringList({"actA", "actA"}));
    EXPECT_EQ(registry.Find("actA")->caption, "Total forms : 3");
    EXPECT_FALSE(registry.Run("actUnknown"));
}

class NotYetTest : public CommandsTest, public ::testing::WithParamInterface<const char*> {};

// Without the part of the program that handles it, a command is there (menus and links can show
// it) but runs nothing: no message, no page.
TEST_P(NotYetTest, CommandOfALaterPartChangesNothing)
{
    // Unhandled gives back the name, so nothing handles this command. Run still returns true
    // because the command is registered and enabled, yet it shows no message or page and sets no
    // mode.
    EXPECT_EQ(Unhandled({QString::fromLatin1(GetParam())}), QStringList{QString::fromLatin1(GetParam())});
    ASSERT_TRUE(commands.Run(QString::fromLatin1(GetParam())));
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_FALSE(view.page.has_value());
    EXPECT_FALSE(shell.ActiveMode().has_value());
}

INSTANTIATE_TEST_SUITE_P(LaterParts, NotYetTest,
                         ::testing::Values("actMainWork01", "actMainWork04", "actProList_Add", "actProList_Delete",
                                           "actProList_Default", "actSubmMain02", "actSubmMain03", "actSubmList05",
                                           "actSubmRev02", "actDBmain02", "actDBmain08", "actDBEmail_Form",
                                           "actProfileSet02", "actProfileSet07", "actProFormStruct03",
                                           "actProReplySetMain04", "actProPOP3Set01", "actProSMTPSet03",
                                           "actSubmList_Select", "actDBselect02"));

// The counter commands are registered and run without error, but show no message.
TEST_F(CommandsTest, CountersRunNothing)
{
    for (const char* name : {"actRecordsTotal", "actRecordsCurrent", "actRepliesCurrent"})
        EXPECT_TRUE(commands.Run(QString::fromLatin1(name)));
    EXPECT_TRUE(messages.calls.isEmpty());
}

// A command name and the help topic it must open.
struct HelpCase {
    const char* action;
    const char* topic;
};

class HelpLinkTest : public CommandsTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpLinkTest, HelpLinkOpensItsTopic)
{
    ASSERT_TRUE(commands.Run(QString::fromLatin1(GetParam().action)));
    EXPECT_EQ(help.topics, QStringList{QString::fromLatin1(GetParam().topic)});
    EXPECT_TRUE(messages.calls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Topics, HelpLinkTest,
    ::testing::Values(HelpCase{"actMainAbout01", "IDH_ContentList"}, HelpCase{"actMainWork03", "IDH_ModesOfOperation"},
                      HelpCase{"actProfileSet_Help", "IDH_ProfileSetupModesOfOperation"},
                      HelpCase{"actProFormStruct_Help", "IDH_ProfileSetupWebFormStructure"},
                      HelpCase{"actProReplySetMain_Help", "IDH_ProfileSetupTemplatesForReplyPreparation"},
                      HelpCase{"actProPOP3Set_Help", "IDH_ProfileSetupEditPOP3List"},
                      HelpCase{"actProSMTPSet_Help", "IDH_ProfileSetupEditSMTPList"},
                      HelpCase{"actSubmMain_Help", "IDH_ProfileOperatorModeDescription"},
                      HelpCase{"actDBmain_Help", "IDH_DatabaseMode"}));

// label names the generated test, item indexes ViewSizeItems, and expected is the window's x, y,
// width and height.
struct ViewSizeCase {
    const char* label;
    int item;
    QSize screen;
    QRect expected;
};

class ViewSizeTest : public CommandsTest, public ::testing::WithParamInterface<ViewSizeCase> {};

TEST_P(ViewSizeTest, ItemSizesAndCentresTheWindow)
{
    const ViewSizeCase& c = GetParam();
    view.screen = c.screen;
    // Applies the menu item directly to the shell, without running a command.
    shell.ApplyViewSize(WindowSizeRules::ViewSizeItems().at(c.item));
    EXPECT_EQ(view.geometry, c.expected);
}

// The cases trace one rule. If the item's nominal width fits the screen, the window takes a fixed
// size for that item. If it is wider than the screen, the window becomes the screen minus 20 each
// way. In either case the window is never smaller than 600 x 465, and it is centred with
// truncation. For example, 1600 on 1280 x 1024 gives 1260 x 1004 at (10, 10). The 800 item on 610
// x 400 would be 590 x 380, so it is held at 600 x 465 at (5, -32). The height is not clamped, so
// 1140 on a 1080 screen gives y = -30.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewSizeTest,
    ::testing::Values(ViewSizeCase{"w640_held_to_minimum", 0, {1920, 1080}, {660, 307, 600, 465}},
                      ViewSizeCase{"w800", 1, {1920, 1080}, {585, 260, 750, 560}},
                      ViewSizeCase{"w1024", 2, {1920, 1080}, {470, 190, 980, 700}},
                      ViewSizeCase{"w1280", 3, {1920, 1080}, {350, 50, 1220, 980}},
                      ViewSizeCase{"w1600_taller_than_screen", 4, {1920, 1080}, {190, -30, 1540, 1140}},
                      ViewSizeCase{"w1600_on_narrower_screen", 4, {1280, 1024}, {10, 10, 1260, 1004}},
                      ViewSizeCase{"w1024_on_800_screen", 2, {800, 600}, {10, 10, 780, 580}},
                      ViewSizeCase{"narrow_screen_held_to_minimum", 1, {610, 400}, {5, -32, 600, 465}},
                      ViewSizeCase{"exactly_nominal_width", 1, {800, 600}, {25, 20, 750, 560}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WindowSizeRulesTest, MenuItemsInOrder)
{
    QStringList captions;
    for (const ViewSizeItem& item : WindowSizeRules::ViewSizeItems())
        captions.append(item.caption);
    // The caption order matches the item indices used in the size cases above.
    EXPECT_EQ(captions, QStringList({"640 x 480", "800 x 600", "1024 x 768", "1280 x 1024", "1600 x 1200"}));
}

TEST_F(CommandsTest, MenuPanelShowAndHide)
{
    // Hiding twice leaves the view's last state as hidden.
    shell.ShowMenuPanel(false);
    shell.ShowMenuPanel(false);
    EXPECT_EQ(view.panelShown, false);
    shell.ShowMenuPanel(true);
    EXPECT_EQ(view.panelShown, true);
}

TEST_F(CommandsTest, MissingUserManualIsReported)
{
    // With the manual file removed, the shell shows a mistake message and opens no document.
    QFile::remove(ProgramFilePath(StoreFileName::UserManual));
    shell.ShowUserManual();
    EXPECT_TRUE(desktop.documents.isEmpty());
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, "mistake");
    EXPECT_EQ(messages.calls[0].caption, "OPERATION RESTRICTED");
    EXPECT_EQ(messages.calls[0].text, "User Manual has not been found. Please download it from our website and "
                                      "install on your computer.");
}

TEST_F(CommandsTest, PresentUserManualIsOpened)
{
    // The manual is looked for as usermanual.htm in the program folder and is handed to the
    // desktop double by path.
    const QString path = JoinPath(ProgramFolder(), "usermanual.htm");
    ASSERT_TRUE(WriteWholeFile(path, "<html><body>Manual</body></html>"));
    shell.ShowUserManual();
    EXPECT_EQ(desktop.documents, QStringList{path});
    EXPECT_TRUE(messages.calls.isEmpty());
}

// Without a program that opens them, the manual and the web page are not dropped in silence.
TEST_F(CommandsTest, WhatTheDesktopCannotOpenIsReported)
{
    const QString path = JoinPath(ProgramFolder(), "usermanual.htm");
    ASSERT_TRUE(WriteWholeFile(path, "<html><body>Manual</body></html>"));
    // Makes the desktop double report failure. Each call then shows a mistake message naming what
    // could not be opened: the manual path, or the default web site.
    desktop.opens = false;
    shell.ShowUserManual();
    shell.OpenWebSite();
    ASSERT_EQ(messages.calls.size(), 2);
    for (const auto& call : messages.calls) {
        EXPECT_EQ(call.kind, "mistake");
        EXPECT_EQ(call.caption, "OPERATION RESTRICTED");
    }
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("The user manual (%1) could not be opened: no web browser or other "
                                                     "program that shows it was found on this computer.")
                                          .arg(path));
    EXPECT_EQ(messages.calls[1].text, QStringLiteral("The web page %1 could not be opened: no web browser was found on "
                                                     "this computer.")
                                          .arg(QString::fromLatin1(ShellController::DefaultWebSite)));
}

struct WebSiteCase {
    const char* label;
    // Each case pairs an address stored under WebSiteUrl with the address that must be opened.
    const char* stored; // nullptr: no line
    const char* opened;
};

class WebSiteTest : public CommandsTest, public ::testing::WithParamInterface<WebSiteCase> {};

// The stored address is opened only if it is http or https with a host. A file address, a plain
// program path, an https address with no host, or no stored setting all open DefaultWebSite
// instead.
TEST_P(WebSiteTest, OpensTheStoredWebAddressOrTheDefault)
{
    if (GetParam().stored)
        state.AppSettings.SetValue("WebSiteUrl", QString::fromUtf8(GetParam().stored));
    shell.OpenWebSite();
    EXPECT_EQ(desktop.addresses, QList<QUrl>{QUrl(QString::fromUtf8(GetParam().opened))});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebSiteTest,
    ::testing::Values(WebSiteCase{"none", nullptr, ShellController::DefaultWebSite},
                      WebSiteCase{"https", "https://forms.example.net/velmora", "https://forms.example.net/velmora"},
                      WebSiteCase{"http", "http://example.com/", "http://example.com/"},
                      WebSiteCase{"local_file", "file:///etc/passwd", ShellController::DefaultWebSite},
                      WebSiteCase{"program", "/usr/bin/xterm", ShellController::DefaultWebSite},
                      WebSiteCase{"no_host", "https://", ShellController::DefaultWebSite}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
