/*
 * Receives POP3 mail for one profile marker. The inputs are checked first, only one mail run may
 * hold the guard, and a Pop3Session is driven by MailRun on the caller's socket or on a TCP socket
 * of its own. Each retrieved message is parsed into a TMailUnit and passed through acceptance
 * against the ids already held. Accepted units may be marked for deletion and stored before any
 * deletion happens. Progress and cancellation go through an optional sink, and the outcome goes to
 * options.result when one is given.
 */
#include "mail/Pop3Receive.h"

#include "mail/MailAcceptance.h"
#include "mail/MailRun.h"
#include "mail/MailRunGuard.h"
#include "mail/MimeReader.h"
#include "mail/Pop3Session.h"
#include "mail/ProgressFigures.h"
#include "mail/ProgressSink.h"
#include "mail/TcpLineSocket.h"
#include <QSet>
#include <iterator>

namespace velmora {

namespace {

const QString kTitle = QStringLiteral("MAIL RECEIVING");
const QString kText = QStringLiteral("Mail receiving");

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

void report(const Pop3ReceiveOptions& options, MailResult result)
{
    if (options.result)
        *options.result = std::move(result);
}

// Reasons to refuse before anything is shown or contacted; empty when the values are usable.
QString refusal(const QString& marker, int port, const QString& host, const QString& login, const QString& password)
{
    // The port must lie in 1 to 65535; 0 or a negative value counts as not set.
    if (port <= 0 || port > 65535)
        return QStringLiteral("The POP3 port is not set.");
    if (host.isEmpty() || login.isEmpty() || password.isEmpty() || marker.isEmpty())
        return QStringLiteral("The POP3 server, login, password or profile identifier is missing.");
    // The login and password are written into command lines, where a line break would end the
    // command early.
    if (hasLineBreak(host) || hasLineBreak(login) || hasLineBreak(password))
        return QStringLiteral("The POP3 server, login or password holds a line break.");
    return {};
}

std::unique_ptr<TMailUnit> unitFromMessage(const QByteArray& raw, const QString& host, const QString& marker)
{
    // The date falls back to the receiving time when the message has none, and the marker picks
    // which text part becomes the body.
    const ReceivedMessage message = MimeReader::Read(raw, marker, QDateTime::currentDateTime());
    auto unit = std::make_unique<TMailUnit>();
    unit->Source = host;
    unit->MessageId = message.messageId;
    unit->FromAddress = message.fromAddress;
    unit->FromName = message.fromName;
    unit->RecipientAddress = message.senderAddress;
    unit->RecipientName = message.senderName;
    unit->Subject = message.subject;
    unit->Date = message.date;
    unit->Body = message.body;
    return unit;
}

} // namespace

bool ReceivePop3Mail(TMailUnitList& list, const QString& marker, int port, const QString& host,
                     const QString& login, const QString& password, bool deleteFlag,
                     const Pop3ReceiveOptions& options)
{
    if (const QString reason = refusal(marker, port, host, login, password); !reason.isEmpty()) {
        report(options, MailResult{MailErrorKind::RefusedInput, reason, {}});
        return false;
    }
    const MailRunGuard guard;
    if (!guard.acquired()) {
        report(options, MailResult{MailErrorKind::RefusedInput, QStringLiteral("Another mail run is in progress."), {}});
        return false;
    }
    std::unique_ptr<TcpLineSocket> ownSocket;
    LineSocket* socket = options.socket;
    if (!socket) {
        ownSocket = std::make_unique<TcpLineSocket>();
        socket = ownSocket.get();
    }
    ProgressSink* progress = options.progress;
    const ConnectionSettings settings{host, quint16(port), options.security, options.extraCaCertificates};
    Pop3Session session(*socket, settings, login, password);
    QSet<QString> knownIds;
    knownIds.reserve(qsizetype(list.size()));
    // Ids of the units already held, so a message fetched again is not accepted twice; null
    // entries are skipped.
    for (const auto& unit : list)
        if (unit)
            knownIds.insert(unit->MessageId);
    TMailUnitList accepted; // this run's units; joined to list whatever the outcome
    session.setMessageHandler([&](int, const QByteArray& raw) {
        // Returning true marks the message for deletion, so only accepted messages are ever
        // deleted, and only when deleteFlag is set.
        return AcceptReceivedUnit(accepted, knownIds, unitFromMessage(raw, host, marker), marker) && deleteFlag;
    });
    if (deleteFlag && options.storeBeforeDelete)
        session.setBeforeDeleteHandler([&](QString& error) { return options.storeBeforeDelete(accepted, error); });
    session.setProgressHandler([progress](qint64 done, qint64 total) {
        // Without a sink nothing can ask to cancel, so the run goes on.
        if (!progress)
            return false;
        progress->SetProgress(PercentHalfEven(done, total), kText, kTitle);
        return progress->CancelRequested();
    });
    if (progress) {
        progress->SetProgress(0, kText, kTitle);
        progress->ShowProgress();
    }
    // Blocks in a local event loop until the session finishes, fails or times out.
    const MailResult result = MailRun(options.timeouts).run(session);
    list.reserve(list.size() + accepted.size());
    std::move(accepted.begin(), accepted.end(), std::back_inserter(list));
    if (progress)
        progress->CloseProgress();
    // The result is reported after the progress window is closed, whatever the outcome.
    report(options, result);
    return result.ok();
}

} // namespace velmora
