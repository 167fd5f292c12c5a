#include "database/BulkMessageController.h"

#include "foundation/StatusPort.h"

#include "database/BulkMessage.h"
#include "database/DatabaseMessageEditor.h"
#include "database/DatabaseModeController.h"
#include "database/DatabasePorts.h"
#include "database/DatabaseTexts.h"
#include "database/DbMessagePorts.h"
#include "mail/agents/OutgoingRoute.h"
#include "mail/auth/OAuthServerSignIn.h"
#include "mail/transport/MailError.h"
#include "mail/message/MailConversions.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "composer/ReplyPreflight.h"

namespace velmora {

namespace T = DatabaseTexts;

BulkMessageController::BulkMessageController(DatabaseModeController& mode, CommandRegistry& commands,
                                             DatabaseMessageEditor& editor, Ports ports)
    : state_(mode.State()), commands_(commands), editor_(editor), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actDBmain07"), [this] { PrepareMessage(); });
    commands_.SetHandler(QStringLiteral("actDBmain08"), [this] { SendMessages(); });
}

BulkMessageController::~BulkMessageController()
{
    commands_.SetHandler(QStringLiteral("actDBmain07"), {});
    commands_.SetHandler(QStringLiteral("actDBmain08"), {});
}

void BulkMessageController::Tell(QLatin1String kind, QLatin1String caption, const QString& text)
{
    (void)ports_.messages.GetAnswer(kind, caption, text);
}

void BulkMessageController::PrepareMessage()
{
    if (state_.ResultList.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::NoRecordsInList);
        return;
    }
    const QString routeSender = state_.OutgoingRoute ? state_.OutgoingRoute->SenderEmail : QString();
    editor_.Prepare(state_.PreparedMessage, state_.CurrentProfile.Id, routeSender);
    if (!ports_.editorWindow.RunDbMessageEditor(editor_))
        return;
    state_.PreparedMessage = editor_.Result();
    Tell(T::Info, T::Completed, T::MessagePrepared);
}

std::vector<qsizetype> BulkMessageController::CheckedRecords() const
{
    std::vector<qsizetype> checked;
    for (qsizetype i = 0; i < state_.ResultList.size(); ++i) {
        if (state_.IsChecked(i))
            checked.push_back(i);
    }
    return checked;
}

bool BulkMessageController::Preflight(const Batch& batch)
{
    ReplyPreflight preflight;
    for (qsizetype i = 0; i < batch.recipients.size(); ++i) {
        const RMailUnitOut copy = BulkMessage::CopyFor(batch.prepared, batch.recipients.Pieces(i));
        const QString refusal = preflight.Refusal(copy);
        if (!refusal.isEmpty()) {
            const QString who = copy.RecipientName.isEmpty() ? copy.Id : copy.Id + QStringLiteral(" (") + copy.RecipientName + u')';
            Tell(T::Mistake, T::Restricted, QString(T::NothingSentFor).arg(who, refusal));
            return false;
        }
    }
    return true;
}

void BulkMessageController::SendMessages()
{
    if (state_.ResultList.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::NoRecordsInList);
        return;
    }
    if (state_.PreparedMessage.Id.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::NoMessagePrepared);
        return;
    }
    std::vector<qsizetype> records = CheckedRecords();
    if (records.empty()) {
        Tell(T::Mistake, T::Restricted, T::NoRecordsToSend);
        return;
    }
    if (!state_.OutgoingRoute)
        return;
    // Everything the run needs is copied before it connects: a search, a removal, a new message
    // or leaving the mode while it runs changes nothing of what goes out, or to whom.
    const Batch batch{state_.ResultList.Subset(records), std::move(records), state_.PreparedMessage,
                      *state_.OutgoingRoute, state_.ResultGeneration};
    if (!Preflight(batch))
        return;
    Send(batch);
}

void BulkMessageController::Send(const Batch& batch)
{
    const std::vector<qsizetype>& records = batch.rows;
    const MailUnitSource unitAt = [&batch](size_t n) {
        return MailUnitFromReply(BulkMessage::CopyFor(batch.prepared, batch.recipients.Pieces(static_cast<qsizetype>(n))));
    };
    std::vector<qsizetype> served;
    const auto outcome = SendThroughRoute(batch.route, records.size(), unitAt, ports_.progress, ports_.agents, options_,
                                          [&](size_t n) {
                                              served.push_back(records[n]);
                                              return true;
                                          });
    // A refresh token the provider renewed during the run is kept for the next start.
    RSMTPHost route = batch.route;
    if (KeepRenewedSignIn(state_.CurrentProfile.Id, route) && state_.OutgoingRoute && state_.OutgoingRoute->Id == route.Id)
        state_.OutgoingRoute->OAuthRefreshToken = route.OAuthRefreshToken;
    if (!outcome.started) {
        Tell(T::Mistake, T::Restricted, T::RouteFailed);
        return;
    }
    // A local mail agent that failed on the way ends the command with its own text.
    if (outcome.byAgent && !outcome.ok())
        throw MailError(outcome.result);
    // The served records are unchecked only in the list the run started from; a list found
    // meanwhile keeps its own checks.
    if (served.size() < records.size() && state_.ResultGeneration == batch.generation) {
        for (const qsizetype i : served) {
            if (static_cast<size_t>(i) < state_.Checked.size())
                state_.Checked[static_cast<size_t>(i)] = 0;
        }
        ports_.list.ChecksChanged();
    }
    Report(served.size(), records.size(), outcome.ok() ? QString() : outcome.result.text);
}

void BulkMessageController::Report(size_t sent, size_t total, const QString& error)
{
    if (ports_.status)
        ports_.status->ShowStatus(SentStatusText(static_cast<qsizetype>(sent), "message", "messages"));
    if (sent == total && error.isEmpty()) {
        Tell(T::Info, T::Completed, T::AllSent);
        return;
    }
    const QString count = QString(T::SomeSent).arg(sent).arg(total);
    if (error.isEmpty())
        Tell(T::Info, T::Completed, count);
    else
        Tell(T::Mistake, T::Restricted, error + QStringLiteral("\r\n") + count);
}

} // namespace velmora
