#include "mail/agents/OutgoingRoute.h"

#include "mail/agents/MailAgentRoutes.h"
#include "mail/message/MimeWriter.h"

#include <QDateTime>

namespace velmora {

namespace {

std::optional<OutgoingOutcome> SendThroughAgent(const RSMTPHost& route, size_t count, const MailUnitSource& unitAt,
                                                ProgressSink& progress, const MailAgentPlatform& agents,
                                                const SmtpAcceptedCallback& onAccepted)
{
    TMailUnitList units;
    units.reserve(count);
    for (size_t i = 0; i < count; ++i)
        units.push_back(unitAt(i));
    if (!SendAgentMail(route.Id, units, progress, agents))
        return std::nullopt;
    OutgoingOutcome outcome;
    outcome.byAgent = true;
    outcome.accepted = count;
    for (size_t i = 0; i < count; ++i) {
        if (onAccepted)
            (void)onAccepted(i);
    }
    return outcome;
}

} // namespace

std::optional<OutgoingOutcome> SendThroughRoute(const RSMTPHost& route, size_t count, const MailUnitSource& unitAt,
                                                ProgressSink& progress, const MailAgentPlatform& agents,
                                                const SmtpRouteOptions& options, const SmtpAcceptedCallback& onAccepted)
{
    if (MailRouteForId(route.Id) != MailRoute::Server)
        return SendThroughAgent(route, count, unitAt, progress, agents, onAccepted);
    const std::optional<SmtpSessionSettings> settings = SmtpSessionSettingsFor(route, options);
    if (!settings)
        return std::nullopt;
    const SmtpMessageSource source = [&](size_t i, ComposedMail& mail) {
        const std::unique_ptr<TMailUnit> unit = unitAt(i);
        return MimeWriter::Compose(*unit, route.MailAgent, QDateTime::currentDateTime(), mail);
    };
    std::optional<SmtpRunOutcome> run = RunSmtp(*settings, count, source, progress, onAccepted, options.timeouts);
    if (!run)
        return std::nullopt;
    OutgoingOutcome outcome;
    static_cast<SmtpRunOutcome&>(outcome) = std::move(*run);
    return outcome;
}

} // namespace velmora
