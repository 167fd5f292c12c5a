#pragma once
// The reply template list page of a profile editing session: the list of templates and the
// commands that add, edit, delete and set the default template, on the session's TemplateList.
// Nothing is written here; completing the session writes rtlist.vdb.

#include "foundation/StoreFile.h"

#include <QStringList>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ShellController;
class TemplateEditorController;
class TemplateEditorPort;
class TemplateGeneralDialogPort;
class TemplateListView;
struct ProfileSessionState;

class TemplateListController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        TemplateListView& view;
        TemplateGeneralDialogPort& general;
        TemplateEditorPort& editor;
    };

    TemplateListController(ProfileSessionState& session, CommandRegistry& commands, TemplateEditorController& editor,
                           Ports ports);
    TemplateListController(const TemplateListController&) = delete;
    TemplateListController& operator=(const TemplateListController&) = delete;

    // The commands that act on the selected template: edit, delete, set as default.
    [[nodiscard]] static const QStringList& RowCommands();

    // The lines with the template at index the only default: field 10 of every line that
    // decodes becomes "yes" there and "no" elsewhere; any other line is copied as it is.
    [[nodiscard]] static LineList WithDefault(const LineList& templates, int index);

    // actProfileSet04: shows the page and refills the list.
    void ShowPage();
    // A click on the list: the selected row, -1 for none.
    void OnListClicked(int selectedRow);
    // A double click: edits the template at TemplateIndex when there is one.
    void OnListDoubleClicked();
    // actProReplySetMain01 .. 04.
    void AddTemplate();
    void EditTemplate();
    void DeleteTemplate();
    void SetAsDefault();

private:
    [[nodiscard]] bool HasTemplateIndex() const;
    [[nodiscard]] bool RunEditor(const QString& text);
    void StoreCurrent(int index);
    void SetRowLinks(bool enabled);

    ProfileSessionState& session_;
    CommandRegistry& commands_;
    TemplateEditorController& editor_;
    Ports ports_;
};

} // namespace velmora
