#pragma once
// Replying in operator mode: "Reply to form", "Edit reply", "Reply to all forms" and "Delete
// selected replies" on OperatorState. A form has at most one prepared reply; a form with a reply
// has Replied "yes". A command computes the new repltemp.vdb and submtemp.vdb, writes both in one
// store commit (so a form is never stored as replied without its reply, nor the reverse), and
// only then takes the new lists into memory; a failed write leaves files and lists as they were.

#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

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
    void StoreCurrentReply(LineList& replies) const;
    static void SetReplied(LineList& submissions, int formIndex, bool replied);
    // Writes the new outbox (and the new submissions, when given) in one store commit, then makes
    // them the lists in memory. Throws StoreWriteError with nothing changed.
    void CommitLists(LineList replies, std::optional<LineList> submissions);
    // One reply per form from CurrentReply as the editor left it (the template's text filled for
    // each form when a text template is in use); every form of submissions is marked replied.
    [[nodiscard]] LineList RepliesForAllForms(LineList& submissions, const std::optional<RReplyUnit>& inUse);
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
