#include "mail/pop3/Pop3Receive.h"

#include "mail/message/MailAcceptance.h"
#include "mail/transport/MailRun.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/message/MimeReader.h"
#include "mail/pop3/Pop3ParseQueue.h"
#include "mail/pop3/Pop3Session.h"
#include "mail/progress/ProgressFigures.h"
#include "mail/progress/ProgressSink.h"
#include "mail/transport/TcpLineSocket.h"
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <exception>
#include <functional>
#include <iterator>

namespace velmora {

namespace {

const QString kTitle = QStringLiteral("MAIL RECEIVING");
const QString kText = QStringLiteral("Mail receiving");
const QString kDeleteText = QStringLiteral("Deleting answered messages");

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

RouteOutcome refused(const QString& reason)
{
    return RouteOutcome{MailResult{MailErrorKind::RefusedInput, reason, {}}, false};
}

// Reasons to refuse before anything is shown or contacted; empty when the values are usable.
QString refusal(int port, const QString& host, const QString& login, const QString& password, bool oauth)
{
    if (port <= 0 || port > 65535)
        return QStringLiteral("The POP3 port is not set.");
    if (host.isEmpty() || login.isEmpty() || (password.isEmpty() && !oauth))
        return QStringLiteral("The POP3 server, login, password or profile identifier is missing.");
    if (hasLineBreak(host) || hasLineBreak(login) || hasLineBreak(password))
        return QStringLiteral("The POP3 server, login or password holds a line break.");
    return {};
}

// One POP3 session run to its end under the progress window; `setup` installs the handlers.
RouteOutcome runSession(int port, const QString& host, const QString& login, const QString& password,
                      const Pop3ReceiveOptions& options, const QString& text,
                      const std::function<void(Pop3Session&)>& setup)
{
    const MailRunGuard guard;
    if (!guard.acquired())
        return refused(QStringLiteral("Another mail run is in progress."));
    std::unique_ptr<TcpLineSocket> ownSocket;
    LineSocket* socket = options.socket;
    if (!socket) {
        ownSocket = std::make_unique<TcpLineSocket>();
        socket = ownSocket.get();
    }
    ProgressSink* progress = options.progress;
    const ConnectionSettings settings{host, quint16(port), options.security, options.extraCaCertificates};
    Pop3Session session(*socket, settings, login, password);
    if (options.oauth.isSet())
        session.setOAuthCredential(options.oauth);
    setup(session);
    session.setProgressHandler([progress, text](qint64 done, qint64 total) {
        if (!progress)
            return false;
        progress->SetProgress(PercentHalfEven(done, total), text, kTitle);
        return progress->CancelRequested();
    });
    if (progress) {
        progress->SetProgress(0, text, kTitle);
        progress->ShowProgress();
    }
    const MailResult result = MailRun(options.timeouts).run(session);
    if (progress)
        progress->CloseProgress();
    return RouteOutcome{result, true};
}

// fetchedAtMs: when the message arrived; its date when the Date header is missing or unreadable.
std::unique_ptr<TMailUnit> unitFromMessage(const QByteArray& raw, const QString& host, const QString& marker,
                                           qint64 fetchedAtMs)
{
    // The time of arrival is turned into a local date only for a message that needs it.
    ReceivedMessage message = MimeReader::Read(raw, marker);
    auto unit = std::make_unique<TMailUnit>();
    unit->Source = host;
    unit->MessageId = std::move(message.messageId);
    unit->FromAddress = std::move(message.fromAddress);
    unit->FromName = std::move(message.fromName);
    unit->RecipientAddress = std::move(message.senderAddress);
    unit->RecipientName = std::move(message.senderName);
    unit->Subject = std::move(message.subject);
    unit->Date = message.date.isValid() ? message.date : QDateTime::fromMSecsSinceEpoch(fetchedAtMs);
    unit->Body = std::move(message.body);
    return unit;
}

} // namespace

RouteOutcome ReceivePop3Mail(TMailUnitList& list, const QString& marker, int port, const QString& host,
                     const QString& login, const QString& password, bool deleteFlag,
                     const Pop3ReceiveOptions& options)
{
    QString reason = refusal(port, host, login, password, options.oauth.isSet());
    if (reason.isEmpty() && marker.isEmpty())
        reason = QStringLiteral("The POP3 server, login, password or profile identifier is missing.");
    if (!reason.isEmpty())
        return refused(reason);
    QSet<QString> knownIds = KnownMessageIds(list);
    TMailUnitList accepted; // this run's units; joined to list whatever the outcome
    // Messages are parsed and judged on a worker, in fetch order, while the socket goes on with
    // the next one; accepted and knownIds belong to the worker until the queue is drained.
    Pop3ParseQueue parser([&](int, const QByteArray& raw, qint64 fetchedAtMs) {
        return AcceptReceivedUnit(accepted, knownIds, unitFromMessage(raw, host, marker, fetchedAtMs), marker)
            && deleteFlag;
    });
    const RouteOutcome outcome = runSession(port, host, login, password, options, kText, [&](Pop3Session& session) {
        session.setMessageHandler([&](int index, const QByteArray& raw) {
            parser.push(index, raw, QDateTime::currentMSecsSinceEpoch());
            return false; // decided once parsed, below
        });
        session.setLateDecisions([&](std::vector<int>& toDelete, QString& error) {
            try {
                toDelete = parser.finish();
                return true;
            } catch (const std::exception& e) {
                error = QString::fromLocal8Bit(e.what()); // thrown again below, once the session has ended
                return false;
            } catch (...) {
                return false;
            }
        });
        if (deleteFlag && options.storeBeforeDelete)
            session.setBeforeDeleteHandler([&](QString& error) { return options.storeBeforeDelete(accepted, error); });
    });
    parser.drain(); // after a cancel or an error, what was fetched is still judged
    list.reserve(list.size() + accepted.size());
    std::move(accepted.begin(), accepted.end(), std::back_inserter(list));
    if (const std::exception_ptr failure = parser.failure())
        std::rethrow_exception(failure);
    return outcome;
}

RouteOutcome DeletePop3Mail(const QStringList& messageIds, int port, const QString& host, const QString& login,
                    const QString& password, const Pop3ReceiveOptions& options)
{
    if (const QString reason = refusal(port, host, login, password, options.oauth.isSet()); !reason.isEmpty())
        return refused(reason);
    QSet<QString> wanted;
    QHash<QString, QSet<QString>> digests; // Message-Id -> body digests wanted
    for (const QString& id : messageIds) {
        if (id.isEmpty())
            continue;
        wanted.insert(id);
        if (const auto parts = SplitDigestedFormId(id))
            digests[parts->messageId].insert(parts->digest);
    }
    if (wanted.isEmpty()) // nothing to delete: no session at all
        return RouteOutcome{};
    std::vector<int> toCompare; // messages whose Message-Id a digested Id names
    return runSession(port, host, login, password, options, kDeleteText, [&](Pop3Session& session) {
        session.setHeadersOnly(true);
        session.setMessageHandler([&](int index, const QByteArray& raw) {
            const QString id = MimeReader::Read(raw).messageId;
            if (wanted.contains(id))
                return true;
            if (digests.contains(id))
                toCompare.push_back(index);
            return false;
        });
        session.setWholeMessagePass([&] { return toCompare; },
                                    [&](int, const QByteArray& raw) {
                                        const ReceivedMessage message = MimeReader::Read(raw, options.marker);
                                        return digests.value(message.messageId).contains(FormBodyDigest(message.body));
                                    });
    });
}

} // namespace velmora
