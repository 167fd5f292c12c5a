#pragma once
// "Receive submissions" (actSubmMain02): collects the current profile's new submissions from its
// default incoming source (a POP3 server or a local mail agent) and stores them in submtemp.vdb.
// Nothing is deleted at the source before it is stored: with "DelOrder" "read" the POP3 route
// deletes the accepted messages only after the write has succeeded, and the agent routes are
// read without deleting and cleared afterwards.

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
    [[nodiscard]] bool ReceivePop3(bool deleteFlag);
    [[nodiscard]] bool ReceiveFromAgent(bool deleteFlag);
    [[nodiscard]] bool Store(const TMailUnitList& units, QString& error);
    void DeleteAtAgent(const TMailUnitList& units) const;
    void ShowFailure(const MailResult& result);
    void Finish();

    OperatorState& state_;
    CommandRegistry& commands_;
    Ports ports_;
    Pop3ReceiveOptions pop3Options_;
    QString runProfileId_; // the profile whose run is in progress
    int stored_ = 0;
    bool wrote_ = false;
};

} // namespace velmora
