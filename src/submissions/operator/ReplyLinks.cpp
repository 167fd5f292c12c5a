/*
 * Pairs reply lines with submissions by the SubmissionId each line carries. The constructor groups
 * line indices by that Id, MarkLastReply moves the highest unmarked index of one Id into a marked
 * set, and Remaining copies the list without those indices. Remaining must get the same list the
 * constructor indexed, because the marks are positions in that list.
 */
#include "submissions/operator/ReplyLinks.h"

#include "foundation/RecordCodec.h"


namespace velmora {
namespace {

constexpr qsizetype MailOutPieces = 14;

// The SubmissionId (the second piece) DecodeRecord<RMailUnitOut> gives the line, empty for a line
// that is no whole record, without decoding its other thirteen pieces.
QString SubmissionIdOf(const QString& line)
{
    const QStringView text(line);
    // A whole record ends with a terminator and holds at least fourteen; anything shorter yields
    // the empty Id.
    if (text.isEmpty() || text.back() != FieldTerminator || text.count(FieldTerminator) < MailOutPieces)
        return {};
    const qsizetype start = text.indexOf(FieldTerminator) + 1;
    const qsizetype end = text.indexOf(FieldTerminator, start);
    QString id = text.sliced(start, end - start).toString();
    id.replace(LineBreakMark, QLatin1String("\r\n"));
    return id;
}

} // namespace

ReplyLinks::ReplyLinks(const LineList& replies)
{
    indices_.reserve(replies.size());
    for (qsizetype i = 0; i < replies.size(); ++i)
        indices_[SubmissionIdOf(replies[i])].append(i);
}

bool ReplyLinks::MarkLastReply(const QString& submissionId)
{
    const auto found = indices_.find(submissionId);
    if (found == indices_.end() || found->isEmpty())
        return false;
    marked_.insert(found->takeLast());
    // Taking from the back marks the highest index, and an emptied entry is erased so that
    // HasReply turns false.
    if (found->isEmpty())
        indices_.erase(found);
    return true;
}

LineList ReplyLinks::Remaining(const LineList& replies) const
{
    if (marked_.isEmpty())
        return replies;
    LineList kept;
    kept.reserve(replies.size() - marked_.size());
    for (qsizetype i = 0; i < replies.size(); ++i) {
        if (!marked_.contains(i))
            kept.append(replies[i]);
    }
    return kept;
}

} // namespace velmora
