#pragma once
// The modes of the main window and what each one shows: page, title, link group, control bar,
// CurrentMode text and the one mode menu that is visible. The table itself is ModeTable.

#include <QString>

#include <optional>

namespace velmora {

enum class ShellMode {
    StartPage,
    ProfileListManager,
    GeneralSettings,
    WebFormStructure,
    ReplyTemplates,
    IncomingSettings,
    OutgoingSettings,
    WebFormPreview,
    OperatorList,
    OperatorForm,
    Database,
};

// The five mode menus of the menu bar; exactly one of them is visible (View and Help always are).
enum class TopMenu { Control, ProfileOperator, ProfileListManager, ProfileSettings, ProfileDatabase };

// Values of CurrentMode.
namespace ModeText {
inline const QString ProfileAddNew = QStringLiteral("profile-addnew");
inline const QString ProfileEdit = QStringLiteral("profile-edit");
inline const QString SubmList = QStringLiteral("subm-list");
inline const QString SubmCurrentForm = QStringLiteral("subm-current_form");
inline const QString DbMain = QStringLiteral("db-main");
} // namespace ModeText

// One row of the modes table. An empty optional means "left as it was".
struct ModeSpec {
    ShellMode mode;
    int page;                          // index in the work area
    QString title;                     // fixed title; empty where the entering command makes it
    std::optional<QString> linkGroup;  // link group shown
    bool controlBar;                   // Cancel / Complete bar shown
    std::optional<QString> currentMode;
    std::optional<TopMenu> topMenu;
};

} // namespace velmora
