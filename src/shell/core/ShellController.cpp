/*
 * Drives the main window's modes and its shell-level commands. At construction it adds every
 * catalog command with an empty handler, then binds its own mode, list, exit and help handlers by
 * name. Each Enter method looks up its ModeTable row, and Apply pushes that row to the view and
 * the shared state. The desktop, help viewer, message box and view are reached only through the
 * Ports, so none of this touches widgets directly. Exit saves through StartupController, and
 * closing from the window manager consults MailRunState.
 */
#include "shell/core/ShellController.h"

#include "shell/core/CommandCatalog.h"
#include "shell/core/CommandRegistry.h"
#include "mail/transport/MailRunState.h"
#include "shell/core/DesktopPort.h"
#include "shell/help/HelpViewerPort.h"
#include "foundation/MessageBoxPort.h"
#include "shell/core/ModeTable.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellState.h"
#include "shell/core/ShellView.h"
#include "shell/core/StartupController.h"
#include "foundation/TextUtils.h"
#include "shell/core/WindowSizeRules.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

ShellController::ShellController(ShellState& state, CommandRegistry& commands, StartupController& startup,
                                 Ports ports)
    : state_(state), commands_(commands), startup_(startup), ports_(ports)
{
    // Registration happens here, so every catalog name exists in the registry as soon as the
    // controller does.
    RegisterCommands();
}

void ShellController::RegisterCommands()
{
    // Each part of the program gives its commands their handlers when it is put into the window.
    for (const CatalogEntry& entry : CommandCatalog::Entries())
        commands_.Add(entry.name, entry.caption, entry.imageIndex, {});
    // Binding follows the loop so that every name it sets has already been added.
    BindShellHandlers();
    BindHelpHandlers();
}

void ShellController::Bind(const QString& name, void (ShellController::*method)())
{
    // The handler keeps a raw this, so it must not run after this controller is destroyed.
    commands_.SetHandler(name, [this, method] { (this->*method)(); });
}

void ShellController::BindShellHandlers()
{
    Bind(QStringLiteral("actMainWork02"), &ShellController::EnterProfileListManager);
    // Three different commands all lead back to the start page.
    Bind(QStringLiteral("actProList_Help"), &ShellController::EnterStartPage);
    Bind(QStringLiteral("actSubmMain01"), &ShellController::EnterStartPage);
    Bind(QStringLiteral("actDBmain01"), &ShellController::EnterStartPage);
    // The Enter methods refresh the list by running this command by name, so rebinding it changes
    // what they do.
    Bind(QStringLiteral("actProList_lvList"), &ShellController::RefillProfileList);
    Bind(QStringLiteral("actMainExit"), &ShellController::ExitProgram);
}

void ShellController::BindHelpHandlers()
{
    // Maps each help command to the help topic it opens.
    const QList<std::pair<const char*, const char*>> topics{
        {"actMainAbout01", "IDH_ContentList"},
        {"actMainWork03", "IDH_ModesOfOperation"},
        {"actProfileSet_Help", "IDH_ProfileSetupModesOfOperation"},
        {"actProFormStruct_Help", "IDH_ProfileSetupWebFormStructure"},
        {"actProReplySetMain_Help", "IDH_ProfileSetupTemplatesForReplyPreparation"},
        {"actProPOP3Set_Help", "IDH_ProfileSetupEditPOP3List"},
        {"actProSMTPSet_Help", "IDH_ProfileSetupEditSMTPList"},
        {"actSubmMain_Help", "IDH_ProfileOperatorModeDescription"},
        {"actDBmain_Help", "IDH_DatabaseMode"},
    };
    for (const auto& [action, topic] : topics) {
        // Converted before the lambda, so each handler keeps its own copy of its topic name.
        const QString name = QString::fromLatin1(topic);
        commands_.SetHandler(QString::fromLatin1(action), [this, name] { OpenHelpTopic(name); });
    }
}

// Every row sets the page, the title and the control bar, while link group, CurrentMode and menu
// change only when the row has a value. The title is passed in separately because the operator
// rows have an empty fixed title.
void ShellController::Apply(const ModeSpec& spec, const QString& title)
{
    ports_.view.ShowPage(spec.page);
    ports_.view.SetModeTitle(title);
    if (spec.linkGroup)
        ports_.view.ShowLinkGroup(*spec.linkGroup);
    ports_.view.SetControlBarVisible(spec.controlBar);
    if (spec.currentMode)
        state_.CurrentMode = *spec.currentMode;
    if (spec.topMenu)
        ports_.view.ShowTopMenu(*spec.topMenu);
    // Recorded last, so ActiveMode reports this mode even when some optional settings were
    // skipped.
    activeMode_ = spec.mode;
}

void ShellController::SetMainLinksForManager(bool managing)
{
    // While the profile list manager is open, the main links are disabled; every other mode
    // entered here turns them back on.
    if (managing)
        commands_.DisableLinks(CommandCatalog::MainLinks());
    else
        commands_.EnableLinks(CommandCatalog::MainLinks());
    ports_.view.SetProfileMenuManaging(managing);
}

void ShellController::EnterStartPage()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::StartPage);
    Apply(spec, spec.title);
    SetMainLinksForManager(false);
    commands_.Run(QStringLiteral("actProList_lvList"));
}

void ShellController::EnterProfileListManager()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::ProfileListManager);
    Apply(spec, spec.title);
    SetMainLinksForManager(true);
    commands_.Run(QStringLiteral("actProList_lvList"));
}

void ShellController::EnterGeneralSettings(GeneralSettingsEntry entry)
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::GeneralSettings);
    Apply(spec, spec.title);
    // Entered from the profile settings, the CurrentMode, menu and main links stay as they were.
    if (entry == GeneralSettingsEntry::FromProfileSettings)
        return;
    // AddProfile gives "profile-addnew"; EditProfile gives "profile-edit".
    state_.CurrentMode = entry == GeneralSettingsEntry::AddProfile ? ModeText::ProfileAddNew : ModeText::ProfileEdit;
    ports_.view.ShowTopMenu(TopMenu::ProfileSettings);
    SetMainLinksForManager(false);
}

void ShellController::EnterWebFormStructure()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::WebFormStructure);
    Apply(spec, spec.title);
}

void ShellController::EnterReplyTemplates()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::ReplyTemplates);
    Apply(spec, spec.title);
}

void ShellController::EnterIncomingSettings()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::IncomingSettings);
    Apply(spec, spec.title);
}

void ShellController::EnterOutgoingSettings()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::OutgoingSettings);
    Apply(spec, spec.title);
}

void ShellController::EnterWebFormPreview()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::WebFormPreview);
    Apply(spec, spec.title);
}

void ShellController::EnterOperatorList(bool byProfileOperator)
{
    // With the profile name "Sales", the title is "SALES : List of submissions".
    Apply(ModeTable::Find(ShellMode::OperatorList),
          state_.CurrentProfile.Name.toUpper() + QStringLiteral(" : List of submissions"));
    if (byProfileOperator)
        ports_.view.ShowTopMenu(TopMenu::ProfileOperator);
}

void ShellController::EnterOperatorForm(int position)
{
    // With position 3, the title is "CURRENT FORM : #3".
    Apply(ModeTable::Find(ShellMode::OperatorForm), QStringLiteral("CURRENT FORM : #%1").arg(position));
}

void ShellController::EnterDatabase()
{
    const ModeSpec& spec = ModeTable::Find(ShellMode::Database);
    Apply(spec, spec.title);
}

void ShellController::ShowMenuPanel(bool shown)
{
    ports_.view.SetMenuPanelShown(shown);
}

void ShellController::ApplyViewSize(const ViewSizeItem& item)
{
    const QSize screen = ports_.view.ScreenSize();
    // The size is worked out from the chosen item and the screen, then centred on that same
    // screen.
    ports_.view.SetWindowGeometry(WindowSizeRules::Centred(WindowSizeRules::SizeForItem(item, screen), screen));
}

void ShellController::ShowUserManual()
{
    const QString path = JoinPath(ProgramFolder(), StoreFileName::UserManual);
    // Checking first means a missing manual, or a folder at that path, gets its own message
    // instead of a desktop attempt.
    if (QFileInfo(path).isFile()) {
        // The failure callback may run after this method returns, so it captures its own copy of
        // the path.
        ports_.desktop.OpenDocument(path, [this, path] {
            ReportNotOpened(QStringLiteral("The user manual (%1) could not be opened: no web browser or other program "
                                           "that shows it was found on this computer.")
                                .arg(QDir::toNativeSeparators(path)));
        });
        return;
    }
    (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted,
                                    QStringLiteral("User Manual has not been found. Please download it from our "
                                                   "website and install on your computer."));
}

void ShellController::OpenHelpTopic(const QString& topic)
{
    ports_.help.ShowTopic(topic);
}

void ShellController::OpenWebSite()
{
    // Only a web address is handed to the desktop: the setting comes from a file anyone can edit.
    const QUrl stored(state_.AppSettings.GetValue(QString::fromLatin1(WebSiteKey)).trimmed(), QUrl::StrictMode);
    const bool usable = stored.isValid() && !stored.host().isEmpty()
        && (stored.scheme() == QLatin1String("https") || stored.scheme() == QLatin1String("http"));
    const QUrl address = usable ? stored : QUrl(QString::fromLatin1(DefaultWebSite));
    // The address is captured by value, because the desktop may report failure later.
    ports_.desktop.OpenWebAddress(address, [this, address] {
        ReportNotOpened(QStringLiteral("The web page %1 could not be opened: no web browser was found on this computer.")
                            .arg(address.toString()));
    });
}

void ShellController::ReportNotOpened(const QString& text)
{
    (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

void ShellController::ExitProgram()
{
    const QString answer = ports_.messages.GetAnswer(MessageKinds::Question, MessageKinds::Confirm,
                                                     QStringLiteral("The program will exit. Do you want to proceed?"));
    // Any answer other than Cancel goes on to the save.
    if (answer == MessageKinds::Cancel)
        return;
    // When saving fails, procFinishSession has already told the user, and the window stays open.
    if (!startup_.procFinishSession())
        return;
    ports_.view.CloseWindow();
}

CloseDecision ShellController::DecideClose()
{
    MailRunState& run = MailRunState::Instance();
    // With no mail run active, the window closes without asking.
    if (!run.IsActive())
        return CloseDecision::Now;
    const QString answer = ports_.messages.GetAnswer(MessageKinds::Question, MessageKinds::Confirm,
                                                     QString::fromLatin1(CloseDuringRunText));
    if (answer == MessageKinds::Cancel)
        return CloseDecision::Stay;
    // Nothing to cancel when the run ended while the question was open; the window still waits
    // for the command that ran it to finish.
    run.RequestCancel();
    return CloseDecision::AfterRun;
}

void ShellController::RefillProfileList()
{
    // Each line of ProfileList is decoded into one record, keeping the order of the lines.
    ports_.view.ShowProfileList(DecodeRecords<RProfileUnit>(state_.ProfileList));
}

} // namespace velmora
