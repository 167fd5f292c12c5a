/*
 * Counts each client address's submissions over the last hour in a text file of "time address"
 * lines. CountSubmission opens and locks the file, and Recent drops expired, future-dated and
 * unreadable lines. The count is then compared with the limit, and the whole file is rewritten
 * through Rewrite before the lock is released, so requests are counted one after another.
 */
#include "formmail/RateLimit.h"
#include "formmail/FileDescriptorRead.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::formmail {

namespace {

struct Entry {
    qint64 time;
    QByteArray address;
};

bool Rewrite(int fd, const QByteArray& text)
{
    // Truncates first so no tail of longer old content survives. pwrite at explicit offsets does
    // not depend on where ReadToEnd left the file position.
    if (::ftruncate(fd, 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.constData() + done, size_t(text.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Lines "time address"; a damaged line (a crash while the file was rewritten) is dropped.
QList<Entry> Recent(const QByteArray& text, qint64 now)
{
    QList<Entry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        const qint64 time = space > 0 ? line.left(space).toLongLong(&ok) : 0;
        // With now = 10000, times 6401 through 10000 are kept. 6400 and anything later than now
        // are dropped.
        if (ok && time > now - 3600 && time <= now)
            entries.append(Entry{time, line.mid(space + 1)});
    }
    return entries;
}

} // namespace

QByteArray ClientKey(const QByteArray& remoteAddr)
{
    // Every client whose address fails these checks shares the single "unknown" count.
    if (remoteAddr.isEmpty() || remoteAddr.size() > 64)
        return "unknown";
    for (const char c : remoteAddr) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '.' && c != ':')
            return "unknown";
    }
    // Lower-casing makes IPv6 spellings that differ only in letter case count as one address.
    return remoteAddr.toLower();
}

RateVerdict CountSubmission(const QString& stateFile, const QByteArray& address, int limit, qint64 now, QString& reason,
                            int maxLines)
{
    const int fd = ::open(QFile::encodeName(stateFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        reason = QStringLiteral("the rate limit file %1 cannot be used: %2").arg(stateFile, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return RateVerdict::Failed;
    }
    QByteArray text;
    RateVerdict verdict = RateVerdict::Failed;
    if (ReadToEnd(fd, text)) {
        QList<Entry> entries = Recent(text, now);
        int count = 0;
        for (const Entry& e : entries)
            count += e.address == address ? 1 : 0;
        // A refused submission is not recorded, so the client is let in again once its older
        // entries leave the hour. The file is still rewritten, which prunes expired lines.
        verdict = count >= limit ? RateVerdict::Refused : RateVerdict::Allowed;
        if (verdict == RateVerdict::Allowed)
            entries.append(Entry{now, address});
        if (entries.size() > maxLines)
            entries.remove(0, entries.size() - maxLines);
        QByteArray kept;
        for (const Entry& e : entries)
            kept += QByteArray::number(e.time) + ' ' + e.address + '\n';
        if (!Rewrite(fd, kept))
            verdict = RateVerdict::Failed;
    }
    if (verdict == RateVerdict::Failed)
        reason = QStringLiteral("the rate limit file %1 cannot be used: %2").arg(stateFile, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return verdict;
}

} // namespace velmora::formmail
