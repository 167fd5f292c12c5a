#pragma once
// Operator mode: opening it for the chosen profile (with its three refusals), the list of
// submitted forms and its counters, choosing a form, select / unselect all, the form view with
// Show / Next / Previous, and "Back to beginning". Other operator commands (receiving, replying,
// sending, removing, archiving) work on the same OperatorState and rebuild the list by running
// actSubm_ListContent, or by calling RebuildList.

#include "submissions/operator/OperatorState.h"

#include <QString>

namespace velmora {

class CommandRegistry;
class FormContentView;
class MailAgentPlatform;
class MessageBoxPort;
class ShellController;
class ShellView;
class SubmissionListView;
struct ShellState;

class OperatorController {
public:
    struct Ports {
        ShellController& shell;
        ShellView& view;
        MessageBoxPort& messages;
        SubmissionListView& list;
        FormContentView& form;
        const MailAgentPlatform& agents;
    };

    OperatorController(ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports);
    ~OperatorController();
    OperatorController(const OperatorController&) = delete;
    OperatorController& operator=(const OperatorController&) = delete;

    // Picture indices of the list's two icons in the main picture list.
    static constexpr int FormWithoutReplyPicture = 43;
    static constexpr int RepliedFormPicture = 147;

    // actMainWork01: builds the state afresh for the chosen profile and shows the list.
    void Open();
    // actSubm_ListContent: refills the list and the three counters and selects the current form.
    void RebuildList();
    // A click on the list: row -1 when nothing is selected.
    void OnListClicked(int row);
    // actSubmList02: back from the form view to the list.
    void ShowList();
    // actSubmList_Select / actSubmList_Unselect.
    void SelectAll();
    void UnselectAll();
    // actSubmRev01 / actSubmRev02 / actSubmRev03.
    void ShowForm();
    void NextForm();
    void PreviousForm();
    // actSubm_FormContent: renders CurrentSubmission into the form view.
    void RenderCurrentForm();
    // actSubmMain01: ends operator mode without writing anything.
    void BackToBeginning();

    [[nodiscard]] OperatorState& State() { return state_; }

    // The list's mode title: the profile's name with only the letters a to z in upper case.
    [[nodiscard]] static QString ListTitle(const QString& profileName);

private:
    void RegisterCommands();
    void Refuse(const QString& text);
    void LoadProfile(OperatorState& loaded);
    [[nodiscard]] bool LoadRoutes(OperatorState& loaded);
    static void LoadLists(OperatorState& loaded);
    static void MarkRepliedForms(OperatorState& loaded);
    void SetCounters();
    void SetAllChecked(bool checked);
    void ShowCurrentFormDetails();
    void MoveTo(int index);
    void ReselectInList();
    void ShowListTitle();

    ShellState& shell_;
    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
