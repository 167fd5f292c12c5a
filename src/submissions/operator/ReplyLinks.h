#pragma once
// How submissions and their prepared replies find each other: a reply belongs to the submission
// whose Id equals its SubmissionId (exact comparison). Each helper builds one hash index, so a
// command that walks many submissions never scans the reply list once per submission.

#include "foundation/StoreFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace velmora {

class ReplyLinks {
public:
    // Indexes the SubmissionId of every reply line, as the record codec reads it (a line that is
    // no whole record has an empty one).
    explicit ReplyLinks(const LineList& replies);

    // True when at least one reply belongs to the submission.
    [[nodiscard]] bool HasReply(const QString& submissionId) const { return indices_.contains(submissionId); }
    // Marks for removal the last reply of the submission that is not marked yet (one per call,
    // as removing "the reply" one submission at a time does). False when none is left.
    bool MarkLastReply(const QString& submissionId);
    // The replies without the marked lines, in order.
    [[nodiscard]] LineList Remaining(const LineList& replies) const;
    [[nodiscard]] bool AnyMarked() const { return !marked_.isEmpty(); }

private:
    QHash<QString, QList<qsizetype>> indices_; // ascending line indices per SubmissionId
    QSet<qsizetype> marked_;
};

} // namespace velmora
