/*
 * Scans a store file's raw bytes for lines whose Id is wanted. The file is opened and checked to
 * be a regular file, then read in blocks through LineSplitter. IdEnd finds each line's Id, which
 * is compared as bytes against WantedIds, and only matching lines are decoded to text. The
 * optional hooks see the stat at open, every Id, and the stat after the last read. VisitStoredIds
 * applies the same splitting and Id rules to bytes already in memory.
 */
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
            // Empty Ids are skipped because IdEnd never yields an empty Id. An Id with any
            // character above U+00FF has no Latin-1 form, so only its UTF-8 bytes can match.
            if (id.isEmpty())
                continue;
            utf8_.insert(id.toUtf8());
            if (std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x100; }))
                latin1_.insert(id.toLatin1());
        }
    }
    // Empty only when every wanted Id was empty, since each Id that is kept has a UTF-8 form.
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
    // A line that is not valid UTF-8 is read whole as Latin-1, matching the Latin-1 set of wanted
    // Ids.
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

// Hands every complete line of the bytes on; what follows the last line end stays.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(const char* begin, const char* end)> line) : line_(std::move(line)) {}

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
            line_(line, p);
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            line = p + 1;
        }
        // Only the bytes after the last line end stay pending, so a line split across two blocks
        // is completed by the next Feed.
        pending_.remove(0, line - begin);
    }

    void Finish()
    {
        // The tail after the last line end counts as a line even though no line end follows it.
        if (!pending_.isEmpty())
            line_(pending_.constData(), pending_.constData() + pending_.size());
        pending_.clear();
    }

private:
    std::function<void(const char* begin, const char* end)> line_;
    QByteArray pending_;
};

// The end of the line's Id (its first terminator), or nullptr when it carries none.
const char* IdEnd(const char* begin, const char* end)
{
    const void* terminator = std::memchr(begin, Terminator, size_t(end - begin));
    // memchr gives nullptr when there is no terminator, and a terminator at the very start means
    // an empty Id; neither case carries an Id.
    return terminator == begin ? nullptr : static_cast<const char*>(terminator);
}

} // namespace

QStringList StoredLinesWithIds(const QString& path, const QSet<QString>& ids, const StoredScanHooks& hooks)
{
    QString cause;
    // -1 means the file is missing, which yields no lines; any other result that sets a cause is a
    // read failure.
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
    // The open descriptor itself is checked, so a folder or device put in the file's place after
    // FileSize is rejected too.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        ThrowNotRead(path, QStringLiteral("it is not a regular file"));

    if (hooks.opened)
        hooks.opened(opened);
    const WantedIds wanted(ids);
    // With no wanted Id and no id or finished hook, nothing could be found or reported, so the
    // file is not read.
    if (wanted.IsEmpty() && !hooks.id && !hooks.finished)
        return {};
    QStringList found;
    LineSplitter splitter([&](const char* begin, const char* end) {
        const char* idEnd = IdEnd(begin, end);
        if (!idEnd)
            return;
        if (hooks.id)
            hooks.id(begin, idEnd - begin);
        if (wanted.Contains(QByteArray::fromRawData(begin, idEnd - begin)))
            found.append(LineText(QByteArray(begin, end - begin)));
    });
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
    // Fewer bytes than the size at open means the file shrank or reading stopped early; the scan
    // then throws instead of returning a partial result.
    if (done < opened.st_size)
        ThrowNotRead(path, QStringLiteral("it was read short (%1 of %2 bytes)").arg(done).arg(qint64(opened.st_size)));
    splitter.Finish();
    if (hooks.finished) {
        struct stat read {};
        if (::fstat(fd, &read) != 0)
            ThrowNotRead(path, Cause(errno));
        hooks.finished(read);
    }
    return found;
}

void VisitStoredIds(const QByteArray& bytes, const StoredIdVisitor& visit)
{
    LineSplitter splitter([&](const char* begin, const char* end) {
        if (const char* idEnd = IdEnd(begin, end))
            visit(begin, idEnd - begin);
    });
    splitter.Feed(bytes.constData(), bytes.size());
    splitter.Finish();
}

} // namespace velmora
