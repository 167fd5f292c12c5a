#pragma once
// One run of the kill test's worker program, killed (SIGKILL) at a chosen moment: a delay after
// the worker said "ready", or the moment the k-th file of the watched folder lands (inotify
// IN_CLOSE_WRITE / IN_MOVED_TO after "ready", or after the worker's last "mark": the end of its
// mail run), or just before its k-th store step (the worker's own --crash-step). Without a plan
// the worker runs to its end.

#include <QString>
#include <QStringList>

namespace velmora::torture {

struct KillPlan {
    enum class Kind { None, Delay, FileEvent, StoreStep };
    Kind kind = Kind::None;
    int delayMs = 0; // Delay: milliseconds after "ready"
    int count = 0;   // FileEvent: the k-th event; StoreStep: the k-th step
    bool afterMark = false; // FileEvent: counted from the worker's last "mark"
};

[[nodiscard]] QString KillKindName(KillPlan::Kind kind);

struct KillRunResult {
    bool killed = false;     // ended by the planned SIGKILL or the planned store crash
    bool hung = false;       // still running after the time limit (then killed)
    int exitCode = -1;       // when it exited on its own
    int signal = 0;          // when a signal ended it
    bool ready = false;      // it said "ready"
    int events = 0;          // files landed in the watched folder after "ready"
    int eventsAfterMark = 0; // of those, after the last "mark" (0 without a mark)
    qint64 elapsedMs = 0;    // from start to end
    QStringList report;      // the lines of its report file
    [[nodiscard]] bool Completed() const { return !killed && !hung && signal == 0 && exitCode == 0; }
    [[nodiscard]] bool Reported(const QString& keyword) const;
};

// Runs program with args plus "--report FILE" (FILE inside workFolder), watching watchFolder.
[[nodiscard]] KillRunResult RunAndKill(const QString& program, QStringList args, const QString& workFolder,
                                       const QString& watchFolder, const KillPlan& plan, int timeLimitMs = 180000);

// Waits until no connection to any of these local TCP ports is open on the server side any more
// (the servers have finished the sessions of a killed client); false after timeoutMs.
[[nodiscard]] bool WaitForClosedSessions(const QList<quint16>& ports, int timeoutMs = 20000);

} // namespace velmora::torture
