// Every mode of the main window: what entering it does to page, title, link group, control bar,
// CurrentMode and the visible mode menu, and the profile list manager's rules.
#include "ShellFixture.h"

#include "shell/core/CommandCatalog.h"

#include <functional>

namespace velmora::test {
namespace {

// Written into CurrentMode before each case runs. A row whose expected currentMode is this marker
// checks that entering the mode leaves CurrentMode untouched.
const QString Before = QStringLiteral("mode-before");

// One table row holds the way into a mode and the shell state expected afterwards. The optional
// expectations are compared with RecordingView's optionals, which stay empty until their view
// method is called. So nullopt expects that method never to have been called during the test.
struct ModeCase {
    const char* label;
    // Takes both the shell and the registry, so a row can either call a ShellController method
    // directly or run a named command.
    std::function<void(ShellController&, CommandRegistry&)> enter;
    int page;
    QString title;
    std::optional<QString> group;   // nullopt: left as it was
    bool controlBar;
    QString currentMode;            // Before: left as it was
    std::optional<TopMenu> topMenu; // nullopt: left as it was
};

// Wraps a command name as an entry step. A failed ASSERT_TRUE only returns from this lambda, so
// the checks after the entry step still run and report too. The captured pointer must outlive the
// lambda; the table passes string literals.
std::function<void(ShellController&, CommandRegistry&)> RunCommand(const char* name)
{
    return [name](ShellController&, CommandRegistry& commands) { ASSERT_TRUE(commands.Run(QString::fromLatin1(name))); };
}

// Adapts a no-argument ShellController member function to the entry-step signature and ignores the
// registry.
std::function<void(ShellController&, CommandRegistry&)> Call(void (ShellController::*method)())
{
    return [method](ShellController& shell, CommandRegistry&) { (shell.*method)(); };
}

// Built once, on first use, as a function-local static. Columns follow ModeCase. For example,
// "database" expects page 9, title "DATABASE MANAGEMENT", group "panDatabase", control bar hidden,
// CurrentMode "db-main" and menu ProfileDatabase. The three "start_by_" rows reach the same page 0
// through three different commands.
const QList<ModeCase>& Cases()
{
    using S = ShellController;
    static const QList<ModeCase> cases{
        {"start_by_profile_list", RunCommand("actProList_Help"), 0, "PROFILE LISTING", "panMainMenu", false, Before, TopMenu::Control},
        {"start_by_operator", RunCommand("actSubmMain01"), 0, "PROFILE LISTING", "panMainMenu", false, Before, TopMenu::Control},
        {"start_by_database", RunCommand("actDBmain01"), 0, "PROFILE LISTING", "panMainMenu", false, Before, TopMenu::Control},
        {"profile_list_manager", RunCommand("actMainWork02"), 0, "PROFILE LISTING", "panProfileManager", false, Before,
         TopMenu::ProfileListManager},
        {"general_settings_add", [](S& s, CommandRegistry&) { s.EnterGeneralSettings(GeneralSettingsEntry::AddProfile); },
         1, "GENERAL SETTINGS", "panProfileSet", true, "profile-addnew", TopMenu::ProfileSettings},
        {"general_settings_edit", [](S& s, CommandRegistry&) { s.EnterGeneralSettings(GeneralSettingsEntry::EditProfile); },
         1, "GENERAL SETTINGS", "panProfileSet", true, "profile-edit", TopMenu::ProfileSettings},
        {"general_settings_again",
         [](S& s, CommandRegistry&) { s.EnterGeneralSettings(GeneralSettingsEntry::FromProfileSettings); }, 1,
         "GENERAL SETTINGS", "panProfileSet", true, Before, std::nullopt},
        {"web_form_structure", Call(&S::EnterWebFormStructure), 2, "WEB FORM STRUCTURE", "panProFormStruct", true, Before,
         std::nullopt},
        {"reply_templates", Call(&S::EnterReplyTemplates), 3, "TEMPLATE LIST", "panReplySetMain", true, Before, std::nullopt},
        {"incoming", Call(&S::EnterIncomingSettings), 4, "INCOMING SETTINGS", "panProPOP3set", true, Before, std::nullopt},
        {"outgoing", Call(&S::EnterOutgoingSettings), 5, "OUTGOING SETTINGS", "panProSMTPset", true, Before, std::nullopt},
        {"web_form_preview", Call(&S::EnterWebFormPreview), 6, "WEB FORM CREATION", std::nullopt, true, Before, std::nullopt},
        {"operator_list_by_profile_operator", [](S& s, CommandRegistry&) { s.EnterOperatorList(true); }, 7,
         "ORDER FORM : List of submissions", "panSubmMode", false, "subm-list", TopMenu::ProfileOperator},
        {"operator_list_again", [](S& s, CommandRegistry&) { s.EnterOperatorList(false); }, 7,
         "ORDER FORM : List of submissions", "panSubmMode", false, "subm-list", std::nullopt},
        {"operator_form", [](S& s, CommandRegistry&) { s.EnterOperatorForm(3); }, 8, "CURRENT FORM : #3", std::nullopt,
         false, "subm-current_form", std::nullopt},
        {"database", Call(&S::EnterDatabase), 9, "DATABASE MANAGEMENT", "panDatabase", false, "db-main",
         TopMenu::ProfileDatabase},
    };
    return cases;
}

// Each row of Cases() becomes its own test with a fresh fixture, so the view's optionals start
// empty for every row.
class ModesTest : public ShellFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModesTest, EnteringTheModeSetsUpTheShell)
{
    const ModeCase& c = GetParam();
    // Reset so that rows expecting Before can tell "left as it was" from "set to something".
    state.CurrentMode = Before;
    // The operator list title is built from this name in upper case: "Order form" becomes "ORDER
    // FORM : List of submissions".
    state.CurrentProfile.Name = QStringLiteral("Order form");
    view.controlBar = !c.controlBar; // so "hidden" and "shown" are both seen to be set

    c.enter(shell, commands);

    EXPECT_EQ(view.page, c.page);
    EXPECT_EQ(view.title, c.title);
    // Compares optional to optional: an expected group of nullopt passes only if ShowLinkGroup was
    // never called.
    EXPECT_EQ(view.group, c.group);
    EXPECT_EQ(view.controlBar, c.controlBar);
    EXPECT_EQ(state.CurrentMode, c.currentMode);
    EXPECT_EQ(view.topMenu, c.topMenu);
    // Any recorded message box call means entering the mode asked the user something.
    EXPECT_TRUE(messages.calls.isEmpty()) << "entering a mode asks nothing";
}

// The label becomes the test name, so labels must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryMode, ModesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

class ProfileManagerTest : public ShellFixture {};

TEST_F(ProfileManagerTest, ManagerDisablesTheMainLinksAndTheStartPageBringsThemBack)
{
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork02")));
    // Each main link must be both disabled and shown with a picture index at or above
    // DisabledPictureOffset, the range these tests treat as disabled pictures.
    for (const QString& name : CommandCatalog::MainLinks()) {
        EXPECT_FALSE(commands.Find(name)->enabled) << name.toStdString();
        EXPECT_GE(commands.Find(name)->imageIndex, CommandRegistry::DisabledPictureOffset) << name.toStdString();
    }
    EXPECT_EQ(view.managing, true);

    // "Quit program" cannot be reached: the disabled command asks nothing and closes nothing.
    EXPECT_FALSE(commands.Run(QStringLiteral("actMainExit")));
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_EQ(view.closeCount, 0);

    // The start page must undo both the disabling and the picture shift.
    ASSERT_TRUE(commands.Run(QStringLiteral("actProList_Help")));
    for (const QString& name : CommandCatalog::MainLinks()) {
        EXPECT_TRUE(commands.Find(name)->enabled) << name.toStdString();
        EXPECT_LT(commands.Find(name)->imageIndex, CommandRegistry::DisabledPictureOffset) << name.toStdString();
    }
    EXPECT_EQ(view.managing, false);
}

TEST_F(ProfileManagerTest, AddOrEditFromTheManagerEnablesTheMainLinksAgain)
{
    // Each pass re-enters the manager first, so both entries start from disabled links.
    for (auto entry : {GeneralSettingsEntry::AddProfile, GeneralSettingsEntry::EditProfile}) {
        ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork02")));
        shell.EnterGeneralSettings(entry);
        // actMainExit serves here as the sample main link.
        EXPECT_TRUE(commands.Find(QStringLiteral("actMainExit"))->enabled);
        EXPECT_EQ(view.managing, false);
    }
}

TEST_F(ProfileManagerTest, StartPageAndManagerListTheProfilesInOrder)
{
    state.ProfileList = {ProfileLine("a1", "First"), ProfileLine("b2", "Second")};
    for (const char* command : {"actProList_Help", "actMainWork02"}) {
        // Cleared before each command so the check sees that command's own ShowProfileList call,
        // not the previous one.
        view.shownProfiles.reset();
        ASSERT_TRUE(commands.Run(QString::fromLatin1(command)));
        ASSERT_TRUE(view.shownProfiles.has_value()) << command;
        // Order matters: index 0 must be "First" and index 1 must carry id "b2", matching
        // state.ProfileList.
        ASSERT_EQ(view.shownProfiles->size(), 2);
        EXPECT_EQ(view.shownProfiles->at(0).Name, "First");
        EXPECT_EQ(view.shownProfiles->at(1).Id, "b2");
    }
}

TEST_F(ProfileManagerTest, FormStructureKeepsProfileSettingsGroupAndGeneralSettingsReturnsToIt)
{
    shell.EnterGeneralSettings(GeneralSettingsEntry::EditProfile);
    // Entering the form structure from profile settings switches the link group to
    // panProFormStruct.
    shell.EnterWebFormStructure();
    EXPECT_EQ(view.group, "panProFormStruct");
    shell.EnterGeneralSettings(GeneralSettingsEntry::FromProfileSettings);
    EXPECT_EQ(view.group, "panProfileSet");
    // FromProfileSettings leaves CurrentMode as the earlier EditProfile set it.
    EXPECT_EQ(state.CurrentMode, "profile-edit");
}

} // namespace
} // namespace velmora::test
