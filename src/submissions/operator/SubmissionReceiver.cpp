#include "submissions/operator/SubmissionReceiver.h"

#include "mail/agents/IncomingRoute.h"
#include "mail/auth/OAuthServerSignIn.h"
#include "mail/transport/MailRunGuard.h"
#include "foundation/StoreError.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "submissions/operator/LoadingWindowPort.h"
#include "submissions/operator/OperatorFiles.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionIntake.h"
#include "foundation/TextUtils.h"

#include <QStringList>
#include <QFileInfo>

namespace velmora {

namespace {

// The second line of a failed receive: what went wrong, with the server's own reply.
QString FailureCause(const MailResult& result)
{
    QString cause = result.text;
    if (!result.serverReply.isEmpty() && !cause.contains(result.serverReply))
        cause += (cause.isEmpty() ? QString() : QStringLiteral(" ")) + result.serverReply;
    return cause.trimmed();
}

} // namespace

SubmissionReceiver::SubmissionReceiver(OperatorState& state, CommandRegistry& commands, Ports ports)
    : state_(state), commands_(commands), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actSubmMain02"), [this] { Receive(); });
}

SubmissionReceiver::~SubmissionReceiver()
{
    // The window may outlive this: its commands must not reach it any more.
    for (const QString& name : {
        QStringLiteral("actSubmMain02"),
    })
        commands_.SetHandler(name, {});
}

void SubmissionReceiver::Receive()
{
    // The window stays usable during a POP3 run: a second "Receive submissions" pressed meanwhile
    // must not reset the figures of the run in progress.
    if (MailRunGuard::isActive()) {
        (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted,
                                        QStringLiteral("Another mail run is in progress."));
        return;
    }
    stored_ = 0;
    wrote_ = false;
    runProfileId_ = state_.CurrentProfile.Id;
    deleteFlag_ = state_.ProfileSettings.GetValue(SettingName::DelOrder) == QLatin1String("read");
    // With "read" the messages are deleted at the source only once they are stored here.
    IncomingRouteSteps steps;
    steps.store = [this](const TMailUnitList& accepted, QString& error) { return StoreWithoutThrowing(accepted, error); };
    steps.agentStarts = [this] { ports_.loading.ShowLoading(); };
    steps.agentEnds = [this] { ports_.loading.CloseLoading(); };
    Pop3ReceiveOptions options = pop3Options_;
    options.progress = ports_.progress;
    TMailUnitList list;
    const IncomingOutcome outcome = ReceiveThroughRoute(state_.IncomingRoute, state_.CurrentProfile.Id, deleteFlag_,
                                                        list, steps, ports_.agents, options);
    // A refresh token the provider renewed during the run is kept for the next start.
    if (state_.IsOpen && state_.CurrentProfile.Id == runProfileId_)
        (void)KeepRenewedSignIn(runProfileId_, state_.IncomingRoute);
    if (!outcome.ok()) {
        // A local agent that failed while being read ends the command with its own text.
        if (outcome.started && outcome.result.kind == MailErrorKind::Agent)
            throw MailError(outcome.result);
        ShowFailure(outcome.result);
        // Stored before the run failed (the delete step broke off): the list shows what is stored.
        if (wrote_)
            commands_.Run(QStringLiteral("actSubm_ListContent"));
        return;
    }
    if (deleteFlag_ && outcome.deleting.ok())
        ForgetPendingDeletions();
    Finish(outcome.deleting);
}

void SubmissionReceiver::ForgetPendingDeletions()
{
    const QString path = JoinPath(state_.ProfileFolder, QString::fromLatin1(SubmissionIntake::PendingDeletionsFile));
    if (!QFileInfo::exists(path))
        return;
    // Best effort: a list that stays only names forms that are stored, so the same messages, were
    // they ever fetched again, would be left out once more.
    try {
        StoreCommit commit(state_.ProfileFolder);
        commit.Remove(path);
        commit.Commit();
    } catch (const std::exception&) {
    }
}

void SubmissionReceiver::Store(const TMailUnitList& units)
{
    // The window stays usable during a run: when operator mode was left or opened for another
    // profile meanwhile, these messages are not stored anywhere (and so not deleted at the source).
    if (!state_.IsOpen || state_.CurrentProfile.Id != runProfileId_)
        throw StoreWriteError(QStringLiteral("Operator mode was left while submissions were being received. Nothing "
                                             "was stored or deleted; receive them again.")
                                  .toStdString());
    const SubmissionIntake intake(state_, units);
    const LineList added = intake.NewLines();
    if (!added.isEmpty()) {
        OperatorLines lines = state_.SubmissionList;
        lines.append(added);
        StoreCommit commit(state_.ProfileFolder);
        commit.Replace(state_.SubmTempPath, lines.Joined());
        // Until the server has deleted them, these forms are listed as stored: a run cut short
        // before its deletions must not store them again later (after they were archived and
        // their records deleted, say).
        if (deleteFlag_)
            commit.AppendLines(JoinPath(state_.ProfileFolder, QString::fromLatin1(SubmissionIntake::PendingDeletionsFile)),
                               intake.NewSourceKeys());
        CommitOperatorFiles(state_, commit);
        state_.SubmissionList = std::move(lines);
    }
    stored_ = int(added.size());
    wrote_ = true;
}

bool SubmissionReceiver::StoreWithoutThrowing(const TMailUnitList& units, QString& error)
{
    // Called from inside the POP3 run, where nothing may throw.
    try {
        Store(units);
        return true;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return false;
    }
}

void SubmissionReceiver::ShowFailure(const MailResult& result)
{
    QString text;
    if (result.kind == MailErrorKind::Store) {
        // Nothing was deleted at the server: the write that failed is what the user must fix.
        text = result.text;
    } else {
        text = QString::fromLatin1(RejectedText);
        const QString cause = FailureCause(result);
        if (result.kind != MailErrorKind::Cancelled && !cause.isEmpty())
            text += QStringLiteral("\n") + cause;
    }
    // The run broke off after the store (while deleting at the server): what is stored is kept.
    if (wrote_)
        text += QStringLiteral("\nYou have %1 new submissions; they are stored but not deleted at the server.").arg(stored_);
    (void)ports_.messages.GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

void SubmissionReceiver::Finish(const MailResult& deleting)
{
    const QString text = stored_ == 0 ? QStringLiteral("No new submissions were found.")
                                      : QStringLiteral("You have %1 new submissions.").arg(stored_);
    (void)ports_.messages.GetAnswer(MessageKinds::Info, MessageKinds::Completed, text);
    commands_.Run(QStringLiteral("actSubm_ListContent"));
    // The forms are stored and listed; what could not be deleted stays in the agent's Inbox.
    if (!deleting.ok())
        throw MailError(deleting);
}

} // namespace velmora
