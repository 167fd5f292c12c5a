/*
 * Files the replies a route accepted. The outbox (ReplyList) and the submission list are each
 * indexed by record Id. Each accepted reply flags its outbox line and its matching submission line
 * as gone, and each matched submission becomes an archive record. The lists are only flagged
 * inside the loop, so every index stays valid; the surviving lines are built afterwards. All file
 * changes, including removing the sent-reply journal, are staged in one StoreCommit, and the lists
 * in memory are replaced only once Commit returns.
 */
#include "submissions/replies/ReplyFiling.h"

#include "foundation/RecordCodec.h"
#include "foundation/StoreCommit.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/replies/SentReplyJournal.h"

#include <QHash>
#include <QSet>

namespace velmora {

namespace {

// Exact, case-sensitive comparison: any value other than "yes" reads as off.
bool IsYes(const OperatorState& state, const char* key)
{
    return state.ProfileSettings.GetValue(QLatin1String(key)) == QLatin1String("yes");
}

// Id -> line indices, ascending; the last index not yet taken is the one a search finds.
template <typename Record>
QHash<QString, QList<qsizetype>> IndexBy(const LineList& lines, QString Record::*field)
{
    QHash<QString, QList<qsizetype>> index;
    index.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        index[DecodeRecord<Record>(lines.at(i)).*field].append(i);
    return index;
}

// Takes the first line with the Id from the index (reply Ids are unique in practice).
qsizetype TakeFirst(QHash<QString, QList<qsizetype>>& index, const QString& id)
{
    auto found = index.find(id);
    // takeFirst removes the index, so a second search for the same Id finds the next line. Gives
    // -1 when the Id is absent or all its lines are taken.
    return found == index.end() || found->isEmpty() ? -1 : found->takeFirst();
}

qsizetype TakeLast(QHash<QString, QList<qsizetype>>& index, const QString& id)
{
    auto found = index.find(id);
    return found == index.end() || found->isEmpty() ? -1 : found->takeLast();
}

LineList Without(const LineList& lines, const QList<bool>& removed)
{
    LineList kept;
    kept.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!removed.at(i))
            kept.append(lines.at(i));
    return kept;
}

} // namespace

ReplyFiling::Result ReplyFiling::File(OperatorState& state, const QList<AcceptedReply>& accepted)
{
    const bool keepOutput = IsYes(state, "KeepOutput");
    const bool keepInput = IsYes(state, "KeepInput");
    QHash<QString, QList<qsizetype>> replyIndex = IndexBy(state.ReplyList, &RMailUnitOut::Id);
    QHash<QString, QList<qsizetype>> formIndex = IndexBy(state.SubmissionList, &RMailUnitIn::Id);
    QList<bool> replyGone(state.ReplyList.size(), false);
    QList<bool> formGone(state.SubmissionList.size(), false);
    LineList keptReplies;
    LineList keptForms;
    LineList records;
    Result result;
    QSet<QString> seen;
    for (const AcceptedReply& reply : accepted) {
        // Empty and repeated reply Ids are skipped, so a duplicate in accepted never removes a
        // second outbox line or files a second submission.
        if (reply.replyId.isEmpty() || seen.contains(reply.replyId))
            continue;
        seen.insert(reply.replyId);
        QString line = reply.line;
        QString submissionId = reply.submissionId;
        if (const qsizetype at = TakeFirst(replyIndex, reply.replyId); at >= 0) {
            replyGone[at] = true;
            ++result.repliesRemoved;
            // A reply known only from the journal has no line; the outbox line stands in for it
            // while it is still there.
            if (line.isEmpty())
                line = state.ReplyList.at(at);
            if (submissionId.isEmpty())
                submissionId = DecodeRecord<RMailUnitOut>(state.ReplyList.at(at)).SubmissionId;
        }
        if (keepOutput && !line.isEmpty())
            keptReplies.append(line);
        // Without a submission Id (no Id given and no outbox record), the reply files nothing; a
        // submission that is absent or already taken also gives -1.
        const qsizetype form = submissionId.isEmpty() ? -1 : TakeLast(formIndex, submissionId);
        if (form < 0)
            continue;
        formGone[form] = true;
        if (keepInput)
            keptForms.append(state.SubmissionList.at(form));
        const RMailUnitIn submission = DecodeRecord<RMailUnitIn>(state.SubmissionList.at(form));
        records.append(EncodeRecord(SubmissionDisposal::ArchiveRecord(submission)));
        result.filedSubmissions.append(submission.Id);
    }

    LineList replies = Without(state.ReplyList, replyGone);
    LineList submissions = Without(state.SubmissionList, formGone);
    StoreCommit commit(state.ProfileFolder);
    // Temp files are replaced only when lines left them; the appends and the journal removal are
    // staged every time.
    if (result.repliesRemoved > 0)
        commit.ReplaceLines(state.ReplTempPath, replies);
    if (!result.filedSubmissions.isEmpty())
        commit.ReplaceLines(state.SubmTempPath, submissions);
    commit.AppendLines(state.DbMainPath, records);
    commit.AppendLines(state.SubmPermPath, keptForms);
    commit.AppendLines(state.ReplPermPath, keptReplies);
    commit.Remove(SentReplyJournal(state.ProfileFolder).Path());
    // The Id index of dbmain.vdb follows the filed records, when it was current before.
    ArchivedIdIndex::IndexedAppend index(state.DbMainPath);
    commit.Commit();
    index.Committed();

    // Reached only when Commit returns; if it throws, the lists keep their old lines.
    state.ReplyList = std::move(replies);
    state.SubmissionList = std::move(submissions);
    return result;
}

} // namespace velmora
