#pragma once
// "Receive submissions" (actSubmMain02): collects the current profile's new submissions from its
// default incoming source (a POP3 server or a local mail agent) and stores them in submtemp.vdb.
// The new forms (SubmissionIntake: a form found stored is left out) go into submtemp.vdb through
// one StoreCommit, and SubmissionList follows only once it is done. Nothing is deleted at the
// source before it is stored: with "DelOrder" "read" the POP3 route deletes the accepted messages
// only after the commit has succeeded (a failed one deletes nothing and shows the error naming the
// file), and the agent routes are read without deleting and cleared afterwards; an error while
// clearing is shown after the count and the rebuilt list.

#include "mail/pop3/Pop3Receive.h"

#include <QString>

namespace velmora {

class CommandRegistry;
class LoadingWindowPort;
class MailAgentPlatform;
class MessageBoxPort;
class ProgressSink;
struct OperatorState;

class SubmissionReceiver {
public:
    struct Ports {
        MessageBoxPort& messages;
        LoadingWindowPort& loading;
        ProgressSink* progress; // the progress window of POP3 runs; none when null
        const MailAgentPlatform& agents;
    };

    SubmissionReceiver(OperatorState& state, CommandRegistry& commands, Ports ports);
    ~SubmissionReceiver();
    SubmissionReceiver(const SubmissionReceiver&) = delete;
    SubmissionReceiver& operator=(const SubmissionReceiver&) = delete;

    // Connection settings of POP3 runs beyond the stored server entry (trusted certificates,
    // time-outs); the security choice, progress window and store step are filled in per run.
    void SetPop3Options(Pop3ReceiveOptions options) { pop3Options_ = std::move(options); }

    // actSubmMain02.
    void Receive();

    // The sentence of a failed receive, every route and cause alike.
    static constexpr const char* RejectedText =
        "Your settings for the POP3 server were rejected by server. Please correct them and try again.";

private:
    // After a run has deleted at the source everything it stored: the list of forms awaiting
    // deletion there is emptied.
    void ForgetPendingDeletions();
    // Stores the new forms of these units in submtemp.vdb through one commit; throws the
    // store's errors (StoreReadError, StoreWriteError) and changes nothing then.
    void Store(const TMailUnitList& units);
    [[nodiscard]] bool StoreWithoutThrowing(const TMailUnitList& units, QString& error);
    void ShowFailure(const MailResult& result);
    // deleting: a local agent's error while deleting what was stored; shown after the count.
    void Finish(const MailResult& deleting);

    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
    Pop3ReceiveOptions pop3Options_;
    QString runProfileId_; // the profile whose run is in progress
    int stored_ = 0;
    bool wrote_ = false;
    bool deleteFlag_ = false; // this run deletes what it stores at the source
};

} // namespace velmora
