#pragma once
// Turning received mail units into submission lines and storing them in submtemp.vdb. A
// submission is stored once: a unit whose Id (the message's identifier, which the routes already
// use to refuse a second copy within one run) equals that of a line waiting in submtemp.vdb or of
// a record archived in dbmain.vdb is left out, so a message that stays at its source does not come
// back with every receive. Email and Date are no part of the key: a corrected e-mail changes the
// stored one, and Outlook Express dates a message by the moment it is read.

#include "mail/message/TMailUnit.h"
#include "shell/foundation/RecordKinds.h"
#include "shell/foundation/StoreFile.h"

#include <QSet>
#include <QString>

namespace velmora {

struct OperatorState;

class SubmissionIntake {
public:
    // Indexes the waiting submissions and the archived records once.
    explicit SubmissionIntake(const OperatorState& state);

    // The submission record of a received unit: Email and Name from the body's "email" and "name"
    // sections; a Name that is blank gets the Email.
    [[nodiscard]] static RMailUnitIn ToSubmission(const TMailUnit& unit);

    // Appends the new submissions of these units to lines (in list order) and gives their number.
    int AppendNew(const TMailUnitList& units, LineList& lines);

    // Writes lines to submtemp.vdb (atomically), creating the profile folder when it is missing.
    // False with the reason in error when the folder or the file cannot be written.
    [[nodiscard]] static bool Write(const OperatorState& state, const LineList& lines, QString& error);

private:
    // Adds the Id of a stored line: its text before the first terminator.
    void AddStoredId(const QString& line);

    QSet<QString> known_;
};

} // namespace velmora
