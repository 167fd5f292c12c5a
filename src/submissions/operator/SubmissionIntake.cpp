#include "submissions/operator/SubmissionIntake.h"

#include "mail/MailConversions.h"
#include "shell/RecordCodec.h"
#include "submissions/BodyFormat.h"
#include "submissions/operator/OperatorState.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

SubmissionIntake::SubmissionIntake(const OperatorState& state)
{
    // Up to 100,000 waiting forms and a million archived records: the lines are split, not
    // decoded, and keyed by the stored date text, which is what the codec writes for a unit's date.
    for (const QString& line : state.SubmissionList)
        AddStoredKey(line, 0, 3, 8);
    for (const QString& line : LoadLineList(state.DbMainPath))
        AddStoredKey(line, 0, 2, 4);
}

void SubmissionIntake::AddStoredKey(const QString& line, int id, int email, int date)
{
    const QList<QStringView> pieces = QStringView(line).split(FieldTerminator);
    if (pieces.size() > date)
        known_.insert(pieces[id].toString() + FieldTerminator + pieces[email].toString() + FieldTerminator
                      + pieces[date].toString());
}

QString SubmissionIntake::Key(const QString& id, const QString& email, const QDateTime& date)
{
    // Dates compare as stored (seconds precision), so a record read back matches the unit it
    // came from.
    return id + FieldTerminator + email + FieldTerminator + DateTimeToRecordText(date);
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
        const QString key = Key(submission.Id, submission.Email, submission.Date);
        if (known_.contains(key))
            continue;
        known_.insert(key);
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
