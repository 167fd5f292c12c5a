#pragma once
// "Remove selected forms" (actSubmList05) and "Move to database" (actSubmList06): both discard
// submissions together with their prepared reply; moving first archives each one as a record of
// dbmain.vdb. In the form view they act on the current form, in the list on the checked forms.
// submtemp.vdb, repltemp.vdb and the records appended to dbmain.vdb change in one StoreCommit,
// and the lists in memory only after it: a commit that fails (StoreWriteError, naming the file)
// leaves files, memory, check boxes and screen as they were, so the command can simply run again.

#include "foundation/RecordKinds.h"

#include <QList>
#include <QString>

namespace velmora {

class CommandRegistry;
class MessageBoxPort;
class SubmissionListView;
struct OperatorState;
struct ShellState;

class SubmissionDisposal {
public:
    struct Ports {
        MessageBoxPort& messages;
        SubmissionListView& list;
    };

    SubmissionDisposal(const ShellState& shell, OperatorState& state, CommandRegistry& commands, Ports ports);
    ~SubmissionDisposal();
    SubmissionDisposal(const SubmissionDisposal&) = delete;
    SubmissionDisposal& operator=(const SubmissionDisposal&) = delete;

    // The database record of a submission (the archiving rule).
    [[nodiscard]] static RDatabaseUnit ArchiveRecord(const RMailUnitIn& submission);

    // actSubmList05 / actSubmList06.
    void Remove();
    void MoveToDatabase();

private:
    enum class Disposal { Remove, Archive };

    void Dispose(Disposal disposal);
    [[nodiscard]] bool InFormView() const;
    [[nodiscard]] QList<int> ChosenForms(Disposal disposal);
    [[nodiscard]] bool Confirmed();
    void Discard(const QList<int>& indices, Disposal disposal);
    void MoveOnFromFormView();

    const ShellState& shell_;
    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
};

} // namespace velmora
