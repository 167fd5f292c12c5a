// The side panel: every link panel, created once in table order, and the named groups of panels
// that the modes show.
#include "shell/window/TfrmMain.h"

#include "shell/widgets/TLinkPanel.h"
#include "shell/widgets/TLinkPanelManager.h"

namespace velmora {

namespace {

// Tinted recolours the title and the link area. Untitled hides the title and sets its height to
// zero. Information does the same and also makes the panel info-only, with its own colour, row
// spacing and icon indent. Titled leaves the panel as created.
enum class PanelLook { Titled, Tinted, Untitled, Information };

// name is the key GroupSpecs uses to find the panel, so the two must match exactly. It is also the
// accessible name, and with its spaces removed it forms the object name after "lp".
struct PanelSpec {
    const char* name;
    PanelLook look;
    QStringList actions;
};

// The list is built once on the first call. The same action can appear on several panels:
// actSubmList01, for example, is on Form operations and on both count panels.
const QList<PanelSpec>& PanelSpecs()
{
    using L = PanelLook;
    static const QList<PanelSpec> specs{
        {"Main", L::Titled,
         {"actMainWork03", "actMainWork01", "actMainWork02", "actMainWork04", "actMainAbout01", "actMainExit"}},
        {"Operator", L::Titled, {"actSubmMain_Help", "actSubmMain01", "actSubmMain02", "actSubmMain03"}},
        {"Profile list", L::Tinted,
         {"actProList_Help", "actProList_Add", "actProList_Edit", "actProList_Delete", "actProList_Default"}},
        {"Form operations", L::Untitled,
         {"actSubmList01", "actSubmList02", "actSubmRev01", "actSubmRev02", "actSubmRev03", "actSubmList03",
          "actSubmMain04", "actSubmList07", "actSubmList05", "actSubmList06"}},
        {"Operator counts", L::Information, {"actSubmList01", "actRecordsTotal", "actRecordsCurrent", "actRepliesCurrent"}},
        {"Database counts", L::Information, {"actSubmList01", "actRecordsTotal"}},
        {"Database", L::Titled,
         {"actDBmain_Help", "actDBmain01", "actDBmain02", "actDBmain03", "actDBmain04", "actDBmain05"}},
        {"Database messages", L::Untitled, {"actDBmain_Help", "actDBmain06", "actDBmain07", "actDBmain08", "actDBselect01", "actDBselect02"}},
        {"Profile settings", L::Titled,
         {"actProfileSet_Help", "actProfileSet01", "actProfileSet02", "actProfileSet03", "actProfileSet04",
          "actProfileSet05", "actProfileSet06", "actProfileSet07"}},
        {"Form structure", L::Tinted,
         {"actProFormStruct_Help", "actProFormStruct01", "actProFormStruct02", "actProFormStruct03"}},
        {"Reply templates", L::Tinted,
         {"actProReplySetMain_Help", "actProReplySetMain01", "actProReplySetMain02", "actProReplySetMain03",
          "actProReplySetMain04"}},
        {"Incoming", L::Tinted,
         {"actProPOP3Set_Help", "actProPOP3Set01", "actProPOP3Set02", "actProPOP3Set03", "actProPOP3Set04"}},
        {"Outgoing", L::Tinted,
         {"actProSMTPSet_Help", "actProSMTPSet01", "actProSMTPSet02", "actProSMTPSet03", "actProSMTPSet04"}},
    };
    return specs;
}

// Each group names its panels by their PanelSpecs name, in the order they are added to the group.
// A panel can be in several groups: Main is in two, and Profile settings is in five.
const QList<std::pair<const char*, QStringList>>& GroupSpecs()
{
    static const QList<std::pair<const char*, QStringList>> groups{
        {"panMainMenu", {"Main"}},
        {"panProfileManager", {"Main", "Profile list"}},
        {"panSubmMode", {"Operator", "Form operations", "Operator counts"}},
        {"panDatabase", {"Database", "Database messages", "Database counts"}},
        {"panProfileSet", {"Profile settings"}},
        {"panProFormStruct", {"Profile settings", "Form structure"}},
        {"panReplySetMain", {"Profile settings", "Reply templates"}},
        {"panProPOP3set", {"Profile settings", "Incoming"}},
        {"panProSMTPset", {"Profile settings", "Outgoing"}},
    };
    return groups;
}

void ApplyLook(TLinkPanel* panel, PanelLook look)
{
    switch (look) {
    case PanelLook::Titled:
        break;
    case PanelLook::Tinted:
        panel->SetTitleColor(QColor(0xFF, 0xEF, 0xC6));
        panel->SetLinkAreaColor(QColor(0xFF, 0xFB, 0xF0));
        break;
    case PanelLook::Untitled:
        panel->SetShowTitle(false);
        panel->SetTitleHeight(0);
        break;
    case PanelLook::Information:
        panel->SetShowTitle(false);
        panel->SetTitleHeight(0);
        panel->SetInfoOnly(true);
        panel->SetLinkAreaColor(QColor(0xF4, 0xF8, 0xFD));
        panel->SetRowSpacing(16);
        panel->SetIconIndent(2);
        break;
    }
}

} // namespace

// Names are looked up in the action registry in the order given, so the panel's links follow the
// order of the spec.
TLinkPanel* TfrmMain::NewLinkPanel(const QStringList& actions)
{
    auto* panel = new TLinkPanel(mainPanel_);
    panel->SetImages(&pictures_);
    QList<QAction*> list;
    for (const QString& name : actions)
        list.append(actions_.value(name));
    panel->AddActions(list);
    return panel;
}

// Panels are made in PanelSpecs order and kept by name in a local hash that is used only for the
// grouping step. The manager is filled after every panel exists. For example, "Profile list"
// becomes lpProfilelist.
void TfrmMain::CreatePanel()
{
    QHash<QString, TLinkPanel*> panels;
    for (const PanelSpec& spec : PanelSpecs()) {
        TLinkPanel* panel = NewLinkPanel(spec.actions);
        panel->setObjectName(QStringLiteral("lp") + QString::fromLatin1(spec.name).remove(u' '));
        panel->setAccessibleName(QString::fromLatin1(spec.name));
        ApplyLook(panel, spec.look);
        panels.insert(QString::fromLatin1(spec.name), panel);
    }
    panelManager_ = new TLinkPanelManager(mainPanel_);
    for (const auto& [group, members] : GroupSpecs()) {
        for (const QString& member : members)
            panelManager_->AddToGroup(QString::fromLatin1(group), panels.value(member));
    }
}

} // namespace velmora
