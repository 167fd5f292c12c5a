#include "submissions/replies/SentReplyJournal.h"

#include "shell/StoreFile.h"
#include "shell/TextUtils.h"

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

QSet<QString> SentReplyJournal::Ids() const
{
    QSet<QString> ids;
    for (const QString& line : LoadLineList(path_))
        if (!line.isEmpty())
            ids.insert(line);
    return ids;
}

bool SentReplyJournal::Clear() const
{
    return !QFile::exists(path_) || QFile::remove(path_);
}

} // namespace velmora
