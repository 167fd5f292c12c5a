#include "submissions/replies/SentReplyJournal.h"

#include "shell/foundation/StoreFile.h"
#include "shell/foundation/TextUtils.h"

#include <QFile>

namespace velmora {

SentReplyJournal::SentReplyJournal(const QString& profileFolder)
    : path_(JoinPath(profileFolder, QString::fromLatin1(FileName)))
{
}

bool SentReplyJournal::Append(const QString& replyId) const
{
    return AppendLine(path_, replyId);
}

namespace {

// Starts a kept-copy note; a stored Id never holds the field terminator.
const QString KeptMark = QString(QChar(0x03)) + QStringLiteral("kept ");

} // namespace

QSet<QString> SentReplyJournal::Ids() const
{
    QSet<QString> ids;
    for (const QString& line : LoadLineList(path_))
        if (!line.isEmpty() && !line.startsWith(KeptMark))
            ids.insert(line);
    return ids;
}

bool SentReplyJournal::MarkKept(const QStringList& replyIds) const
{
    if (replyIds.isEmpty())
        return true;
    QStringList lines;
    lines.reserve(replyIds.size());
    for (const QString& id : replyIds)
        lines.append(KeptMark + id);
    return AppendLine(path_, lines.join(QLatin1String("\r\n")));
}

QSet<QString> SentReplyJournal::KeptIds() const
{
    QSet<QString> ids;
    for (const QString& line : LoadLineList(path_))
        if (line.startsWith(KeptMark))
            ids.insert(line.mid(KeptMark.size()));
    return ids;
}

bool SentReplyJournal::Clear() const
{
    return !QFile::exists(path_) || QFile::remove(path_);
}

} // namespace velmora
