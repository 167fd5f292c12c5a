#include "database/BulkMessageController.h"

#include "database/BulkMessage.h"
#include "database/DatabaseMessageEditor.h"
#include "database/DatabaseModeController.h"
#include "database/DatabasePorts.h"
#include "database/DatabaseTexts.h"
#include "database/DbMessagePorts.h"
#include "mail/agents/MailAgentRoutes.h"
#include "mail/message/MailConversions.h"
#include "shell/core/CommandRegistry.h"
#include "shell/foundation/MessageBoxPort.h"
#include "submissions/replies/ReplyPreflight.h"
#include "submissions/replies/ReplySmtpRun.h"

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

bool BulkMessageController::Preflight(const std::vector<qsizetype>& records)
{
    ReplyPreflight preflight;
    for (const qsizetype i : records) {
        const RecordPieces pieces = state_.ResultList.Pieces(i);
        const RMailUnitOut copy = BulkMessage::CopyFor(state_.PreparedMessage, pieces);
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
    const std::vector<qsizetype> records = CheckedRecords();
    if (records.empty()) {
        Tell(T::Mistake, T::Restricted, T::NoRecordsToSend);
        return;
    }
    if (!state_.OutgoingRoute || !Preflight(records))
        return;
    if (MailRouteForId(state_.OutgoingRoute->Id) == MailRoute::Server)
        SendBySmtp(records);
    else
        SendByAgent(records);
}

void BulkMessageController::SendBySmtp(const std::vector<qsizetype>& records)
{
    const RMailUnitOut prepared = state_.PreparedMessage;
    const RecordLines& results = state_.ResultList;
    const MailUnitSource source = [&](size_t n) {
        return MailUnitFromReply(BulkMessage::CopyFor(prepared, results.Pieces(records[n])));
    };
    std::vector<qsizetype> served;
    const auto outcome = SendEachBySmtp(records.size(), source, *state_.OutgoingRoute, ports_.progress, options_,
                                        [&](size_t n) {
                                            served.push_back(records[n]);
                                            return true;
                                        });
    if (!outcome) {
        Tell(T::Mistake, T::Restricted, T::RouteFailed);
        return;
    }
    if (served.size() < records.size()) {
        for (const qsizetype i : served)
            state_.Checked[static_cast<size_t>(i)] = 0;
        ports_.list.ChecksChanged();
    }
    Report(served.size(), records.size(), outcome->result.ok() ? QString() : outcome->result.text);
}

void BulkMessageController::SendByAgent(const std::vector<qsizetype>& records)
{
    TMailUnitList units;
    units.reserve(records.size());
    for (const qsizetype i : records)
        units.push_back(MailUnitFromReply(BulkMessage::CopyFor(state_.PreparedMessage, state_.ResultList.Pieces(i))));
    if (!SendAgentMail(state_.OutgoingRoute->Id, units, ports_.progress, ports_.agents)) {
        Tell(T::Mistake, T::Restricted, T::RouteFailed);
        return;
    }
    Report(records.size(), records.size(), {});
}

void BulkMessageController::Report(size_t sent, size_t total, const QString& error)
{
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
