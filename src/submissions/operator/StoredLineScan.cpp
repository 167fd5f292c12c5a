#include "submissions/operator/StoredLineScan.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr qsizetype BlockSize = 1 << 20;
constexpr char Terminator = '\x03';

QString Cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The wanted Ids as the file may hold them: UTF-8, and Latin-1 for a file that is not UTF-8.
class WantedIds {
public:
    explicit WantedIds(const QSet<QString>& ids)
    {
        for (const QString& id : ids) {
            if (id.isEmpty())
                continue;
            utf8_.insert(id.toUtf8());
            if (std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x100; }))
                latin1_.insert(id.toLatin1());
        }
    }
    [[nodiscard]] bool IsEmpty() const { return utf8_.isEmpty(); }
    [[nodiscard]] bool Contains(const QByteArray& id) const { return utf8_.contains(id) || latin1_.contains(id); }

private:
    QSet<QByteArray> utf8_;
    QSet<QByteArray> latin1_;
};

QString LineText(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

// Hands every complete line of the bytes to the scan; what follows the last line end stays.
class LineSplitter {
public:
    LineSplitter(const WantedIds& wanted, QStringList& found) : wanted_(wanted), found_(found) {}

    void Feed(const char* data, qsizetype size)
    {
        pending_.append(data, size);
        const char* begin = pending_.constData();
        const char* end = begin + pending_.size();
        const char* line = begin;
        for (const char* p = begin; p < end; ++p) {
            if (*p != '\n' && *p != '\r')
                continue;
            // A CR LF split between two blocks gives an empty line, which carries no Id.
            Line(line, p);
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            line = p + 1;
        }
        pending_.remove(0, line - begin);
    }

    void Finish()
    {
        if (!pending_.isEmpty())
            Line(pending_.constData(), pending_.constData() + pending_.size());
        pending_.clear();
    }

private:
    void Line(const char* begin, const char* end)
    {
        const void* terminator = std::memchr(begin, Terminator, size_t(end - begin));
        if (!terminator || terminator == begin)
            return;
        const QByteArray id = QByteArray::fromRawData(begin, static_cast<const char*>(terminator) - begin);
        if (wanted_.Contains(id))
            found_.append(LineText(QByteArray(begin, end - begin)));
    }

    const WantedIds& wanted_;
    QStringList& found_;
    QByteArray pending_;
};

} // namespace

QStringList StoredLinesWithIds(const QString& path, const QSet<QString>& ids)
{
    QString cause;
    if (StoreIo::FileSize(path, &cause) == -1)
        return {};
    if (!cause.isEmpty())
        ThrowNotRead(path, cause);
    // O_NONBLOCK: a FIFO put in the file's place after the check must not hang the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowNotRead(path, Cause(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        ThrowNotRead(path, QStringLiteral("it is not a regular file"));

    const WantedIds wanted(ids);
    if (wanted.IsEmpty())
        return {};
    QStringList found;
    LineSplitter splitter(wanted, found);
    QByteArray block(BlockSize, Qt::Uninitialized);
    std::int64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowNotRead(path, Cause(errno));
        if (n == 0)
            break;
        done += n;
        splitter.Feed(block.constData(), n);
    }
    if (done < opened.st_size)
        ThrowNotRead(path, QStringLiteral("it was read short (%1 of %2 bytes)").arg(done).arg(qint64(opened.st_size)));
    splitter.Finish();
    return found;
}

} // namespace velmora
