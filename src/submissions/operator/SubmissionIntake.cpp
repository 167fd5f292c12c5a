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
    for (const QString& line : state.SubmissionList) {
        const auto waiting = DecodeRecord<RMailUnitIn>(line);
        known_.insert(Key(waiting.Id, waiting.Email, waiting.Date));
    }
    // The archive may hold a million records: its lines are split, not decoded, and keyed by
    // the stored date text, which is what the codec writes for the unit's date.
    for (const QString& line : LoadLineList(state.DbMainPath)) {
        const QList<QStringView> pieces = QStringView(line).split(FieldTerminator);
        if (pieces.size() >= 5)
            known_.insert(pieces[0].toString() + FieldTerminator + pieces[2].toString() + FieldTerminator
                          + pieces[4].toString());
    }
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
