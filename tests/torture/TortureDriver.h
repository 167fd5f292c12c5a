#pragma once
// The kill test's loop: picks a command and a kill plan, runs the worker, kills it, opens the
// profile again with a clean worker (sometimes killing that opening first), lets the ledger check
// the world, and keeps the figures. What it learns from runs that completed (how long a command
// takes from "ready", how many files land, how many store steps it makes) sets the next plans.

#include "KillRun.h"
#include "TortureLedger.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QString>

namespace velmora::torture {

class TortureDriver {
public:
    TortureDriver(TortureWorld& world, QString worker, QString workFolder, quint32 seed);

    // Rounds until this many workers were killed (or four times as many rounds ran).
    void RunKills(int kills);
    // A clean opening, receive and send, then the totals: everything received, answered, filed.
    void FinalRound();

    [[nodiscard]] const TortureLedger& Ledger() const { return ledger_; }
    [[nodiscard]] int Kills() const { return kills_; }
    [[nodiscard]] QString Figures() const;

private:
    struct CommandFigures {
        int runs = 0;
        int completed = 0;
        QMap<KillPlan::Kind, int> kills;
        qint64 typicalMs = 300; // from "ready" to "done"
        int events = 0;         // files landed in a completed run
        int eventsAfterMark = 0; // of those, after the mail run
        int steps = 0;          // store steps of a completed run
    };

    void PlayRound(const QString& command, const KillPlan& plan, bool newMail);
    [[nodiscard]] KillRunResult Run(const QString& command, const KillPlan& plan);
    [[nodiscard]] QString PickCommand();
    [[nodiscard]] KillPlan PickPlan(const QString& command);
    void Learn(const QString& command, const KillRunResult& run);
    void WaitForServers();
    // One line per round on the standard error (VELMORA_TORTURE_TRACE set).
    void Trace(const Round& round, qsizetype violations) const;

    TortureWorld& world_;
    QString worker_;
    QString workFolder_;
    quint32 seed_;
    QRandomGenerator random_;
    TortureLedger ledger_;
    bool trace_;
    QMap<QString, CommandFigures> figures_;
    int rounds_ = 0;
    int kills_ = 0;
    int recoveryKills_ = 0;
    int cleanRounds_ = 0;
    int serverWaitsTimedOut_ = 0;
    QElapsedTimer clock_;
};

} // namespace velmora::torture
