#include "submissions/replies/ReplyFiling.h"

#include "profiles/StoreWriteError.h"
#include "shell/foundation/RecordCodec.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/replies/SentReplyJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace velmora {

namespace {

bool IsYes(const OperatorState& state, const char* key)
{
    return state.ProfileSettings.GetValue(QLatin1String(key)) == QLatin1String("yes");
}

void Fail(const QString& path)
{
    throw StoreWriteError(QStringLiteral("The file could not be written: %1").arg(path).toStdString());
}

void WriteWhole(const QString& path, const LineList& lines)
{
    if (!SaveLineList(path, lines))
        Fail(path);
}

void AppendAll(const QString& path, const LineList& lines)
{
    for (const QString& line : lines)
        if (!AppendLine(path, line))
            Fail(path);
}

// Submission Id -> its line indices, ascending; the last one not yet taken is the one found.
QHash<QString, QList<qsizetype>> SubmissionIndex(const LineList& submissions)
{
    QHash<QString, QList<qsizetype>> index;
    index.reserve(submissions.size());
    for (qsizetype i = 0; i < submissions.size(); ++i)
        index[DecodeRecord<RMailUnitIn>(submissions.at(i)).Id].append(i);
    return index;
}

// Writes in the order that never leaves a reply sent twice or a form without its record:
// replperm.vdb, repltemp.vdb, dbmain.vdb, submperm.vdb, submtemp.vdb.
void WriteFiled(OperatorState& state, const SentReplyJournal* journal, const QStringList& keptReplyIds)
{
    AppendAll(state.ReplPermPath, state.KeptReplyList);
    if (journal)
        (void)journal->MarkKept(keptReplyIds);
    WriteWhole(state.ReplTempPath, state.ReplyList);
    if (QFileInfo(QFileInfo(state.DbMainPath).path()).isDir())
        WriteWhole(state.DbMainPath, state.DatabaseList);
    AppendAll(state.SubmPermPath, state.KeptSubmissionList);
    WriteWhole(state.SubmTempPath, state.SubmissionList);
    state.KeptSubmissionList.clear();
    state.KeptReplyList.clear();
    // dbmain.vdb is read for this write only; the archive is not kept in memory afterwards.
    state.DatabaseList.clear();
}

} // namespace

int ReplyFiling::File(OperatorState& state, const QList<bool>& accepted, QStringList* filedSubmissions,
                      const SentReplyJournal* journal)
{
    const bool keepOutput = IsYes(state, "KeepOutput");
    const QSet<QString> keptBefore = journal ? journal->KeptIds() : QSet<QString>();
    QStringList keptReplyIds;
    const bool keepInput = IsYes(state, "KeepInput");
    state.DatabaseList = LoadLineList(state.DbMainPath);
    state.KeptSubmissionList.clear();
    state.KeptReplyList.clear();
    QHash<QString, QList<qsizetype>> index = SubmissionIndex(state.SubmissionList);
    QList<bool> removed(state.SubmissionList.size(), false);
    LineList remaining;
    int filed = 0;
    for (qsizetype i = 0; i < state.ReplyList.size(); ++i) {
        const QString& line = state.ReplyList.at(i);
        if (!accepted.value(i, false)) {
            remaining.append(line);
            continue;
        }
        ++filed;
        state.CurrentReply = DecodeRecord<RMailUnitOut>(line);
        if (keepOutput && !keptBefore.contains(state.CurrentReply.Id)) {
            state.KeptReplyList.append(line);
            keptReplyIds.append(state.CurrentReply.Id);
        }
        auto found = index.find(state.CurrentReply.SubmissionId);
        if (found == index.end() || found->isEmpty())
            continue;
        const qsizetype at = found->takeLast();
        removed[at] = true;
        if (keepInput)
            state.KeptSubmissionList.append(state.SubmissionList.at(at));
        state.CurrentSubmission = DecodeRecord<RMailUnitIn>(state.SubmissionList.at(at));
        state.DatabaseList.append(EncodeRecord(SubmissionDisposal::ArchiveRecord(state.CurrentSubmission)));
        if (filedSubmissions)
            filedSubmissions->append(state.CurrentSubmission.Id);
    }
    LineList submissions;
    submissions.reserve(state.SubmissionList.size());
    for (qsizetype i = 0; i < state.SubmissionList.size(); ++i)
        if (!removed.at(i))
            submissions.append(state.SubmissionList.at(i));
    state.ReplyList = std::move(remaining);
    state.SubmissionList = std::move(submissions);

    WriteFiled(state, journal, keptReplyIds);
    return filed;
}

} // namespace velmora
