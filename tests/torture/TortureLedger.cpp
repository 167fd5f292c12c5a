/*
 * Checks after each round that the test world stays consistent. It reads the store, the mailbox at
 * the source and the SMTP server's sent list, and compares them with what the worker's report says
 * it planned. CheckRound runs the checks in a fixed order: the run's own outcome, the store files,
 * then BookPlans, which records moved and deleted ids before the submission, reply and kept-copy
 * checks read those sets. Violations are kept as text and deduplicated by kind and key. A
 * submission found stored twice, lost or back after a delete goes into broken_, and the later
 * per-round submission checks skip it. The counts kept here (sent so far, waiting, archived) steer
 * the driver's next round.
 */
#include "TortureLedger.h"

#include "TortureProtocol.h"

#include <csignal>

namespace velmora::torture {

namespace {

// Refusals the worker may meet on the way (an empty list, nothing checked): not faults.
bool ExpectedRefusal(const QString& text)
{
    static const QStringList known{
        QStringLiteral("There are no replies to be sent."),
        QStringLiteral("There are no items in the list."),
        QStringLiteral("The database does not contain any records."),
        QStringLiteral("There are no records in the list."),
        QStringLiteral("You have not selected"),
    };
    // Prefix matches, so a known opening covers any text that follows it.
    for (const QString& k : known)
        if (text.startsWith(k))
            return true;
    return false;
}

QStringList Lines(const KillRunResult& run, const QString& keyword)
{
    QStringList found;
    for (const QString& line : run.report)
        if (line.startsWith(keyword + u'\t'))
            found.append(line.mid(keyword.size() + 1));
    return found;
}

// Why a run that was not killed did not end well; empty when it did.
QString Failure(const KillRunResult& run)
{
    // Checked before killed, so a hung run is told whatever its killed flag says.
    if (run.hung)
        return QStringLiteral("still running after the time limit");
    // A planned kill or a clean end gives no failure; only signals and other exit codes remain.
    if (run.killed || run.Completed())
        return {};
    if (run.signal != 0)
        return QStringLiteral("ended by signal %1").arg(run.signal);
    switch (run.exitCode) {
    case Exit::Error: return QStringLiteral("ended with the error: ") + Lines(run, Report::Error).join(u'|');
    case Exit::NotOpened: return QStringLiteral("the mode did not open: ") + Lines(run, Report::Message).join(u'|');
    default: return QStringLiteral("exit code %1").arg(run.exitCode);
    }
}

} // namespace

bool TortureLedger::PlanOf(const KillRunResult& run, const QString& command, QStringList& values)
{
    // Takes the first Plan line for this command; values is left untouched when there is none.
    for (const QString& line : Lines(run, Report::Plan)) {
        QStringList parts = line.split(u'\t');
        if (parts.value(0) == command) {
            parts.removeFirst();
            values = parts;
            return true;
        }
    }
    return false;
}

void TortureLedger::Violation(const Round& round, const QString& kind, const QString& key, const QString& text)
{
    // With an empty key every call is told; with a key, each kind and key pair is told once for
    // the whole test.
    if (!key.isEmpty() && told_.contains(kind + u'|' + key))
        return;
    told_.insert(kind + u'|' + key);
    ++byKind_[kind];
    // The text names the round number, the command, whether it was killed and the plan's kind
    // name, then the violation kind and its details.
    violations_.append(QStringLiteral("round %1 (%2, %3%4): %5: %6")
                           .arg(round.number)
                           .arg(round.command, round.run.killed ? QStringLiteral("killed at ") : QStringLiteral("not killed, plan "),
                                KillKindName(round.plan.kind), kind, text));
    // cases_ keeps each kind's texts in order for Summary, which shows at most casesPerKind of
    // each.
    cases_[kind].append(violations_.last());
}

QString TortureLedger::Summary(int casesPerKind) const
{
    QString text;
    for (auto it = cases_.cbegin(); it != cases_.cend(); ++it) {
        text += QStringLiteral("%1 x %2, first:\n").arg(it.value().size()).arg(it.key());
        for (const QString& one : it.value().mid(0, casesPerKind))
            text += QStringLiteral("    ") + one + u'\n';
    }
    return text;
}

void TortureLedger::Broken(const Round& round, const QString& kind, const QString& id, const QString& text)
{
    Violation(round, kind, id, text);
    // From now on the per-round submission checks skip this id.
    broken_.insert(id);
}

TortureLedger::Seen TortureLedger::Look() const
{
    Seen seen{world_.ReadStore(), world_.AtSource(), world_.Sent(), {}, {}};
    for (qsizetype i = 0; i < seen.sent.size(); ++i) {
        if (seen.sent.at(i).subject != ReplySubject)
            continue;
        // The recipient address is mapped back to a submission id; lastReply ends up holding the
        // index of that id's latest reply in the sent list.
        const QString id = world_.IdOfEmail(seen.sent.at(i).recipient);
        ++seen.replies[id];
        seen.lastReply[id] = i;
    }
    return seen;
}

void TortureLedger::CheckRound(const Round& round)
{
    // CheckRun only reads the reports; the world is read once afterwards, and every later check
    // shares that one view.
    CheckRun(round);
    const Seen seen = Look();
    // Updated before the checks, so the next round's sentBefore and the driver's eligibility test
    // reflect this round's end.
    sentSoFar_ = seen.sent.size();
    waiting_ = 0;
    for (const int n : seen.store.waiting)
        waiting_ += n;
    archived_ = 0;
    for (const int n : seen.store.archived)
        archived_ += n;
    CheckFiles(round, seen);
    // BookPlans must come before CheckSubmissions, which needs deleted_, and before CheckReplies
    // and CheckKeptCopies, which need moved_ and deleted_ through FiledBySend.
    BookPlans(round, seen);
    CheckSubmissions(round, seen);
    CheckReplies(round, seen);
    CheckKeptCopies(round, seen);
    CheckBulk(round, seen);
}

void TortureLedger::CheckRun(const Round& round)
{
    if (const QString why = Failure(round.run); !why.isEmpty())
        Violation(round, QStringLiteral("worker failed"), {}, why);
    // The plain opening after each round must complete; Failure gives the reason.
    if (!round.opening.Completed())
        Violation(round, QStringLiteral("opening after the kill failed"), {}, Failure(round.opening));
    // The first 8 characters stripped are "mistake" and its tab.
    for (const KillRunResult* run : {&round.run, &round.opening})
        for (const QString& message : Lines(*run, Report::Message))
            if (message.startsWith(QStringLiteral("mistake\t")) && !ExpectedRefusal(message.mid(8)))
                Violation(round, QStringLiteral("error shown"), {}, message.mid(8));
    // Told when a file starts to differ from what an opening holds in memory, not again while the
    // same difference stays.
    QSet<QString> differing;
    // The file name is the field before the first tab. differing_ holds the previous round's set,
    // so a file that is still different is not told again, but it is told anew if it matches once
    // and then differs again.
    for (const QString& mismatch : Lines(round.opening, Report::Mismatch)) {
        const QString file = mismatch.section(u'\t', 0, 0);
        differing.insert(file);
        if (!differing_.contains(file))
            Violation(round, QStringLiteral("memory differs from the files after opening"), {},
                      QString(mismatch).replace(u'\t', QStringLiteral("; ")));
    }
    differing_ = differing;
}

void TortureLedger::CheckFiles(const Round& round, const Seen& seen)
{
    // Keyed by the line itself, so the same undecodable line is told once.
    for (const QString& bad : seen.store.badLines)
        Violation(round, QStringLiteral("store file does not decode"), bad, bad);
    for (const QString& name : seen.store.strayFiles) {
        // Names ending in .new or .add, or starting with commit.vdb, count as staged leftovers of
        // a commit; anything else counts as temporary or unknown.
        const bool staged = name.endsWith(QLatin1String(".new")) || name.endsWith(QLatin1String(".add"))
            || name.startsWith(QLatin1String("commit.vdb"));
        Violation(round, staged ? QStringLiteral("staged file of a commit left") : QStringLiteral("temporary or unknown file left"),
                  name, name);
    }
    if (!seen.store.journalIds.isEmpty())
        Violation(round, QStringLiteral("sent-reply journal left"), {}, seen.store.journalIds.join(u' '));
    for (auto it = seen.store.outbox.cbegin(); it != seen.store.outbox.cend(); ++it)
        if (seen.store.waiting.value(it.key()) == 0)
            Violation(round, QStringLiteral("reply in the outbox for a form not waiting"), it.key(), it.key());
    const bool storesNothing = round.command == Command::Bulk || round.command == Command::Open;
    // filesBefore is empty for other commands, and when the store held no files. changed collects
    // each name from both maps once, which covers added, removed and altered files.
    if (storesNothing && !round.filesBefore.isEmpty() && round.filesBefore != seen.store.files) {
        QStringList changed;
        for (const QString& name : round.filesBefore.keys() + seen.store.files.keys())
            if (round.filesBefore.value(name) != seen.store.files.value(name) && !changed.contains(name))
                changed.append(name);
        Violation(round, QStringLiteral("a command that stores nothing changed files"), {}, changed.join(u' '));
    }
}

void TortureLedger::BookPlans(const Round& round, const Seen& seen)
{
    QStringList ids;
    const auto& waiting = seen.store.waiting;
    const auto& archived = seen.store.archived;
    const auto planned = [&round](const QString& command, QStringList& ids) {
        // Only the round's own command is booked, and only when the worker reported its plan.
        return round.command == command && PlanOf(round.run, command, ids);
    };
    // A submission already told as broken would only repeat its fault in the checks.
    const auto whole = [this](QStringList ids) {
        // ids arrives by value, so removing the broken ids leaves the caller's list whole for the
        // keys and for booking moved_ and deleted_.
        ids.removeIf([this](const QString& id) { return broken_.contains(id); });
        return ids;
    };
    if (planned(Command::Move, ids)) {
        QStringList done, notDone;
        for (const QString& id : whole(ids)) {
            // A form that is both waiting and archived, or neither, lands in neither list; the
            // first case is told by CheckSubmissions as stored twice.
            if (archived.value(id) > 0 && waiting.value(id) == 0)
                done.append(id);
            else if (waiting.value(id) > 0 && archived.value(id) == 0)
                notDone.append(id);
        }
        if (!done.isEmpty() && !notDone.isEmpty())
            Violation(round, QStringLiteral("move done for some forms only"), ids.join(u' '),
                      QStringLiteral("moved %1, not moved %2").arg(done.join(u' '), notDone.join(u' ')));
        if (round.run.Completed() && !notDone.isEmpty())
            Violation(round, QStringLiteral("completed move left forms waiting"), {}, notDone.join(u' '));
        // Archived by this move, also when it left the form waiting as well (told as stored twice).
        for (const QString& id : ids)
            if (archived.value(id) > 0)
                moved_.insert(id);
    }
    if (planned(Command::Delete, ids)) {
        QStringList gone, kept;
        // A record counts as gone when none of it stays archived; deleted_ is booked by the same
        // rule for every planned id, broken or not.
        for (const QString& id : whole(ids))
            (archived.value(id) == 0 ? gone : kept).append(id);
        if (!gone.isEmpty() && !kept.isEmpty())
            Violation(round, QStringLiteral("delete done for some records only"), ids.join(u' '),
                      QStringLiteral("deleted %1, kept %2").arg(gone.join(u' '), kept.join(u' ')));
        if (round.run.Completed() && !kept.isEmpty())
            Violation(round, QStringLiteral("completed delete kept records"), {}, kept.join(u' '));
        for (const QString& id : ids)
            if (archived.value(id) == 0)
                deleted_.insert(id);
    }
}

void TortureLedger::CheckSubmissions(const Round& round, const Seen& seen)
{
    QSet<QString> known;
    for (const Seed& seed : world_.Seeds()) {
        // known includes broken ids too, so their records are not told as unknown.
        known.insert(seed.id);
        if (broken_.contains(seed.id))
            continue;
        const int waiting = seen.store.waiting.value(seed.id);
        const int archived = seen.store.archived.value(seed.id);
        const int deleted = deleted_.contains(seed.id) ? 1 : 0;
        const int atSource = seen.atSource.value(seed.id);
        const QString where = QStringLiteral("%1: waiting %2, archived %3").arg(seed.id).arg(waiting).arg(archived);
        // Example: an id in deleted_ found archived again is told as having come back; otherwise
        // two copies anywhere in the store count as stored twice. Either way the id becomes
        // broken.
        if (deleted && waiting + archived > 0)
            Broken(round, QStringLiteral("deleted record came back"), seed.id, where);
        else if (waiting + archived > 1)
            Broken(round, QStringLiteral("submission stored twice"), seed.id, where);
        // Lost only when it is nowhere: not waiting, not archived, not deleted and not at the
        // source.
        if (waiting + archived + deleted + atSource == 0)
            Broken(round, QStringLiteral("submission lost"), seed.id, seed.id);
        // Still at the source while already stored is not a violation; the id is counted once for
        // Figures.
        if (atSource > 0 && waiting + archived + deleted > 0)
            leftAtSource_.insert(seed.id);
    }
    for (const auto* ids : {&seen.store.waiting, &seen.store.archived})
        for (auto it = ids->cbegin(); it != ids->cend(); ++it)
            if (!known.contains(it.key()))
                Violation(round, QStringLiteral("unknown record stored"), it.key(), it.key());
}

bool TortureLedger::FiledBySend(const QString& id, const Seen& seen) const
{
    // Example: a form archived by a send and later deleted still counts as filed by the send; a
    // form archived by a Move never does.
    return (seen.store.archived.value(id) > 0 || deleted_.contains(id)) && !moved_.contains(id);
}

void TortureLedger::CheckReplies(const Round& round, const Seen& seen)
{
    // Stays -1 when this round sent no reply.
    qsizetype lastOfRound = -1;
    for (qsizetype i = round.sentBefore; i < seen.sent.size(); ++i)
        if (seen.sent.at(i).subject == ReplySubject)
            lastOfRound = i;
    QStringList unfiled;
    for (const Seed& seed : world_.Seeds()) {
        if (broken_.contains(seed.id))
            continue;
        const int replies = seen.replies.value(seed.id);
        const bool filed = FiledBySend(seed.id, seen);
        if (filed && replies == 0)
            Violation(round, QStringLiteral("form filed by a send without a reply at the server"), seed.id, seed.id);
        // Example: 2 replies, filed once and none accepted before leaves 1 extra, so the id is
        // unfiled.
        if (replies - (filed ? 1 : 0) - inFlight_.value(seed.id) > 0)
            unfiled.append(seed.id);
    }
    // The one reply the server took in the moment of the kill, before the worker could note it:
    // the last reply of a killed send.
    const bool inFlight = round.command == Command::Send && round.run.killed && unfiled.size() == 1
        && seen.lastReply.value(unfiled.first(), -2) == lastOfRound;
    for (const QString& id : unfiled) {
        if (!inFlight) {
            const int replies = seen.replies.value(id);
            Violation(round, QStringLiteral("reply at the server more often than filed"), {},
                      QStringLiteral("%1: %2 replies, %3 (%4 taken in the moment of a kill before)")
                          .arg(id).arg(replies)
                          .arg(FiledBySend(id, seen) ? QStringLiteral("filed by a send") : QStringLiteral("not filed"))
                          .arg(inFlight_.value(id)));
        }
        // The current surplus is accepted whether it was told or not, so only a newer extra reply
        // is told in later rounds.
        inFlight_[id] = seen.replies.value(id) - (FiledBySend(id, seen) ? 1 : 0);
    }
    if (inFlight)
        ++inFlightTotal_;
}

void TortureLedger::CheckBulk(const Round& round, const Seen& seen)
{
    QStringList planned;
    if (round.command != Command::Bulk || !PlanOf(round.run, Command::Bulk, planned))
        return;
    QHash<QString, int> got;
    // Bulk messages of this round are counted per lower-cased recipient, to match the planned
    // addresses without regard to case.
    for (qsizetype i = round.sentBefore; i < seen.sent.size(); ++i)
        if (seen.sent.at(i).subject == BulkSubject)
            ++got[seen.sent.at(i).recipient.toLower()];
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        if (!planned.contains(it.key(), Qt::CaseInsensitive) || it.value() > 1)
            Violation(round, QStringLiteral("bulk message to a record not checked, or twice"), {},
                      QStringLiteral("%1: %2 messages").arg(it.key()).arg(it.value()));
    // Only a completed run must reach every planned address; a killed one may stop part way.
    if (round.run.Completed())
        for (const QString& email : planned)
            if (got.value(email.toLower()) == 0)
                Violation(round, QStringLiteral("completed bulk message missed a checked record"), {}, email);
}

void TortureLedger::CheckKeptCopies(const Round& round, const Seen& seen)
{
    for (const Seed& seed : world_.Seeds()) {
        if (broken_.contains(seed.id))
            continue;
        // A form filed by a send needs exactly one kept form and one kept reply; any other form
        // needs none.
        const int expected = FiledBySend(seed.id, seen) ? 1 : 0;
        const int forms = seen.store.keptForms.value(seed.id);
        const int replies = seen.store.keptReplies.value(seed.id);
        if (forms != expected || replies != expected)
            Violation(round, QStringLiteral("kept copies differ from the forms filed by a send"), seed.id,
                      QStringLiteral("%1: submperm.vdb %2, replperm.vdb %3, expected %4")
                          .arg(seed.id).arg(forms).arg(replies).arg(expected));
    }
}

void TortureLedger::CheckFinal()
{
    Round final;
    // The round number -1 and the zero exit codes with killed false let this synthetic round read
    // as completed in the violation texts.
    final.number = -1;
    final.command = QStringLiteral("final");
    final.run.exitCode = 0;
    final.opening.exitCode = 0;
    const Seen seen = Look();
    for (const Seed& seed : world_.Seeds()) {
        // After a receive without new mail nothing may stay at the source; after the final send no
        // form may wait.
        if (seen.atSource.value(seed.id) > 0)
            Violation(final, QStringLiteral("left in the mailbox after the final receive"), seed.id, seed.id);
        if (seen.store.waiting.value(seed.id) > 0)
            Violation(final, QStringLiteral("form waiting after the final send"), seed.id, seed.id);
    }
    if (!seen.store.outbox.isEmpty())
        Violation(final, QStringLiteral("outbox not empty after the final send"), {},
                  QStringList(seen.store.outbox.keys()).join(u' '));
    int archived = 0, replies = 0, bulk = 0;
    for (const int n : seen.store.archived)
        archived += n;
    for (const SentMessage& m : seen.sent)
        (m.subject == ReplySubject ? replies : bulk) += 1;
    // The waiting and still-in-the-mailbox figures are the numbers of ids in those maps, not
    // summed counts; Figures prints this text through FinalTotals.
    finalTotals_ = QStringLiteral("final totals: %1 submissions: %2 archived (%3 of them moved), %4 deleted, %5 waiting, "
                                  "%6 still in the mailbox; %7 replies and %8 bulk messages at the SMTP server\n")
                       .arg(world_.Seeds().size()).arg(archived).arg(moved_.size()).arg(deleted_.size())
                       .arg(seen.store.waiting.size()).arg(seen.atSource.size()).arg(replies).arg(bulk);
}

} // namespace velmora::torture
