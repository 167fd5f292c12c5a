#pragma once
// Filing sent replies: each accepted reply leaves the outbox; its submission (the last line of
// SubmissionList with the reply's SubmissionId) leaves the list and becomes a database record;
// with "KeepOutput" / "KeepInput" set to "yes" the reply / submission lines are also kept.
// Replies that were not accepted stay in the outbox. The files are written in the order
// replperm.vdb, repltemp.vdb, dbmain.vdb, submperm.vdb, submtemp.vdb; a write that fails raises
// StoreWriteError and the later files are not written.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class SentReplyJournal;
struct OperatorState;

class ReplyFiling {
public:
    // accepted[i] tells whether ReplyList[i] was accepted; a shorter mask counts as "no".
    // Gives the number of replies filed; filedSubmissions (when given) receives the Ids of the
    // submissions that moved to the database, in order. With a journal, the replies kept in
    // replperm.vdb are noted there, and replies it notes as kept already are not kept again.
    static int File(OperatorState& state, const QList<bool>& accepted, QStringList* filedSubmissions = nullptr,
                    const SentReplyJournal* journal = nullptr);
};

} // namespace velmora
