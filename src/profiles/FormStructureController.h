#pragma once
// The web form structure page of a profile editing session: the list of the form's fields and
// the commands that add, edit and delete them in the session's FormStructure.

#include <QStringList>

namespace velmora {

class CommandRegistry;
class FormFieldDialogPort;
class FormStructureView;
class MessageBoxPort;
class ShellController;
struct ProfileSessionState;

class FormStructureController {
public:
    struct Ports {
        ShellController& shell;
        MessageBoxPort& messages;
        FormStructureView& view;
        FormFieldDialogPort& dialog;
    };

    FormStructureController(ProfileSessionState& session, CommandRegistry& commands, Ports ports);
    FormStructureController(const FormStructureController&) = delete;
    FormStructureController& operator=(const FormStructureController&) = delete;

    // The commands that act on the selected field: edit and delete.
    [[nodiscard]] static const QStringList& RowCommands();

    // actProfileSet03: shows the page and refills the list.
    void ShowPage();
    // A click on the list (or a keyboard move): the selected row, -1 for none.
    void OnListClicked(int selectedRow);
    // A double click: edits the field at FieldIndex when there is one.
    void OnListDoubleClicked();
    // actProFormStruct01 / 02 / 03.
    void AddField();
    void EditField();
    void DeleteField();

private:
    [[nodiscard]] bool HasFieldIndex() const;

    ProfileSessionState& session_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
