#include "submissions/operator/ReplyLinks.h"

#include "foundation/RecordCodec.h"


namespace velmora {

ReplyLinks::ReplyLinks(const LineList& replies)
{
    for (qsizetype i = 0; i < replies.size(); ++i)
        indices_[DecodeRecord<RMailUnitOut>(replies[i]).SubmissionId].append(i);
}

bool ReplyLinks::MarkLastReply(const QString& submissionId)
{
    const auto found = indices_.find(submissionId);
    if (found == indices_.end() || found->isEmpty())
        return false;
    marked_.insert(found->takeLast());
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
