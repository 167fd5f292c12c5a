/*
 * Handles the web form structure page, keeping the session's FormStructure (encoded
 * RFormStructUnit lines) and FieldIndex in step with the list view. The four registered commands
 * edit the structure through FormFieldRules and the field dialog, then call ShowPage to redraw the
 * list and reselect FieldIndex. Click handlers only record the selection and toggle the edit and
 * delete commands. Add, edit and delete each leave the structure untouched when the dialog is
 * cancelled, a name clashes or a protected field is involved.
 */
#include "profiles/FormStructureController.h"

#include "profiles/FormFieldDialogPort.h"
#include "profiles/FormFieldRules.h"
#include "profiles/FormStructureView.h"
#include "profiles/ProfileMessages.h"
#include "profiles/ProfileSessionState.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"

namespace velmora {

namespace M = ProfileMessages;

// The handlers capture this, so the controller must outlive any use of these commands through the
// registry.
FormStructureController::FormStructureController(ProfileSessionState& session, CommandRegistry& commands, Ports ports)
    : session_(session), commands_(commands), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actProfileSet03"), [this] { ShowPage(); });
    commands_.SetHandler(QStringLiteral("actProFormStruct01"), [this] { AddField(); });
    commands_.SetHandler(QStringLiteral("actProFormStruct02"), [this] { EditField(); });
    commands_.SetHandler(QStringLiteral("actProFormStruct03"), [this] { DeleteField(); });
}

const QStringList& FormStructureController::RowCommands()
{
    static const QStringList names{QStringLiteral("actProFormStruct02"), QStringLiteral("actProFormStruct03")};
    return names;
}

// FieldIndex may be stale or -1, so every access to a row goes through this range check.
bool FormStructureController::HasFieldIndex() const
{
    return session_.FieldIndex >= 0 && session_.FieldIndex < session_.FormStructure.size();
}

void FormStructureController::ShowPage()
{
    ports_.shell.EnterWebFormStructure();
    ports_.view.ShowFields(DecodeRecords<RFormStructUnit>(session_.FormStructure));
    // The links follow FieldIndex being -1, not its range; an out-of-range index enables them, and
    // EditField and DeleteField then report that nothing is chosen.
    if (session_.FieldIndex == -1)
        commands_.DisableLinks(RowCommands());
    else
        commands_.EnableLinks(RowCommands());
    // Only an index inside the structure is selected; anything else clears the selection.
    ports_.view.SelectFieldRow(HasFieldIndex() ? session_.FieldIndex : -1);
    ports_.view.FocusFieldList();
}

void FormStructureController::OnListClicked(int selectedRow)
{
    session_.FieldIndex = selectedRow;
    if (selectedRow >= 0)
        commands_.EnableLinks(RowCommands());
    else
        commands_.DisableLinks(RowCommands());
}

void FormStructureController::OnListDoubleClicked()
{
    // Goes through the registry, so the double click reaches the same handler as the edit command.
    if (session_.FieldIndex != -1)
        commands_.Run(QStringLiteral("actProFormStruct02"));
}

void FormStructureController::AddField()
{
    // Cleared before the dialog runs, so a cancelled add leaves no row chosen and an empty
    // CurrentField.
    session_.FieldIndex = -1;
    session_.CurrentField = ClearRecord<RFormStructUnit>();
    // Empty values: blank boxes and an editable name.
    const auto edited = ports_.dialog.RunFieldDialog({});
    if (!edited)
        return;
    // A new field starts from a default record whose Reserved2 is "no"; MakeField copies it over.
    RFormStructUnit base;
    base.Reserved2 = QStringLiteral("no");
    session_.CurrentField = FormFieldRules::MakeField(edited->name, edited->title, base);
    // Checked against every row; on a clash nothing is appended and CurrentField keeps the
    // rejected field.
    if (FormFieldRules::FindFieldName(session_.FormStructure, session_.CurrentField.FieldName) >= 0) {
        (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, M::AddDuplicate);
        return;
    }
    session_.FormStructure.append(EncodeRecord(session_.CurrentField));
    // The new field becomes the selected row for the ShowPage that follows.
    session_.FieldIndex = static_cast<int>(session_.FormStructure.size()) - 1;
    ShowPage();
}

void FormStructureController::EditField()
{
    if (!HasFieldIndex()) {
        (void)ports_.messages.GetAnswer(M::Warning, M::Restricted, M::EditNothingChosenField);
        return;
    }
    const int row = session_.FieldIndex;
    session_.CurrentField = DecodeRecord<RFormStructUnit>(session_.FormStructure.at(row));
    const RFormStructUnit& current = session_.CurrentField;
    const auto edited = ports_.dialog.RunFieldDialog(
        {current.FieldName, current.FieldTitle, FormFieldRules::IsProtectedName(current.FieldName)});
    if (!edited)
        return;
    // A protected name stays as it is whatever the dialog hands back.
    const QString name = FormFieldRules::IsProtectedName(current.FieldName) ? current.FieldName : edited->name;
    // current is the base, so the Reserved fields of the edited row survive the edit.
    const RFormStructUnit field = FormFieldRules::MakeField(name, edited->title, current);
    // The edited row is skipped, so changing only the case of its own name ("Phone" to "phone") is
    // not a clash.
    if (FormFieldRules::FindFieldName(session_.FormStructure, field.FieldName, row) >= 0) {
        (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, M::EditDuplicate);
        return;
    }
    // The session and the structure change only once every check has passed.
    session_.CurrentField = field;
    session_.FormStructure[row] = EncodeRecord(field);
    ShowPage();
}

void FormStructureController::DeleteField()
{
    if (!HasFieldIndex()) {
        (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, M::DeleteNothingChosenField);
        return;
    }
    const int row = session_.FieldIndex;
    session_.CurrentField = DecodeRecord<RFormStructUnit>(session_.FormStructure.at(row));
    // "email" and "name" are refused before any confirmation is asked.
    if (FormFieldRules::IsProtectedName(session_.CurrentField.FieldName)) {
        (void)ports_.messages.GetAnswer(M::Mistake, M::Restricted, M::DeleteProtectedField);
        return;
    }
    if (ports_.messages.GetAnswer(M::Question, M::Confirm, M::DeleteFieldQuestion) == M::Cancel)
        return;
    session_.FormStructure.removeAt(row);
    // After the removal no row is chosen, so ShowPage disables edit and delete.
    session_.FieldIndex = -1;
    ShowPage();
}

} // namespace velmora
