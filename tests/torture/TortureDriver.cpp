/*
 * Runs the kill test round by round. Each round picks a command, weighted by what the store holds,
 * and a kill plan based on figures learned from runs that completed. It then runs the worker
 * through RunAndKill, waits for the servers to close the killed sessions, reopens the profile with
 * a plain opening and hands the Round to the ledger. The ledger's counts of waiting and archived
 * forms and of sent messages feed the next pick. One QRandomGenerator, seeded once, makes every
 * random choice, and the figures learned from the worker's runs shape them too. RunKills plays the
 * rounds; FinalRound ends with a receive, a send and the ledger's final check.
 */
#include "TortureDriver.h"

#include "TortureProtocol.h"

#include <cstdio>

namespace velmora::torture {

namespace {

// How often each command is picked, out of the sum.
const QList<std::pair<QString, int>>& Weights()
{
    // With every command eligible the weights sum to 12, so a receive is picked 3 times in 12.
    static const QList<std::pair<QString, int>> weights{
        {Command::Receive, 3}, {Command::Send, 3}, {Command::Move, 2},
        {Command::Delete, 2},  {Command::Bulk, 1}, {Command::Open, 1}};
    return weights;
}

// A first guess of each command's duration, until a completed run tells better.
qint64 FirstGuessMs(const QString& command)
{
    // Learn averages the durations reported by completed runs into these guesses, so early Delay
    // plans draw from these ranges.
    if (command == Command::Send)
        return 1500;
    if (command == Command::Receive)
        return 600;
    return 200;
}

} // namespace

// Every command in Command::All gets its guess here, before PickPlan reads typicalMs; trace_ only
// depends on whether VELMORA_TORTURE_TRACE is set.
TortureDriver::TortureDriver(TortureWorld& world, QString worker, QString workFolder, quint32 seed)
    : world_(world), worker_(std::move(worker)), workFolder_(std::move(workFolder)), seed_(seed), random_(seed),
      ledger_(world), trace_(qEnvironmentVariableIsSet("VELMORA_TORTURE_TRACE"))
{
    for (const QString& command : Command::All)
        figures_[command].typicalMs = FirstGuessMs(command);
    clock_.start();
}

// Each run gets its own seed drawn from random_, so the worker's choices follow the driver's seed;
// the profile folder is the one watched for landed files.
KillRunResult TortureDriver::Run(const QString& command, const KillPlan& plan)
{
    return RunAndKill(worker_, {QStringLiteral("--command"), command, QStringLiteral("--seed"),
                                QString::number(random_.generate())},
                      workFolder_, world_.ProfileFolder(), plan);
}

// A timeout is only counted for Figures; the round goes on.
void TortureDriver::WaitForServers()
{
    if (!WaitForClosedSessions(world_.ServerPorts()))
        ++serverWaitsTimedOut_;
}

QString TortureDriver::PickCommand()
{
    // A command with nothing to act on would only open a mode and stop.
    const auto eligible = [this](const QString& command) {
        // Send and Move need waiting forms, Delete and Bulk archived records, as the ledger
        // counted them after the previous round.
        if (command == Command::Send || command == Command::Move)
            return ledger_.Waiting() > 0;
        if (command == Command::Delete || command == Command::Bulk)
            return ledger_.Archived() > 0;
        return true;
    };
    int total = 0;
    for (const auto& [command, weight] : Weights())
        total += eligible(command) ? weight : 0;
    // Example: with nothing waiting and nothing archived, total is Receive 3 plus Open 1, so 4; a
    // pick of 0 to 2 gives Receive and 3 gives Open. Receive and Open are always eligible, so
    // total is never below 4.
    int pick = int(random_.bounded(total));
    for (const auto& [command, weight] : Weights()) {
        if (!eligible(command))
            continue;
        if (pick < weight)
            return command;
        pick -= weight;
    }
    // The loop returns before here, because pick starts below the sum of the eligible weights it
    // walks through.
    return Command::Open;
}

KillPlan TortureDriver::PickPlan(const QString& command)
{
    const CommandFigures& f = figures_[command];
    // A delay is always possible; file and step kills become possible only once a completed run
    // has shown the command lands files or makes store steps.
    QList<KillPlan::Kind> kinds{KillPlan::Kind::Delay};
    if (f.events > 0)
        kinds.append(KillPlan::Kind::FileEvent);
    if (f.steps > 0)
        kinds.append(KillPlan::Kind::StoreStep);
    KillPlan plan;
    plan.kind = kinds.at(int(random_.bounded(int(kinds.size()))));
    if (plan.kind == KillPlan::Kind::Delay) {
        // Example: typicalMs 800 gives a delay in [0, 800); a guess below 20 still gives [0, 20).
        plan.delayMs = int(random_.bounded(int(std::max<qint64>(20, f.typicalMs))));
    } else if (plan.kind == KillPlan::Kind::StoreStep) {
        // The count lies in 1..steps, so the crash falls on a step a completed run has made.
        plan.count = 1 + int(random_.bounded(f.steps));
    } else if (f.eventsAfterMark > 0 && random_.bounded(3) == 0) {
        // The filing after a mail run: the few files at its end, which a count from the start
        // would seldom reach.
        plan.afterMark = true;
        plan.count = 1 + int(random_.bounded(f.eventsAfterMark));
    } else {
        // The first files of the command, or any.
        plan.count = 1 + int(random_.bounded(random_.bounded(2) == 0 ? std::min(f.events, 8) : f.events));
    }
    return plan;
}

void TortureDriver::Learn(const QString& command, const KillRunResult& run)
{
    CommandFigures& f = figures_[command];
    // Killed and failed runs still count as runs but teach nothing else.
    ++f.runs;
    if (!run.Completed())
        return;
    ++f.completed;
    for (const QString& line : run.report) {
        const QStringList parts = line.split(u'\t');
        if (parts.value(0) != Report::Done)
            continue;
        // Field 1 is the duration and field 2 the step count. Each "done" line halves the distance
        // to the reported duration: a guess of 600 ms and a report of 1000 give 800.
        f.typicalMs = (f.typicalMs + parts.value(1).toLongLong()) / 2;
        if (parts.value(2).toInt() > 0)
            f.steps = parts.value(2).toInt();
    }
    // The latest completed run's counts replace the earlier ones; a completed run that landed no
    // files keeps the old count.
    if (run.events > 0)
        f.events = run.events;
    if (run.eventsAfterMark > 0)
        f.eventsAfterMark = run.eventsAfterMark;
}

void TortureDriver::PlayRound(const QString& command, const KillPlan& plan, bool newMail)
{
    Round round;
    round.number = ++rounds_;
    round.command = command;
    round.plan = plan;
    if (command == Command::Receive && newMail)
        (void)world_.AddSubmissions(5 + int(random_.bounded(26)));
    // Taken before the run, so the ledger judges only the replies and bulk messages sent from this
    // round on.
    round.sentBefore = ledger_.SentSoFar(); // nothing is sent between rounds
    // Only these two commands get a snapshot; the ledger then requires that they changed no store
    // file.
    if (command == Command::Bulk || command == Command::Open)
        round.filesBefore = world_.ReadStore().files;
    round.run = Run(command, plan);
    WaitForServers();
    Learn(command, round.run);
    if (round.run.killed) {
        // Only kills of the main run count toward the target; a killed recovering opening is
        // counted in recoveryKills_.
        ++kills_;
        ++figures_[command].kills[plan.kind];
        // Now and then the opening that recovers is killed as well, at one of its first files or
        // store steps.
        if (random_.bounded(4) == 0) {
            const bool steps = random_.bounded(2) == 0;
            // Aggregate order is kind, delayMs, count: a crash before one of the first 6 store
            // steps, or a kill at one of the first 3 landed files.
            const KillPlan early{steps ? KillPlan::Kind::StoreStep : KillPlan::Kind::FileEvent, 0,
                                 1 + int(random_.bounded(steps ? 6 : 3))};
            // Only the killed flag is kept; Learn never sees this run.
            round.recoveryKilled = Run(Command::Open, early).killed;
            recoveryKills_ += round.recoveryKilled ? 1 : 0;
            WaitForServers();
        }
    }
    // The plain opening runs in every round, so the ledger always sees what a recovering opening
    // leaves behind and reads its mismatch report.
    round.opening = Run(Command::Open, {});
    WaitForServers();
    // The size before the check lets Trace print only this round's new violations.
    const qsizetype before = ledger_.Violations().size();
    ledger_.CheckRound(round);
    if (trace_)
        Trace(round, ledger_.Violations().size() - before);
}

void TortureDriver::Trace(const Round& round, qsizetype violations) const
{
    QString plan = KillKindName(round.plan.kind);
    if (round.plan.kind == KillPlan::Kind::Delay)
        plan += QStringLiteral(" %1 ms").arg(round.plan.delayMs);
    else if (round.plan.kind != KillPlan::Kind::None)
        plan += QStringLiteral(" k=%1%2").arg(round.plan.count).arg(round.plan.afterMark ? QStringLiteral(" after the mail run") : QString());
    const QString outcome = round.run.killed ? QStringLiteral("killed")
        : round.run.Completed()              ? QStringLiteral("completed")
                                             : QStringLiteral("failed (exit %1, signal %2)").arg(round.run.exitCode).arg(round.run.signal);
    QStringList lines;
    for (const QString& line : round.run.report)
        if (!line.startsWith(Report::Plan + u'\t'))
            lines.append(line.left(100));
    QStringList planned;
    const bool hasPlan = TortureLedger::PlanOf(round.run, round.command, planned);
    std::fprintf(stderr, "round %d %s, %s: %s after %lld ms, %d files (%d after the mail run)%s%s; %s; new violations %lld\n",
                 round.number, qPrintable(round.command), qPrintable(plan), qPrintable(outcome), round.run.elapsedMs,
                 round.run.events, round.run.eventsAfterMark, hasPlan ? qPrintable(QStringLiteral(", planned on %1").arg(planned.size())) : "",
                 round.recoveryKilled ? ", recovering opening killed" : "", qPrintable(lines.join(QStringLiteral(" | "))),
                 static_cast<long long>(violations));
}

void TortureDriver::RunKills(int kills)
{
    // Each command once to its end first, in an order that gives each something to act on: the
    // runs tell how long each command takes and how many files it writes.
    for (const QString& command : {Command::Receive, Command::Move, Command::Send, Command::Delete, Command::Bulk,
                                   Command::Open})
        PlayRound(command, {}, true);
    // The six opening rounds run to their end, so they count as clean.
    cleanRounds_ += 6;
    // The cap includes the six opening rounds: for 50 kills, at most 220 rounds are played, so a
    // test where kills seldom land still ends.
    const int maxRounds = kills * 4 + 20;
    while (kills_ < kills && rounds_ < maxRounds) {
        const QString command = PickCommand();
        // One round in eight runs to its end: the store moves on (a receive that is always
        // killed would let the mailbox grow without end).
        const bool clean = random_.bounded(8) == 0;
        cleanRounds_ += clean ? 1 : 0;
        PlayRound(command, clean ? KillPlan{} : PickPlan(command), true);
    }
}

void TortureDriver::FinalRound()
{
    // Without new mail, the final receive should empty the mailbox and the send should leave no
    // form waiting, which CheckFinal then demands.
    PlayRound(Command::Receive, {}, false);
    PlayRound(Command::Send, {}, false);
    ledger_.CheckFinal();
}

QString TortureDriver::Figures() const
{
    const double seconds = double(clock_.elapsed()) / 1000.0;
    QMap<KillPlan::Kind, int> byKind;
    QString perCommand;
    for (auto it = figures_.cbegin(); it != figures_.cend(); ++it) {
        const CommandFigures& f = it.value();
        int killed = 0;
        for (auto k = f.kills.cbegin(); k != f.kills.cend(); ++k) {
            // Kills are also summed per plan kind across all commands for the totals line.
            byKind[k.key()] += k.value();
            killed += k.value();
        }
        // The -8 field width left-aligns the command name in eight columns.
        perCommand += QStringLiteral("  %1: %2 runs, %3 killed, %4 completed; typical %5 ms, %6 files, %7 store steps\n")
                          .arg(it.key(), -8).arg(f.runs).arg(killed).arg(f.completed).arg(f.typicalMs).arg(f.events)
                          .arg(f.steps);
        if (f.eventsAfterMark > 0)
            perCommand.insert(perCommand.size() - 1, QStringLiteral(" (%1 files after the mail run)").arg(f.eventsAfterMark));
    }
    QString text = QStringLiteral("Kill test, seed %1: %2 rounds (%3 run to their end on purpose, 2 final) in %4 s\n")
                       .arg(seed_).arg(rounds_).arg(cleanRounds_).arg(seconds, 0, 'f', 1);
    text += QStringLiteral("kills: %1 (random moment %2; planned: k-th file landed %3, k-th store step %4); "
                           "recovering openings killed too: %5\n")
                .arg(kills_).arg(byKind.value(KillPlan::Kind::Delay)).arg(byKind.value(KillPlan::Kind::FileEvent))
                .arg(byKind.value(KillPlan::Kind::StoreStep)).arg(recoveryKills_);
    text += perCommand;
    text += QStringLiteral("submissions: %1 seeded, %2 moved, %3 deleted, %4 seen stored while still in the mailbox; "
                           "replies taken by the server in the moment of a kill: %5\n")
                .arg(world_.Seeds().size()).arg(ledger_.Moved()).arg(ledger_.Deleted()).arg(ledger_.LeftAtSource())
                .arg(ledger_.InFlightReplies());
    text += ledger_.FinalTotals();
    if (serverWaitsTimedOut_ > 0)
        text += QStringLiteral("server sessions still open after 20 s: %1 times\n").arg(serverWaitsTimedOut_);
    text += QStringLiteral("violations: %1\n").arg(ledger_.Violations().size());
    for (auto it = ledger_.ViolationsByKind().cbegin(); it != ledger_.ViolationsByKind().cend(); ++it)
        text += QStringLiteral("  %1 x %2\n").arg(it.value(), 4).arg(it.key());
    if (trace_) // every violation, in order
        for (const QString& one : ledger_.Violations())
            text += QStringLiteral("  ") + one + u'\n';
    return text;
}

} // namespace velmora::torture
