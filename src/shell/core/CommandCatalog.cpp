/*
 * Holds the main window's command table as plain data: each entry names a command and gives its
 * starting caption and a ShellPicture index. Four groups are joined once, in fixed order, into one
 * list kept for the program's life. A second list picks five of the main commands by name.
 */
#include "shell/core/CommandCatalog.h"

#include "shell/core/ShellPicture.h"

#include <QStringList>

namespace velmora {

namespace {

namespace P = ShellPicture;

// The main links, then the profile list and submission commands, ending with three counters whose
// captions start at 0 as written here. Entries are told apart by name alone; captions such as
// "Back to beginning" and pictures repeat freely.
QList<CatalogEntry> MainAndOperatorEntries()
{
    return {
        {"actMainWork03", "Info", P::Info},
        {"actMainWork01", "Profile operator", P::Operator},
        {"actMainWork02", "Profile settings", P::Settings},
        {"actMainWork04", "Profile database", P::Database},
        {"actMainAbout01", "Help topics", P::Help},
        {"actMainExit", "Quit program", P::Quit},
        {"actSubmMain_Help", "Profile operations", P::Help},
        {"actSubmMain01", "Back to beginning", P::Back},
        {"actSubmMain02", "Receive submissions", P::Receive},
        {"actSubmMain03", "Send replies", P::Send},
        {"actProList_Help", "Back to beginning", P::Back},
        {"actProList_Add", "Add new profile", P::Add},
        {"actProList_Edit", "Edit selected profile", P::Edit},
        {"actProList_Delete", "Delete selected profile", P::Delete},
        {"actProList_Default", "Set as primary", P::MakeDefault},
        {"actSubmList01", "Form operations", P::Form},
        {"actSubmList02", "List of submitted forms", P::List},
        {"actSubmRev01", "Show form content", P::Form},
        {"actSubmRev02", "Next form", P::Next},
        {"actSubmRev03", "Previous form", P::Previous},
        {"actSubmList03", "Reply to form", P::Reply},
        {"actSubmMain04", "Reply to all forms", P::ReplyAll},
        {"actSubmList07", "Delete selected replies", P::Delete},
        {"actSubmList05", "Remove selected forms", P::Remove},
        {"actSubmList06", "Move to database", P::MoveToDatabase},
        {"actRecordsTotal", "Total forms : 0", P::Counter},
        {"actRecordsCurrent", "Current form : 0", P::Counter},
        {"actRepliesCurrent", "Total replies : 0", P::Counter},
    };
}

// The database page, then the profile settings page. Each group opens with a _Help entry whose
// caption is the group's title and whose picture is P::Help.
QList<CatalogEntry> DatabaseAndSettingsEntries()
{
    return {
        {"actDBmain_Help", "Profile database", P::Help},
        {"actDBmain01", "Back to beginning", P::Back},
        {"actDBmain02", "Search", P::Search},
        {"actDBmain03", "Remove from list", P::Remove},
        {"actDBmain04", "Delete from database", P::Delete},
        {"actDBmain05", "Show selected record", P::Form},
        {"actDBmain06", "Save e-mail list", P::Save},
        {"actDBmain07", "Prepare message", P::Message},
        {"actDBmain08", "Send messages", P::Send},
        {"actProfileSet_Help", "Profile Settings", P::Help},
        {"actProfileSet01", "Back to beginning", P::Back},
        {"actProfileSet02", "General settings", P::Settings},
        {"actProfileSet03", "Web form structure", P::Structure},
        {"actProfileSet04", "Templates for replies", P::Templates},
        {"actProfileSet05", "Incoming settings", P::Incoming},
        {"actProfileSet06", "Outgoing settings", P::Outgoing},
        {"actProfileSet07", "Create submission form", P::WebForm},
    };
}

// The four profile parts are form structure, reply templates, POP3 servers and SMTP servers. Each
// has a heading, then add, edit and delete, and all but the form structure also have set as
// default.
QList<CatalogEntry> ProfilePartEntries()
{
    return {
        {"actProFormStruct_Help", "Form Structure", P::Help},
        {"actProFormStruct01", "Add new field", P::Add},
        {"actProFormStruct02", "Edit selected field", P::Edit},
        {"actProFormStruct03", "Delete selected filed", P::Delete},
        {"actProReplySetMain_Help", "Templates for Replies", P::Help},
        {"actProReplySetMain01", "Add new template", P::Add},
        {"actProReplySetMain02", "Edit selected template", P::Edit},
        {"actProReplySetMain03", "Delete selected template", P::Delete},
        {"actProReplySetMain04", "Set as default", P::MakeDefault},
        {"actProPOP3Set_Help", "Incoming settings", P::Help},
        {"actProPOP3Set01", "Add POP3 server", P::Add},
        {"actProPOP3Set02", "Edit POP3 server", P::Edit},
        {"actProPOP3Set03", "Delete POP3 server", P::Delete},
        {"actProPOP3Set04", "Set as default", P::MakeDefault},
        {"actProSMTPSet_Help", "Outgoing settings", P::Help},
        {"actProSMTPSet01", "Add SMTP server", P::Add},
        {"actProSMTPSet02", "Edit SMTP server", P::Edit},
        {"actProSMTPSet03", "Remove SMTP server", P::Delete},
        {"actProSMTPSet04", "Set as default", P::MakeDefault},
    };
}

// Commands reached only through menus, or run by other commands.
QList<CatalogEntry> MenuOnlyEntries()
{
    // actProList_lvList carries an empty caption and -1, meaning no picture; CommandRegistry's
    // link functions leave such an index alone.
    return {
        {"actProList_lvList", QString(), -1},
        {"actSubmList04", "Edit reply", P::Edit},
        {"actDBEmail_Form", "Update Email (Form)", P::Correct},
        {"actDBEmail_List", "Update Email (List)", P::Correct},
        {"actSubmList_Select", "Select all", P::SelectAll},
        {"actSubmList_Unselect", "Unselect all", P::UnselectAll},
        {"actDBselect01", "Select all records", P::SelectAll},
        {"actDBselect02", "Unselect all records", P::UnselectAll},
    };
}

// The order of these appends is the order Entries returns; the menu-only group comes last.
QList<CatalogEntry> BuildEntries()
{
    QList<CatalogEntry> all = MainAndOperatorEntries();
    all += DatabaseAndSettingsEntries();
    all += ProfilePartEntries();
    all += MenuOnlyEntries();
    return all;
}

} // namespace

const QList<CatalogEntry>& CommandCatalog::Entries()
{
    // A function-local static: it is built on the first call, once even with several threads, and
    // the same list is returned by reference afterwards.
    static const QList<CatalogEntry> entries = BuildEntries();
    return entries;
}

const QStringList& CommandCatalog::MainLinks()
{
    // All five names appear in MainAndOperatorEntries; Info (actMainWork03) is not among them.
    static const QStringList names{"actMainWork01", "actMainWork02", "actMainWork04", "actMainAbout01",
                                   "actMainExit"};
    return names;
}

} // namespace velmora
