/*
 * Decides which received mail units become new submission lines. The constructor converts every
 * unit, collects both its raw Id and its digested Id, and loads the pending-deletion keys. It then
 * looks those Ids up once among the waiting lines and the dbmain.vdb records, filling stored_.
 * Take runs per unit in order and appends to newLines_, newKeys_ and stored_, so a form repeated
 * within one batch is found stored by its second copy.
 */
#include "submissions/operator/SubmissionIntake.h"

#include "mail/message/MailAcceptance.h"
#include "mail/message/MailConversions.h"
#include "foundation/RecordCodec.h"
#include "foundation/TextUtils.h"
#include "foundation/BodyFormat.h"
#include "submissions/operator/EmailCorrection.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/operator/SubmissionDisposal.h"

namespace velmora {
namespace {

// The fields of a line (each piece before a terminator).
QStringList Pieces(const QString& line)
{
    QStringList pieces = line.split(FieldTerminator);
    pieces.removeLast(); // the text behind the last terminator
    return pieces;
}

QString IdOf(const QString& line)
{
    const qsizetype end = line.indexOf(FieldTerminator);
    // A line with no terminator, or one that starts with it, has an empty Id.
    return end > 0 ? line.left(end) : QString();
}

// Email (3), Name (4) and Date (5) of an archive record, as stored.
constexpr qsizetype ArchiveEmail = 2;
constexpr qsizetype ArchiveDate = 4;

bool SameArchivedFields(const QStringList& stored, const QStringList& received)
{
    // Records with fewer than five pieces never match, so a short line is never taken as the same
    // form.
    if (stored.size() <= ArchiveDate || received.size() <= ArchiveDate)
        return false;
    for (qsizetype i = ArchiveEmail; i <= ArchiveDate; ++i) {
        if (stored[i] != received[i])
            return false;
    }
    return true;
}

} // namespace

SubmissionIntake::SubmissionIntake(const OperatorState& state, const TMailUnitList& units)
{
    QSet<QString> ids;
    received_.reserve(units.size());
    for (const auto& unit : units) {
        received_.push_back(ToSubmission(*unit));
        ids.insert(received_.back().Id);
        // Both Ids are looked up because Take may store the form under its digested Id.
        ids.insert(DigestedFormId(received_.back().Id, received_.back().Body));
    }
    // With nothing received, no file is read.
    if (received_.empty())
        return;
    for (const QString& key : LoadLineList(JoinPath(state.ProfileFolder, QString::fromLatin1(PendingDeletionsFile))))
        pendingDeletion_.insert(key);
    IndexWaiting(state.SubmissionList, ids);
    IndexArchived(state.DbMainPath, ids);
    for (const RMailUnitIn& received : received_)
        Take(received);
}

RMailUnitIn SubmissionIntake::ToSubmission(const TMailUnit& unit)
{
    RMailUnitIn submission = MailUnitToSubmission(unit);
    submission.Email = GetFieldValue(QStringLiteral("email"), submission.Body).trimmed();
    submission.Name = GetFieldValue(QStringLiteral("name"), submission.Body);
    // A Name of only blanks falls back to the Email; a non-blank Name keeps its surrounding
    // blanks.
    if (submission.Name.trimmed().isEmpty())
        submission.Name = submission.Email;
    return submission;
}

void SubmissionIntake::IndexWaiting(const OperatorLines& lines, const QSet<QString>& ids)
{
    // Up to 100,000 waiting forms: only the lines with one of the Ids are decoded.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString id = lines.Key(i);
        if (!id.isEmpty() && ids.contains(id))
            stored_[id].waiting.append(DecodeRecord<RMailUnitIn>(lines.at(i)));
    }
}

void SubmissionIntake::IndexArchived(const QString& dbMainPath, const QSet<QString>& ids)
{
    for (const QString& line : ArchivedIdIndex::LinesWithIds(dbMainPath, ids))
        stored_[IdOf(line)].archived.append(Pieces(line));
}

bool SubmissionIntake::SameFormStored(const RMailUnitIn& received) const
{
    const auto found = stored_.constFind(received.Id);
    if (found == stored_.cend())
        return false;
    const QString body = FormBodyAsStored(received.Body);
    for (const RMailUnitIn& waiting : found->waiting) {
        const QString stored = FormBodyAsStored(waiting.Body);
        if (stored == body || stored == FormBodyAsStored(EmailCorrection::BodyWithEmail(received.Body, waiting.Email)))
            return true;
    }
    if (found->archived.isEmpty())
        return false;
    // The received form passes through the same archiving rule and encoder as a real archive
    // record, so its pieces line up field by field with the stored ones.
    const QStringList archived = Pieces(EncodeRecord(SubmissionDisposal::ArchiveRecord(received)));
    for (const QStringList& stored : found->archived) {
        if (SameArchivedFields(stored, archived))
            return true;
    }
    return false;
}

void SubmissionIntake::Take(const RMailUnitIn& received)
{
    const QString sourceKey = DigestedFormId(received.Id, received.Body);
    if (pendingDeletion_.contains(sourceKey))
        return; // stored by an earlier run that did not get to delete it at the source
    RMailUnitIn submission = received;
    // An Id not stored anywhere is kept as the message's own Id.
    if (IsStored(submission.Id)) {
        if (SameFormStored(submission))
            return;
        // Another form under a stored Id: its own Id, the same each time this message comes.
        submission.Id = DigestedFormId(received.Id, received.Body);
        if (IsStored(submission.Id))
            return; // the digest covers the body: this very form is stored
    }
    newLines_.append(EncodeRecord(submission));
    newKeys_.append(sourceKey);
    // The line is decoded back from its encoding, so later units in this batch compare against the
    // form exactly as it will be stored.
    stored_[submission.Id].waiting.append(DecodeRecord<RMailUnitIn>(newLines_.last()));
}

} // namespace velmora
