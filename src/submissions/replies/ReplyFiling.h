#pragma once
// Filing sent replies. Each accepted reply leaves the outbox; its submission (the last line of
// SubmissionList with the reply's SubmissionId not taken yet) leaves the list and becomes a
// database record; with "KeepOutput" / "KeepInput" set to "yes" the reply / submission lines are
// also kept. Replies that were not accepted stay in the outbox.
//
// Replies are named by their Ids, never by their places in the outbox, so an outbox changed
// since the run began still files exactly the replies that went out. A reply that went out but
// whose line has left the outbox since still files its submission: the visitor was answered.
//
// Everything happens in ONE store commit: repltemp.vdb and submtemp.vdb replaced, the new records
// appended to dbmain.vdb (which is never read or rewritten), the kept lines appended to
// submperm.vdb and replperm.vdb, and the sent-reply journal removed. The lists in memory change
// only after the commit; a failed commit (StoreWriteError) leaves files and memory as they were.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

struct OperatorState;

// One reply the route accepted.
struct AcceptedReply {
    QString replyId;
    QString submissionId;
    QString line; // the line as it was sent; empty when only the journal knows of the reply
};

class ReplyFiling {
public:
    struct Result {
        int repliesRemoved = 0;          // lines that left the outbox
        QStringList filedSubmissions;    // Ids of the submissions that moved to the database, in order
    };

    // The accepted replies in the order they went out (duplicates of a reply Id count once).
    static Result File(OperatorState& state, const QList<AcceptedReply>& accepted);
};

} // namespace velmora
