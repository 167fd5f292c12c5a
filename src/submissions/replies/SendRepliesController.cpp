#include "submissions/replies/SendRepliesController.h"

#include "foundation/StatusPort.h"

#include "mail/agents/MailAgentRoutes.h"
#include "mail/auth/OAuthServerSignIn.h"
#include "mail/agents/OutgoingRoute.h"
#include "mail/message/MailConversions.h"
#include "mail/transport/MailError.h"
#include "mail/message/MimeWriter.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/PasswordVault.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/replies/ReplyFiling.h"
#include "composer/ReplyPreflight.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/SentReplyJournal.h"

#include <QHash>

namespace velmora {

namespace T = ReplyTexts;

struct SendRepliesController::RouteReport {
    int total = 0;
    QList<AcceptedReply> accepted; // in the order they went out
    MailResult result;
    bool cancelled = false;
    QString journalError; // a journal line that could not be written; the run stopped there
    [[nodiscard]] int SentCount() const { return static_cast<int>(accepted.size()); }
};

namespace {

// How many accepted replies may still wait for the disk's flush of their journal line when the
// next message goes out. Every line is written before the next message goes out, so a crash of
// the program never sends a reply twice; only a power cut (or a crash of the system) can lose a
// line that is written but not flushed, and then at most this many replies plus the one in flight
// go out again. One line of slack lets the flush of a line overlap the whole next message.
constexpr qsizetype kUnflushedLines = 1;

// The HTML pages of the replies, each read once for the whole run, before it connects.
QHash<QString, QString> PagesFor(const QList<RMailUnitOut>& replies)
{
    QHash<QString, QString> pages;
    for (const RMailUnitOut& reply : replies) {
        if (reply.Format != QLatin1String("text") && !pages.contains(reply.HtmlPage))
            pages.insert(reply.HtmlPage, HtmlPageText(reply.HtmlPage));
    }
    return pages;
}

// The unit of one reply, its page text taken from pages.
std::unique_ptr<TMailUnit> UnitFor(RMailUnitOut reply, const QHash<QString, QString>& pages)
{
    const QString page = reply.HtmlPage;
    const bool html = reply.Format != QLatin1String("text");
    reply.HtmlPage.clear(); // the page text comes from the cache
    auto unit = MailUnitFromReply(reply);
    unit->HtmlPagePath = page;
    if (html)
        unit->Body = pages.value(page);
    return unit;
}

} // namespace

SendRepliesController::SendRepliesController(OperatorState& state, CommandRegistry& commands, Ports ports,
                                             SmtpRouteOptions smtpOptions)
    : state_(state), commands_(commands), ports_(ports), smtpOptions_(std::move(smtpOptions))
{
    commands_.SetHandler(QStringLiteral("actSubmMain03"), [this] { SendReplies(); });
    const CommandInfo* opening = commands_.Find(QStringLiteral("actMainWork01"));
    if (opening && opening->handler) {
        std::function<void()> open = opening->handler;
        commands_.SetHandler(QStringLiteral("actMainWork01"), [this, open] {
            open();
            if (state_.IsOpen && RecoverStore())
                commands_.Run(QStringLiteral("actSubm_ListContent"));
        });
    }
}

QString SendRepliesController::SentCountText(int sent, int total)
{
    return QStringLiteral("%1 of %2 replies were sent.").arg(sent).arg(total);
}

bool SendRepliesController::PassesChecks()
{
    ReplyPreflight preflight;
    for (const QString& line : state_.ReplyList) {
        state_.CurrentReply = DecodeRecord<RMailUnitOut>(line);
        const QString refusal = preflight.Refusal(state_.CurrentReply);
        if (refusal.isEmpty())
            continue;
        const QString form = state_.CurrentReply.RecipientName.isEmpty() ? state_.CurrentReply.SubmissionId
                                                                          : state_.CurrentReply.RecipientName;
        (void)ports_.messages.GetAnswer(
            T::Mistake, T::Restricted,
            QStringLiteral("No reply was sent. The reply to the form of %1 cannot be sent: %2").arg(form, refusal));
        return false;
    }
    return true;
}

bool SendRepliesController::Send(const LineList& lines, RouteReport& report)
{
    const QList<RMailUnitOut> replies = DecodeRecords<RMailUnitOut>(lines);
    report.total = static_cast<int>(replies.size());
    const auto accept = [&](qsizetype i) {
        report.accepted.append({replies.at(i).Id, replies.at(i).SubmissionId, lines.at(i)});
    };
    const QHash<QString, QString> pages = PagesFor(replies);
    SentReplyJournalWriter journal{SentReplyJournal(state_.ProfileFolder)};
    const auto outcome = SendThroughRoute(
        state_.OutgoingRoute, static_cast<size_t>(replies.size()),
        [&](size_t n) { return UnitFor(replies.at(static_cast<qsizetype>(n)), pages); }, ports_.progress,
        ports_.agents, smtpOptions_, [&](size_t n) {
            const auto i = static_cast<qsizetype>(n);
            accept(i);
            if (!report.journalError.isEmpty())
                return false;
            // Written before the next message goes out, and durable before the one after it;
            // when either fails, nothing more goes out.
            report.journalError = journal.Append(replies.at(i).Id, replies.at(i).SubmissionId);
            if (report.journalError.isEmpty() && i + 1 > kUnflushedLines)
                report.journalError = journal.WaitDurable(i + 1 - kUnflushedLines);
            return report.journalError.isEmpty();
        });
    // Every line on disk before the filing starts: should it fail, the journal keeps the replies.
    if (report.journalError.isEmpty())
        report.journalError = journal.WaitDurable(journal.Written());
    if (!outcome.started)
        return false;
    // A local mail agent that failed on the way ends the command with its own text; it reported
    // none of the replies as sent.
    if (outcome.byAgent && !outcome.ok())
        throw MailError(outcome.result);
    // A mail agent reports the whole list at once; the journal still keeps the replies from going
    // out again should the filing fail. A line it cannot take changes nothing here: every reply
    // has gone out, and a failed filing is reported on its own.
    if (outcome.byAgent)
        report.journalError.clear();
    report.result = outcome.result;
    report.cancelled = outcome.cancelled;
    return true;
}

void SendRepliesController::SendReplies()
{
    // Replies an earlier run sent but could not file are filed first, so none goes out twice.
    if (RecoverStore())
        commands_.Run(QStringLiteral("actSubm_ListContent"));
    if (state_.ReplyList.isEmpty()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::NothingToSend);
        return;
    }
    if (!PassesChecks())
        return;
    const LineList lines = state_.ReplyList; // what this run sends and files, fixed before it connects
    RouteReport report;
    const bool started = Send(lines, report);
    // A refresh token the provider renewed during the run is kept for the next start.
    (void)KeepRenewedSignIn(state_.CurrentProfile.Id, state_.OutgoingRoute);
    if (!started) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::RouteFailed);
        return;
    }
    Finish(report);
}

void SendRepliesController::Finish(const RouteReport& report)
{
    const int sent = report.SentCount();
    if (ports_.status)
        ports_.status->ShowStatus(SentStatusText(sent, "reply", "replies"));
    QStringList answered;
    if (sent > 0)
        answered = ReplyFiling::File(state_, report.accepted).filedSubmissions;
    commands_.Run(QStringLiteral("actSubm_ListContent"));
    DeleteAtSource(answered);
    if (!report.journalError.isEmpty())
        throw StoreWriteError((report.journalError + QStringLiteral("\r\n") + SentCountText(sent, report.total)).toStdString());
    if (!report.result.ok()) {
        MailResult shown = report.result;
        shown.text += QStringLiteral("\r\n") + SentCountText(sent, report.total);
        throw MailError(shown);
    }
    if (report.cancelled)
        (void)ports_.messages.GetAnswer(T::Info, T::Completed, SentCountText(sent, report.total));
}

void SendRepliesController::DeleteAtSource(const QStringList& messageIds)
{
    const RPOP3Host& source = state_.IncomingRoute;
    if (messageIds.isEmpty() || state_.ProfileSettings.GetValue(QStringLiteral("DelOrder")) != QLatin1String("send")
        || MailRouteForId(source.Id) != MailRoute::Server)
        return;
    Pop3ReceiveOptions options = pop3Options_;
    options.security = TransportSecurityFromText(source.Security);
    options.progress = &ports_.progress;
    // An answered form stored under an Id of its own ("<Message-Id>~<digest>") is found by the
    // digest of its body, which is read from the part that holds the profile's marker.
    options.marker = state_.CurrentProfile.Id;
    const ServerSignIn signIn = ServerSignInFor(source);
    options.oauth = signIn.credential;
    RouteOutcome deleted;
    deleted.result.text = signIn.error;
    if (signIn.error.isEmpty())
        deleted = DeletePop3Mail(messageIds, source.Port, source.Host, source.Login,
                                 UnprotectPassword(source.Password), options);
    (void)KeepRenewedSignIn(state_.CurrentProfile.Id, state_.IncomingRoute);
    if (signIn.error.isEmpty() && deleted.ok())
        return;
    QString text = QStringLiteral("The replies were sent and filed, but the answered messages could not be deleted "
                                  "from the incoming server.");
    if (!deleted.result.text.isEmpty())
        text += QStringLiteral("\r\n") + deleted.result.text;
    (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, text);
}

bool SendRepliesController::RecoverStore()
{
    const QString folder = state_.ProfileFolder;
    const bool leftover = StoreIo::FileSize(JoinPath(folder, QString::fromLatin1(StoreCommit::RecordName))) != -1;
    StoreCommit::Recover(folder);
    if (leftover) {
        // An interrupted command has just been completed: the lists follow the files.
        state_.SubmissionList = LoadLineList(state_.SubmTempPath);
        state_.ReplyList = LoadLineList(state_.ReplTempPath);
    }
    const bool journalled = SentReplyJournal(folder).Exists();
    (void)FileJournalledReplies();
    return leftover || journalled;
}

int SendRepliesController::FileJournalledReplies()
{
    const SentReplyJournal journal(state_.ProfileFolder);
    if (!journal.Exists())
        return 0;
    const QList<SentReplyJournal::Entry> entries = journal.Entries();
    QList<AcceptedReply> accepted;
    accepted.reserve(entries.size());
    for (const SentReplyJournal::Entry& entry : entries)
        accepted.append({entry.replyId, entry.submissionId, QString()});
    (void)ReplyFiling::File(state_, accepted); // also removes the journal
    return static_cast<int>(entries.size());
}

} // namespace velmora
