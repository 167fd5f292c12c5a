/*
 * Sends a batch along the route an SMTP row names. For an agent Id, every unit is built up front
 * and passed to SendAgentMail. For a server row, session settings are derived and RunSmtp asks for
 * each message, which is composed on demand through MimeWriter. Both paths report an
 * OutgoingOutcome: the agent path sets byAgent and, on success, counts every unit accepted, while
 * the SMTP path copies the run's counts and its cancelled and stopped flags.
 */
#include "mail/agents/OutgoingRoute.h"

#include "mail/agents/MailAgentRoutes.h"
#include "mail/message/MimeWriter.h"

#include <QDateTime>

namespace velmora {

namespace {

OutgoingOutcome SendThroughAgent(const RSMTPHost& route, size_t count, const MailUnitSource& unitAt,
                                 ProgressSink& progress, const MailAgentPlatform& agents,
                                 const SmtpAcceptedCallback& onAccepted)
{
    TMailUnitList units;
    // The whole batch exists before the agent sees any of it, whereas SMTP asks unitAt once per
    // message.
    units.reserve(count);
    for (size_t i = 0; i < count; ++i)
        units.push_back(unitAt(i));
    OutgoingOutcome outcome;
    static_cast<RouteOutcome&>(outcome) = SendAgentMail(route.Id, units, progress, agents);
    outcome.byAgent = true;
    if (!outcome.ok())
        return outcome;
    // The agent gives no per-message result, so success counts all units; e.g. count 3 gives
    // accepted 3 and onAccepted for 0, 1 and 2.
    outcome.accepted = count;
    for (size_t i = 0; i < count; ++i) {
        if (onAccepted)
            (void)onAccepted(i);
    }
    return outcome;
}

OutgoingOutcome NotStarted()
{
    OutgoingOutcome outcome;
    outcome.result = MailResult{MailErrorKind::RefusedInput, QStringLiteral("The outgoing route cannot be used."), {}};
    return outcome;
}

} // namespace

OutgoingOutcome SendThroughRoute(const RSMTPHost& route, size_t count, const MailUnitSource& unitAt,
                                 ProgressSink& progress, const MailAgentPlatform& agents,
                                 const SmtpRouteOptions& options, const SmtpAcceptedCallback& onAccepted)
{
    // Undefined also takes the agent path, where SendAgentMail reports it as not started.
    if (MailRouteForId(route.Id) != MailRoute::Server)
        return SendThroughAgent(route, count, unitAt, progress, agents, onAccepted);
    const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, options);
    if (!settings)
        return NotStarted();
    const SmtpMessageSource source = [&](size_t i, ComposedMail& mail) {
        const std::unique_ptr<TMailUnit> unit = unitAt(i);
        // Each message is stamped with the time it is composed, not the time the batch began.
        return MimeWriter::Compose(*unit, route.MailAgent, QDateTime::currentDateTime(), mail);
    };
    std::optional<SmtpRunOutcome> run = RunSmtp(*settings, count, source, progress, onAccepted, options.timeouts);
    if (!run)
        return NotStarted();
    OutgoingOutcome outcome;
    outcome.result = std::move(run->result);
    outcome.started = true;
    outcome.accepted = run->accepted;
    outcome.cancelled = run->cancelled;
    outcome.stopped = run->stopped;
    return outcome;
}

} // namespace velmora
