/*
 * Keeps the journal of sent replies as one UTF-8 line per reply: the reply Id, the Terminator
 * character, the submission Id and CRLF. SentReplyJournal appends a line durably, reads the lines
 * back and tests whether the file exists. SentReplyJournalWriter splits writing from flushing:
 * Append writes on the caller's thread, a worker thread syncs what was written, and WaitDurable
 * blocks until enough lines are durable. Its counters, created flag and first error are shared
 * under mutex_ and signalled through changed_; once an error is set it stays, and each later
 * Append returns it.
 */
#include "submissions/replies/SentReplyJournal.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "foundation/TextUtils.h"

#include <QFileInfo>

namespace velmora {

namespace {

const QChar Terminator(0x03);

QByteArray LineOf(const QString& replyId, const QString& submissionId)
{
    return (replyId + Terminator + submissionId + QLatin1String("\r\n")).toUtf8();
}

} // namespace

SentReplyJournal::SentReplyJournal(const QString& profileFolder)
    : path_(JoinPath(profileFolder, QString::fromLatin1(FileName)))
{
}

QString SentReplyJournal::Append(const QString& replyId, const QString& submissionId) const
{
    const QString cause = StoreIo::AppendDurably(path_, LineOf(replyId, submissionId));
    return cause.isEmpty() ? QString() : FileNotWrittenText(path_, cause);
}

QList<SentReplyJournal::Entry> SentReplyJournal::Entries() const
{
    const StoreIo::ReadResult read = StoreIo::ReadAll(path_);
    if (!read.error.isEmpty())
        ThrowNotRead(path_, read.error);
    QList<Entry> entries;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = read.bytes.indexOf('\n', start);
        if (end < 0)
            break; // no line end: a line torn by a crash, never accepted as written
        QByteArray line = read.bytes.mid(start, end - start);
        start = end + 1;
        // CR is optional, so LF-only lines read the same.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        const qsizetype split = text.indexOf(Terminator);
        // A line without the Terminator is taken whole as the reply Id, with an empty submission
        // Id.
        Entry entry = split < 0 ? Entry{text, QString()} : Entry{text.left(split), text.mid(split + 1)};
        if (!entry.replyId.isEmpty())
            entries.append(std::move(entry));
    }
    return entries;
}

bool SentReplyJournal::Exists() const
{
    // An empty file still counts as existing.
    return StoreIo::FileSize(path_) != -1;
}

SentReplyJournalWriter::SentReplyJournalWriter(const SentReplyJournal& journal) : path_(journal.Path()) {}

SentReplyJournalWriter::~SentReplyJournalWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The worker exits only when nothing is left to flush or an error is set, so this join waits
    // until every written line is synced.
    if (worker_.joinable())
        worker_.join();
}

QString SentReplyJournalWriter::Append(const QString& replyId, const QString& submissionId)
{
    std::unique_lock lock(mutex_);
    if (!error_.isEmpty())
        return error_;
    // The write runs unlocked so that a flush running on the worker is not held up.
    lock.unlock();
    bool created = false;
    const QString cause = StoreIo::Append(path_, LineOf(replyId, submissionId), &created);
    lock.lock();
    if (!cause.isEmpty()) {
        error_ = FileNotWrittenText(path_, cause);
        return error_;
    }
    created_ = created_ || created;
    ++written_;
    // The worker starts with the first line written successfully.
    if (!worker_.joinable())
        worker_ = std::thread([this] { Flush(); });
    lock.unlock();
    changed_.notify_all();
    return {};
}

QString SentReplyJournalWriter::WaitDurable(qsizetype count)
{
    std::unique_lock lock(mutex_);
    // count is capped at written_: asking for 5 with 3 written waits for 3, and asking for 0
    // returns at once.
    changed_.wait(lock, [&] { return durable_ >= std::min(count, written_) || !error_.isEmpty(); });
    return durable_ >= std::min(count, written_) ? QString() : error_;
}

qsizetype SentReplyJournalWriter::Written() const
{
    const std::lock_guard lock(mutex_);
    return written_;
}

void SentReplyJournalWriter::Flush()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || (written_ > durable_ && error_.isEmpty()); });
        if (written_ <= durable_ || !error_.isEmpty())
            return; // stopping with nothing (more) to flush
        // With 2 lines written at this point and a third appended during the sync, durable_
        // becomes 2 and the loop syncs again.
        const qsizetype upTo = written_;
        const bool folder = std::exchange(created_, false);
        lock.unlock();
        QString cause = StoreIo::SyncData(path_);
        if (cause.isEmpty() && folder)
            cause = StoreIo::SyncFolder(QFileInfo(path_).absolutePath());
        lock.lock();
        if (cause.isEmpty())
            durable_ = upTo;
        else
            error_ = FileNotWrittenText(path_, cause);
        changed_.notify_all();
    }
}

} // namespace velmora
