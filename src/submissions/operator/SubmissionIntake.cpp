#include "submissions/operator/SubmissionIntake.h"

#include "mail/message/MailConversions.h"
#include "shell/foundation/RecordCodec.h"
#include "submissions/BodyFormat.h"
#include "submissions/operator/OperatorState.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

SubmissionIntake::SubmissionIntake(const OperatorState& state)
{
    // Up to 100,000 waiting forms and a million archived records: only the Id of each line is
    // read, nothing is decoded. Both kinds keep the Id unfolded in their first field.
    for (const QString& line : state.SubmissionList)
        AddStoredId(line);
    for (const QString& line : LoadLineList(state.DbMainPath))
        AddStoredId(line);
}

void SubmissionIntake::AddStoredId(const QString& line)
{
    const qsizetype end = line.indexOf(FieldTerminator);
    if (end > 0)
        known_.insert(line.left(end));
}

RMailUnitIn SubmissionIntake::ToSubmission(const TMailUnit& unit)
{
    RMailUnitIn submission = MailUnitToSubmission(unit);
    submission.Email = GetFieldValue(QStringLiteral("email"), submission.Body);
    submission.Name = GetFieldValue(QStringLiteral("name"), submission.Body);
    if (submission.Name.trimmed().isEmpty())
        submission.Name = submission.Email;
    return submission;
}

int SubmissionIntake::AppendNew(const TMailUnitList& units, LineList& lines)
{
    int added = 0;
    for (const auto& unit : units) {
        const RMailUnitIn submission = ToSubmission(*unit);
        if (known_.contains(submission.Id))
            continue;
        known_.insert(submission.Id);
        lines.append(EncodeRecord(submission));
        ++added;
    }
    return added;
}

bool SubmissionIntake::Write(const OperatorState& state, const LineList& lines, QString& error)
{
    const QString folder = QFileInfo(state.SubmTempPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder of the profile could not be created: %1").arg(folder);
        return false;
    }
    if (!SaveLineList(state.SubmTempPath, lines)) {
        error = QStringLiteral("The file could not be written: %1").arg(state.SubmTempPath);
        return false;
    }
    return true;
}

} // namespace velmora
