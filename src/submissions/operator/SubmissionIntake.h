#pragma once
// Turning received mail units into submission lines. A submission is stored once: a unit whose
// Id (the message's identifier) is already stored, for a form waiting in submtemp.vdb or for a
// record archived in dbmain.vdb, is left out when it is the same form:
//  - waiting: the stored Body equals the received one (as the store keeps it), or equals it once
//    the "email" section carries the stored Email (the form's e-mail was corrected);
//  - archived only (dbmain.vdb keeps no body): the record's Email, Name and Date equal the
//    received ones as stored.
// Another form that reuses a stored Id is a form of its own: it is stored under DigestedFormId
// (the Id, "~" and a digest of its body), which the same message received again finds stored.
// A unit left out is stored already, so its message may go at the source. So is a unit whose
// source key (DigestedFormId of its Message-Id and body) is in the profile's list of forms stored
// but not yet deleted at the source (srcdel.vdb, see PendingDeletionsFile): a run with "DelOrder"
// "read" that ended after the store and before the server deleted them left them there, and the
// form may have been archived and its record deleted since; it must not come back.

#include "mail/message/TMailUnit.h"
#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace velmora {

class OperatorLines;
struct OperatorState;

class SubmissionIntake {
public:
    // Looks up the Ids these units may be stored under among the waiting submissions and in
    // dbmain.vdb (through its Id index when that is current, else read from its bytes; only the
    // lines with those Ids decoded). Throws StoreReadError when dbmain.vdb exists but cannot be
    // read.
    SubmissionIntake(const OperatorState& state, const TMailUnitList& units);

    // The submission record of a received unit: Email from the body's "email" section with the
    // blanks, CR and LF around it trimmed; Name from the "name" section, the Email when blank.
    [[nodiscard]] static RMailUnitIn ToSubmission(const TMailUnit& unit);

    // The lines of the forms not stored yet, in list order, each with the Id it is stored under.
    [[nodiscard]] LineList NewLines() const { return newLines_; }
    // The source keys of those forms, for the list of forms awaiting deletion at the source.
    [[nodiscard]] LineList NewSourceKeys() const { return newKeys_; }

    // The file (in the profile folder) listing, one per line, the source keys of forms stored by a
    // run that deletes at the source, until that run has deleted them.
    static constexpr const char* PendingDeletionsFile = "srcdel.vdb";

private:
    struct Stored {
        QList<RMailUnitIn> waiting;   // submissions with this Id (submtemp.vdb and this batch)
        QList<QStringList> archived;  // the pieces of dbmain.vdb records with this Id
    };

    void IndexWaiting(const OperatorLines& lines, const QSet<QString>& ids);
    void IndexArchived(const QString& dbMainPath, const QSet<QString>& ids);
    [[nodiscard]] bool IsStored(const QString& id) const { return stored_.contains(id); }
    [[nodiscard]] bool SameFormStored(const RMailUnitIn& received) const;
    void Take(const RMailUnitIn& received);

    std::vector<RMailUnitIn> received_;
    QHash<QString, Stored> stored_;
    LineList newLines_;
    LineList newKeys_;
    QSet<QString> pendingDeletion_;
};

} // namespace velmora
