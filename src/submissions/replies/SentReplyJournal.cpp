#include "submissions/replies/SentReplyJournal.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "foundation/TextUtils.h"

namespace velmora {

namespace {

const QChar Terminator(0x03);

} // namespace

SentReplyJournal::SentReplyJournal(const QString& profileFolder)
    : path_(JoinPath(profileFolder, QString::fromLatin1(FileName)))
{
}

QString SentReplyJournal::Append(const QString& replyId, const QString& submissionId) const
{
    const QByteArray line = (replyId + Terminator + submissionId + QLatin1String("\r\n")).toUtf8();
    const QString cause = StoreIo::AppendDurably(path_, line);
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
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        const qsizetype split = text.indexOf(Terminator);
        Entry entry = split < 0 ? Entry{text, QString()} : Entry{text.left(split), text.mid(split + 1)};
        if (!entry.replyId.isEmpty())
            entries.append(std::move(entry));
    }
    return entries;
}

bool SentReplyJournal::Exists() const
{
    return StoreIo::FileSize(path_) != -1;
}

} // namespace velmora
