#pragma once
// Replying in operator mode: "Reply to form", "Edit reply", "Reply to all forms" and "Delete
// selected replies" on OperatorState. A form has at most one prepared reply; a form with a reply
// has Replied "yes". Every change is saved before the command ends, repltemp.vdb first, so that a
// form is never stored as replied without its reply.

#include "shell/foundation/RecordKinds.h"
#include "shell/foundation/StoreFile.h"

#include <QString>

#include <optional>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class ReplyEditorController;
class ReplyEditorPort;
class SubmissionListView;
struct OperatorState;
struct ReplyWork;
struct ShellState;

class ReplyController {
public:
    struct Ports {
        MessageBoxPort& messages;
        SubmissionListView& list;
        ReplyEditorPort& editor;
    };

    ReplyController(ShellState& shell, OperatorState& state, ReplyWork& work, CommandRegistry& commands,
                    ReplyEditorController& editor, Ports ports);
    ReplyController(const ReplyController&) = delete;
    ReplyController& operator=(const ReplyController&) = delete;

    // actSubmList03, actSubmList04, actSubmMain04, actSubmList07.
    void ReplyToForm();
    void EditReply();
    void ReplyToAll();
    void DeleteReplies();

    // The index of the last reply to the submission, -1 for none.
    [[nodiscard]] static int FindReply(const OperatorState& state, const QString& submissionId);

private:
    void Refuse(const QString& text);
    [[nodiscard]] bool LoadCurrentForm();
    void StartNewReply(const RMailUnitIn& form);
    [[nodiscard]] bool RunEditor();
    void StoreCurrentReply();
    void SetReplied(int formIndex, bool replied);
    void SaveReplies();
    void SaveSubmissions();
    // One reply per form from CurrentReply as the editor left it (the template's text filled for
    // each form when a text template is in use); every form is marked replied.
    [[nodiscard]] LineList RepliesForAllForms(const std::optional<RReplyUnit>& inUse);
    void DeleteFormViewReply();
    void DeleteCheckedReplies();

    ShellState& shell_;
    OperatorState& state_;
    ReplyWork& work_;
    CommandRegistry& commands_;
    ReplyEditorController& editor_;
    Ports ports_;
};

} // namespace velmora
