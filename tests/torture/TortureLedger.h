#pragma once
// The kill test's bookkeeping and invariants. After every round (a worker run that may have been
// killed, then a clean opening) the ledger reads the mailbox, the SMTP server's messages and the
// profile's files and checks:
//   - every submission is stored exactly once across submtemp.vdb, dbmain.vdb and the records a
//     delete removed on purpose, or is still at the source; none is lost or comes back;
//   - a command that acts on several forms or records did all or none of them;
//   - every form filed by a send has exactly one reply at the server and one kept copy of the form
//     and of the reply; no reply arrived twice, except the one reply the server had taken in the
//     moment of a kill (SMTP has no way to tell the client afterwards: that reply goes again);
//   - every line of every store file has its kind's field count; no staged, temporary or journal
//     file is left after the opening; the outbox holds replies of waiting forms only;
//   - commands that store nothing (a bulk message, an opening) changed no file; a bulk message
//     went once to each checked record (all of them when the run completed) and to no other;
//   - the worker ended only by the kill, and the opening after it succeeded and holds in memory
//     what the files say.
// Each violation is told once (by its kind and the submission it concerns).

#include "KillRun.h"
#include "TortureWorld.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmora::torture {

struct Round {
    int number = 0;
    QString command;
    KillPlan plan;
    KillRunResult run;
    bool recoveryKilled = false; // the first opening after the kill was killed too
    KillRunResult opening;       // the clean opening that followed
    qsizetype sentBefore = 0;    // messages at the SMTP server before the round
    QMap<QString, QByteArray> filesBefore;
};

class TortureLedger {
public:
    explicit TortureLedger(const TortureWorld& world) : world_(world) {}

    void CheckRound(const Round& round);
    // After the final clean receive and send: nothing left at the source, waiting or unsent.
    void CheckFinal();

    [[nodiscard]] const QStringList& Violations() const { return violations_; }
    [[nodiscard]] const QMap<QString, int>& ViolationsByKind() const { return byKind_; }
    // Each kind of violation with its count and its first few cases.
    [[nodiscard]] QString Summary(int casesPerKind) const;
    [[nodiscard]] qsizetype LeftAtSource() const { return leftAtSource_.size(); }
    [[nodiscard]] int InFlightReplies() const { return inFlightTotal_; }
    [[nodiscard]] qsizetype Deleted() const { return deleted_.size(); }
    [[nodiscard]] qsizetype Moved() const { return moved_.size(); }
    // The totals seen by CheckFinal, as a line of text.
    [[nodiscard]] const QString& FinalTotals() const { return finalTotals_; }
    // Messages at the SMTP server at the last check.
    [[nodiscard]] qsizetype SentSoFar() const { return sentSoFar_; }
    // Forms waiting and records archived at the last check.
    [[nodiscard]] int Waiting() const { return waiting_; }
    [[nodiscard]] int Archived() const { return archived_; }

    // The values of the worker's "plan" line for this command; false when it wrote none.
    [[nodiscard]] static bool PlanOf(const KillRunResult& run, const QString& command, QStringList& values);

private:
    struct Seen {
        StoreView store;
        QHash<QString, int> atSource;
        QList<SentMessage> sent;
        QHash<QString, int> replies;       // Id -> replies at the server
        QHash<QString, qsizetype> lastReply; // Id -> index in sent of its last reply
    };
    void Violation(const Round& round, const QString& kind, const QString& key, const QString& text);
    // A submission stored twice, lost or back after its deletion: told, and left out of the
    // reply and kept-copy checks from then on (they would only repeat the fault).
    void Broken(const Round& round, const QString& kind, const QString& id, const QString& text);
    void CheckRun(const Round& round);
    void CheckFiles(const Round& round, const Seen& seen);
    void BookPlans(const Round& round, const Seen& seen);
    void CheckSubmissions(const Round& round, const Seen& seen);
    void CheckReplies(const Round& round, const Seen& seen);
    void CheckKeptCopies(const Round& round, const Seen& seen);
    // A bulk message goes once to each checked record and to no other.
    void CheckBulk(const Round& round, const Seen& seen);
    [[nodiscard]] bool FiledBySend(const QString& id, const Seen& seen) const;
    [[nodiscard]] Seen Look() const;

    const TortureWorld& world_;
    QSet<QString> deleted_;          // removed from dbmain.vdb by a delete on purpose
    QSet<QString> moved_;            // archived by "Move to database"
    QHash<QString, int> inFlight_;   // replies the server took in the moment of a kill
    int inFlightTotal_ = 0;
    qsizetype sentSoFar_ = 0;
    int waiting_ = 0;
    int archived_ = 0;
    QSet<QString> leftAtSource_;     // stored while still in the mailbox at some check
    QSet<QString> broken_;
    QSet<QString> differing_;        // files that differed from memory at the last opening
    QSet<QString> told_;
    QStringList violations_;
    QMap<QString, QStringList> cases_; // kind -> its violations in order
    QString finalTotals_;
    QMap<QString, int> byKind_;
};

} // namespace velmora::torture
