#include "submissions/operator/ArchivedIdIndex.h"

#include "foundation/StoreIo.h"
#include "submissions/operator/StoredLineScan.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::ArchivedIdIndex {
namespace {

constexpr std::uint64_t Tag = 0x31304449584d4c56ULL; // "VLMXID01" read little-endian
constexpr qsizetype WordSize = 8;
constexpr qsizetype TagSize = WordSize;
constexpr int TrailerWords = 11;
constexpr qsizetype TrailerSize = TrailerWords * WordSize;
constexpr qsizetype BlockWords = 1 << 17;      // hashes read or written at a time (1 MiB)
constexpr std::int64_t LargestTail = 64 << 20; // an append larger than this leaves the index stale
constexpr int TickTries = 40;                  // waits of 1 ms for the file clock to move on

constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t K3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Seed = 0x6f6d6c6576786469ULL;
constexpr std::uint64_t SumStart = 0x243F6A8885A308D3ULL;

std::uint64_t Rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

std::uint64_t Avalanche(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

// A running sum over a sequence of words, continued where it stopped when words are appended.
std::uint64_t NextSum(std::uint64_t sum, std::uint64_t word)
{
    return Rotl(sum ^ word, 27) * K3 + K1;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    bool Close()
    {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

private:
    int fd_;
};

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// What identifies one state of a file's bytes.
struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t mtimeS = 0;
    std::uint64_t mtimeNs = 0;
    std::uint64_t ctimeS = 0;
    std::uint64_t ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& file)
{
    return {std::uint64_t(file.st_dev),         std::uint64_t(file.st_ino),          std::uint64_t(file.st_size),
            std::uint64_t(file.st_mtim.tv_sec), std::uint64_t(file.st_mtim.tv_nsec), std::uint64_t(file.st_ctim.tv_sec),
            std::uint64_t(file.st_ctim.tv_nsec)};
}

// The stamp of the regular file at path; nullopt when it is missing or no regular file.
std::optional<Stamp> StampAt(const QString& path)
{
    struct stat file {};
    if (::stat(Native(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return std::nullopt;
    return StampOf(file);
}

struct Trailer {
    Stamp stamp;
    std::uint64_t count = 0;
    std::uint64_t sum = SumStart;

    [[nodiscard]] std::array<std::uint64_t, TrailerWords - 1> Words() const
    {
        return {Tag, stamp.device, stamp.inode, stamp.size, stamp.mtimeS, stamp.mtimeNs, stamp.ctimeS, stamp.ctimeNs,
                count, sum};
    }
    [[nodiscard]] QByteArray Bytes() const
    {
        QByteArray bytes(TrailerSize, Qt::Uninitialized);
        std::uint64_t check = SumStart;
        const auto words = Words();
        for (size_t i = 0; i < words.size(); ++i) {
            qToLittleEndian(words[i], bytes.data() + i * WordSize);
            check = NextSum(check, words[i]);
        }
        qToLittleEndian(check, bytes.data() + (TrailerWords - 1) * WordSize);
        return bytes;
    }
    static std::optional<Trailer> From(const char* bytes)
    {
        std::array<std::uint64_t, TrailerWords> w{};
        std::uint64_t check = SumStart;
        for (int i = 0; i < TrailerWords; ++i) {
            w[size_t(i)] = qFromLittleEndian<std::uint64_t>(bytes + i * WordSize);
            if (i < TrailerWords - 1)
                check = NextSum(check, w[size_t(i)]);
        }
        if (w[0] != Tag || check != w[TrailerWords - 1])
            return std::nullopt;
        return Trailer{{w[1], w[2], w[3], w[4], w[5], w[6], w[7]}, w[8], w[9]};
    }
};

bool ReadAt(int fd, char* data, qsizetype size, std::int64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool Later(const struct timespec& a, std::uint64_t s, std::uint64_t ns)
{
    return std::uint64_t(a.tv_sec) != s ? std::uint64_t(a.tv_sec) > s : std::uint64_t(a.tv_nsec) > ns;
}

// An index counts only when written after the stamp's change time (see the header); this moves
// the index's own modification time on until the file clock has passed that change time.
bool MakeLaterThan(int fd, const Stamp& stamp)
{
    for (int tries = 0;; ++tries) {
        struct stat index {};
        if (::fstat(fd, &index) != 0)
            return false;
        if (Later(index.st_mtim, stamp.ctimeS, stamp.ctimeNs))
            return true;
        if (tries == TickTries)
            return false;
        const struct timespec pause{0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        if (::futimens(fd, nullptr) != 0)
            return false;
    }
}

// An opened index whose tag, trailer and size agree and which was written after its stamp's
// change time; whether the stamp is the archive's is the caller's question.
struct OpenedIndex {
    Fd fd;
    Trailer trailer;
    std::int64_t size = 0;
};

std::unique_ptr<OpenedIndex> OpenIndex(const QString& path, int flags = O_RDONLY)
{
    auto opened = std::make_unique<OpenedIndex>();
    opened->fd = Fd(::open(Native(path).constData(), flags | O_CLOEXEC | O_NONBLOCK));
    struct stat index {};
    if (!opened->fd.valid() || ::fstat(opened->fd.get(), &index) != 0 || !S_ISREG(index.st_mode))
        return nullptr;
    opened->size = index.st_size;
    const std::int64_t hashBytes = opened->size - TagSize - TrailerSize;
    if (hashBytes < 0 || hashBytes % WordSize != 0)
        return nullptr;
    char tag[TagSize];
    char trailer[TrailerSize];
    if (!ReadAt(opened->fd.get(), tag, TagSize, 0) || qFromLittleEndian<std::uint64_t>(tag) != Tag
        || !ReadAt(opened->fd.get(), trailer, TrailerSize, opened->size - TrailerSize))
        return nullptr;
    const std::optional<Trailer> read = Trailer::From(trailer);
    if (!read || read->count != std::uint64_t(hashBytes / WordSize)
        || !Later(index.st_mtim, read->stamp.ctimeS, read->stamp.ctimeNs))
        return nullptr;
    opened->trailer = *read;
    return opened;
}

// The received Ids' hashes (their UTF-8 bytes, and their Latin-1 bytes for a file that is not
// UTF-8), with a small bit filter in front of the sorted list.
class WantedHashes {
public:
    explicit WantedHashes(const QList<QString>& ids) : ids_(ids)
    {
        for (qsizetype i = 0; i < ids_.size(); ++i) {
            const QString& id = ids_[i];
            const QByteArray utf8 = id.toUtf8();
            Add(IdHash(utf8.constData(), utf8.size()), i);
            if (std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x100; })) {
                const QByteArray latin1 = id.toLatin1();
                Add(IdHash(latin1.constData(), latin1.size()), i);
            }
        }
        std::sort(hashes_.begin(), hashes_.end());
        found_.assign(size_t(ids_.size()), 0);
    }

    void Check(std::uint64_t hash)
    {
        if (!filter_[size_t(hash >> FilterShift)])
            return;
        auto at = std::lower_bound(hashes_.begin(), hashes_.end(), std::pair<std::uint64_t, qsizetype>{hash, 0});
        for (; at != hashes_.end() && at->first == hash; ++at)
            found_[size_t(at->second)] = 1;
    }

    [[nodiscard]] QSet<QString> Found() const
    {
        QSet<QString> found;
        for (qsizetype i = 0; i < ids_.size(); ++i) {
            if (found_[size_t(i)])
                found.insert(ids_[i]);
        }
        return found;
    }

private:
    static constexpr int FilterBits = 14;
    static constexpr int FilterShift = 64 - FilterBits;

    void Add(std::uint64_t hash, qsizetype id)
    {
        hashes_.emplace_back(hash, id);
        filter_.set(size_t(hash >> FilterShift));
    }

    QList<QString> ids_;
    std::vector<std::pair<std::uint64_t, qsizetype>> hashes_;
    std::bitset<size_t(1) << FilterBits> filter_;
    std::vector<char> found_;
};

// Reads every hash of the index once, checking their sum; false when it does not match.
bool ReadHashes(const OpenedIndex& index, WantedHashes& wanted)
{
    QByteArray block(BlockWords * WordSize, Qt::Uninitialized);
    std::uint64_t sum = SumStart;
    std::uint64_t left = index.trailer.count;
    std::int64_t offset = TagSize;
    while (left > 0) {
        const qsizetype words = qsizetype(std::min<std::uint64_t>(left, BlockWords));
        if (!ReadAt(index.fd.get(), block.data(), words * WordSize, offset))
            return false;
        const char* p = block.constData();
        for (qsizetype i = 0; i < words; ++i, p += WordSize) {
            const std::uint64_t hash = qFromLittleEndian<std::uint64_t>(p);
            sum = NextSum(sum, hash);
            wanted.Check(hash);
        }
        left -= std::uint64_t(words);
        offset += words * WordSize;
    }
    return sum == index.trailer.sum;
}

// The index written anew beside the archive: to "dbmain.idx.tmp" while the archive is read, then
// fsynced and renamed over the index. Dropped (the temporary file removed) unless Finish succeeds.
class IndexWriter {
public:
    explicit IndexWriter(const QString& path) : path_(path), temporary_(path + QStringLiteral(".tmp")) {}
    ~IndexWriter()
    {
        if (fd_.valid() || failed_) {
            fd_.Close();
            ::unlink(Native(temporary_).constData());
        }
    }
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    void Begin()
    {
        fd_ = Fd(::open(Native(temporary_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
        failed_ = !fd_.valid();
        buffer_.reserve(BlockWords * WordSize);
        char tag[TagSize];
        qToLittleEndian(Tag, tag);
        buffer_.append(tag, TagSize);
    }

    void Add(std::uint64_t hash)
    {
        if (!fd_.valid())
            return;
        char bytes[WordSize];
        qToLittleEndian(hash, bytes);
        buffer_.append(bytes, WordSize);
        trailer_.sum = NextSum(trailer_.sum, hash);
        ++trailer_.count;
        if (buffer_.size() >= BlockWords * WordSize)
            Flush();
    }

    bool Finish(const Stamp& stamp)
    {
        if (!fd_.valid())
            return false;
        trailer_.stamp = stamp;
        buffer_.append(trailer_.Bytes());
        Flush();
        failed_ = failed_ || ::fsync(fd_.get()) != 0 || !MakeLaterThan(fd_.get(), stamp) || !fd_.Close();
        if (failed_ || !StoreIo::Rename(temporary_, path_).isEmpty()) {
            failed_ = true;
            return false;
        }
        return true;
    }

private:
    void Flush()
    {
        if (!WriteAll(fd_.get(), buffer_.constData(), buffer_.size())) {
            failed_ = true;
            fd_.Close();
        }
        buffer_.clear();
    }

    QString path_;
    QString temporary_;
    Fd fd_;
    bool failed_ = false;
    QByteArray buffer_;
    Trailer trailer_;
};

// One scan of the archive for ids that also writes the index (when the archive did not change
// while it was read). written tells whether the index was written.
QStringList ScanAndIndex(const QString& archivePath, const QSet<QString>& ids, bool* written = nullptr)
{
    IndexWriter writer(PathFor(archivePath));
    std::optional<Stamp> opened;
    bool unchanged = false;
    StoredScanHooks hooks;
    hooks.opened = [&](const struct stat& file) {
        opened = StampOf(file);
        writer.Begin();
    };
    hooks.id = [&](const char* id, qsizetype size) { writer.Add(IdHash(id, size)); };
    hooks.finished = [&](const struct stat& file) { unchanged = opened && StampOf(file) == *opened; };
    QStringList found = StoredLinesWithIds(archivePath, ids, hooks);
    const bool done = unchanged && writer.Finish(*opened);
    if (written)
        *written = done;
    return found;
}

} // namespace

QString PathFor(const QString& archivePath)
{
    QString path = archivePath;
    if (path.endsWith(QLatin1String(".vdb")))
        path.chop(4);
    return path + QStringLiteral(".idx");
}

std::uint64_t IdHash(const char* data, qsizetype size)
{
    std::uint64_t h = Seed ^ (std::uint64_t(size) * K1);
    const auto* p = reinterpret_cast<const uchar*>(data);
    qsizetype left = size;
    for (; left >= WordSize; left -= WordSize, p += WordSize)
        h = Rotl(h ^ (qFromLittleEndian<std::uint64_t>(p) * K2), 31) * K1;
    std::uint64_t tail = 0;
    for (qsizetype i = 0; i < left; ++i)
        tail |= std::uint64_t(p[i]) << (8 * i);
    h = Rotl(h ^ (tail * K2), 31) * K1;
    return Avalanche(h);
}

std::optional<QSet<QString>> Candidates(const QString& archivePath, const QSet<QString>& ids)
{
    const std::optional<Stamp> archive = StampAt(archivePath);
    if (!archive)
        return std::nullopt;
    const std::unique_ptr<OpenedIndex> index = OpenIndex(PathFor(archivePath));
    if (!index || index->trailer.stamp != *archive)
        return std::nullopt;
    WantedHashes wanted(ids.values());
    if (!ReadHashes(*index, wanted) || StampAt(archivePath) != archive)
        return std::nullopt;
    return wanted.Found();
}

QStringList LinesWithIds(const QString& archivePath, const QSet<QString>& ids)
{
    if (const std::optional<QSet<QString>> candidates = Candidates(archivePath, ids))
        return candidates->isEmpty() ? QStringList() : StoredLinesWithIds(archivePath, *candidates);
    return ScanAndIndex(archivePath, ids);
}

bool Rebuild(const QString& archivePath)
{
    bool written = false;
    try {
        (void)ScanAndIndex(archivePath, {}, &written);
    } catch (...) {
        return false;
    }
    return written;
}

struct IndexedAppend::Before {
    Trailer trailer;
};

IndexedAppend::IndexedAppend(QString archivePath) noexcept : archivePath_(std::move(archivePath))
{
    try {
        const std::optional<Stamp> archive = StampAt(archivePath_);
        const std::unique_ptr<OpenedIndex> index = archive ? OpenIndex(PathFor(archivePath_)) : nullptr;
        if (index && index->trailer.stamp == *archive)
            before_ = std::make_unique<const Before>(Before{index->trailer});
    } catch (...) {
        before_.reset();
    }
}

IndexedAppend::~IndexedAppend() = default;

namespace {

// The bytes the archive gained since `before`, when it is the same file with bytes added and
// nothing else changed (its last old byte is read too, to see that the old last line ended);
// nullopt otherwise, also when it changes while being read. now receives the bytes' stamp.
std::optional<QByteArray> AppendedBytes(const QString& archivePath, const Stamp& before, Stamp& now)
{
    const Fd fd(::open(Native(archivePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat file {};
    if (!fd.valid() || ::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode))
        return std::nullopt;
    now = StampOf(file);
    const std::int64_t from = before.size > 0 ? std::int64_t(before.size) - 1 : 0;
    if (now.device != before.device || now.inode != before.inode || now.size < before.size
        || std::int64_t(now.size) - from > LargestTail)
        return std::nullopt;
    QByteArray bytes(qsizetype(std::int64_t(now.size) - from), Qt::Uninitialized);
    if (!ReadAt(fd.get(), bytes.data(), bytes.size(), from) || ::fstat(fd.get(), &file) != 0 || StampOf(file) != now)
        return std::nullopt;
    if (before.size == 0)
        return bytes;
    // The old last line must have ended before the new bytes (a commit starts them on a line of
    // their own), or the first new line would be the old one's continuation.
    const auto lineEnd = [&](qsizetype i) { return i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n'); };
    if (!lineEnd(0) && !lineEnd(1) && bytes.size() > 1)
        return std::nullopt;
    return bytes.mid(1);
}

} // namespace

void IndexedAppend::Committed() noexcept
{
    if (!before_)
        return;
    try {
        Trailer trailer = before_->trailer;
        Stamp now;
        const std::optional<QByteArray> appended = AppendedBytes(archivePath_, trailer.stamp, now);
        if (!appended)
            return;
        QByteArray bytes;
        VisitStoredIds(*appended, [&](const char* id, qsizetype size) {
            char word[WordSize];
            const std::uint64_t hash = IdHash(id, size);
            qToLittleEndian(hash, word);
            bytes.append(word, WordSize);
            trailer.sum = NextSum(trailer.sum, hash);
            ++trailer.count;
        });
        const QString path = PathFor(archivePath_);
        const std::int64_t oldEnd = TagSize + std::int64_t(before_->trailer.count) * WordSize;
        struct stat index {};
        if (::stat(Native(path).constData(), &index) != 0 || !S_ISREG(index.st_mode) || index.st_size != oldEnd + TrailerSize)
            return;
        trailer.stamp = now;
        bytes.append(trailer.Bytes());
        if (!StoreIo::AppendAt(path, oldEnd, bytes).isEmpty())
            return;
        const Fd fd(::open(Native(path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.valid())
            (void)MakeLaterThan(fd.get(), now);
    } catch (...) {
        // The index stays stale: the next receive writes it anew.
    }
}

} // namespace velmora::ArchivedIdIndex
