#pragma once
// The program's one mail run as the rest of the program sees it. A receive, a send, a bulk
// message or a deletion at the source holds the run slot for its whole length (through
// MailRunGuard); meanwhile the main window lets nothing else run. The slot announces its start
// and end, and carries the request to cancel the run (the same request as the progress window's
// Cancel button). Mail runs happen on the user-interface thread only.

#include <QObject>

namespace velmora {

class MailRunState : public QObject {
    Q_OBJECT
public:
    // The one instance of the program.
    [[nodiscard]] static MailRunState& Instance();

    [[nodiscard]] bool IsActive() const { return active_; }
    // True once cancelling the run in progress has been asked for (until the next run starts).
    [[nodiscard]] bool CancelAsked() const { return cancelAsked_; }

    // Takes the slot and announces the start; false (and nothing announced) while a run holds it.
    // Only MailRunGuard and tests call these two.
    [[nodiscard]] bool TryBegin();
    // Frees the slot and announces the end.
    void End();

    // Asks the run in progress to stop, as its progress window's Cancel does; nothing without a run.
    void RequestCancel();

signals:
    void started();
    void ended();
    void cancelRequested();

private:
    MailRunState() = default;

    bool active_ = false;
    bool cancelAsked_ = false;
};

} // namespace velmora
