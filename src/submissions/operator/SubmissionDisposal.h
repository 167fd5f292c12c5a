#pragma once
// "Remove selected forms" (actSubmList05) and "Move to database" (actSubmList06): both discard
// submissions together with their prepared reply; moving first archives each one as a record of
// dbmain.vdb. In the form view they act on the current form, in the list on the checked forms.
// dbmain.vdb is written before submtemp.vdb and repltemp.vdb, so no failure drops a form that is
// not archived; a write that fails ends the command with StoreWriteError.

#include "shell/foundation/RecordKinds.h"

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
