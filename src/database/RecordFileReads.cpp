// The reads of store files for the record lines: a file read whole with its lines found block by
// block, counted, handed in blocks, or searched for a line starting with a key.
#include "database/LineStartScanner.h"
#include "database/RecordLines.h"

#include "foundation/StoreError.h"

#include <QByteArrayMatcher>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using detail::ExpectedLines;
using detail::LineStartScanner;

namespace {

constexpr qsizetype ReadBlock = qsizetype(1) << 20;

std::function<void(qsizetype)>& ReadProbe()
{
    static std::function<void(qsizetype)> probe;
    return probe;
}

QString Cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind cannot be read as a store file; empty for a regular file.
QString KindCause(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    return S_ISDIR(mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
}

// The buffer blocks of a file are read into, in whole large pages (2 MiB) of its own: a buffer of
// small pages costs a page fault for every 4 KiB on every search (about 20 us each here), and one
// kept from search to search would stay held when no search runs.
class BlockBuffer {
public:
    explicit BlockBuffer(qsizetype size) { Reserve(size); }
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;

    [[nodiscard]] char* Data() { return data_.get(); }
    // Room for size bytes, keeping the bytes held.
    void Reserve(qsizetype size)
    {
        if (size <= size_)
            return;
        constexpr size_t Page = size_t(2) << 20;
        const size_t rounded = (static_cast<size_t>(size) + Page - 1) / Page * Page;
        std::unique_ptr<char[], Free> larger(static_cast<char*>(std::aligned_alloc(Page, rounded)));
        if (!larger)
            throw std::bad_alloc();
        (void)::madvise(larger.get(), rounded, MADV_HUGEPAGE);
        if (size_ > 0)
            std::memcpy(larger.get(), data_.get(), static_cast<size_t>(size_));
        data_ = std::move(larger);
        size_ = static_cast<qsizetype>(rounded);
    }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char[], Free> data_;
    qsizetype size_ = 0;
};

// One store file read from its start to its end in blocks. A missing file is no error and reads
// as empty; anything else that keeps the file from being read whole throws StoreReadError.
class StoreFileReader {
public:
    explicit StoreFileReader(const QString& path) : path_(path)
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::stat(native.constData(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return;
            ThrowNotRead(path, Cause(errno));
        }
        if (const QString cause = KindCause(info.st_mode); !cause.isEmpty())
            ThrowNotRead(path, cause);
        // O_NONBLOCK: a FIFO put in the file's place after the check must not hang the program.
        fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            ThrowNotRead(path, Cause(errno));
        struct stat opened {};
        if (::fstat(fd_, &opened) != 0)
            ThrowNotRead(path, Cause(errno));
        if (const QString cause = KindCause(opened.st_mode); !cause.isEmpty())
            ThrowNotRead(path, cause);
        expected_ = static_cast<qsizetype>(opened.st_size);
    }
    ~StoreFileReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreFileReader(const StoreFileReader&) = delete;
    StoreFileReader& operator=(const StoreFileReader&) = delete;

    [[nodiscard]] bool Exists() const { return fd_ >= 0; }
    // The size the file had when it was opened.
    [[nodiscard]] qsizetype Expected() const { return expected_; }

    // Reads on from offset (at most the size the file had when it was opened).
    void Seek(qsizetype offset)
    {
        if (fd_ < 0)
            return;
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
            ThrowNotRead(path_, Cause(errno));
        done_ = offset;
    }

    // Up to size bytes (at most one block) into data; 0 at the end of the file. An end before
    // the size the file had when it was opened is a short read. A file that grew is read on.
    qsizetype Read(char* data, qsizetype size)
    {
        if (fd_ < 0)
            return 0;
        for (;;) {
            const ssize_t n = ::read(fd_, data, static_cast<size_t>(std::min(ReadBlock, size)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ThrowNotRead(path_, Cause(errno));
            if (n == 0 && done_ < expected_)
                ThrowNotRead(path_, QStringLiteral("it was read short (%1 of %2 bytes)").arg(done_).arg(expected_));
            done_ += n;
            if (n > 0 && ReadProbe())
                ReadProbe()(done_);
            return n;
        }
    }

private:
    QString path_;
    int fd_ = -1;
    qsizetype expected_ = 0;
    qsizetype done_ = 0;
};

// Looks in a store file for lines that start with a key, by a byte search over blocks read into
// one buffer; only the bytes where two blocks meet are carried over.
class LineStartSearch {
public:
    LineStartSearch(StoreFileReader& reader, const QByteArray& key)
        : reader_(reader), key_(key), matcher_(key), buffer_(static_cast<size_t>(key.size() + ReadBlock))
    {
    }

    // The first line starting with the key at a position in [begin, limit); past limit the file
    // is read only as far as a key there may reach, and to finish the line found.
    std::optional<FoundLine> Scan(qsizetype begin, qsizetype limit)
    {
        if (begin >= limit)
            return std::nullopt;
        // buffer_[0] stands at heldStart in the file; with begin past the file's start it is the
        // byte in front of begin, which tells whether begin is at a line start.
        qsizetype heldStart = begin > 0 ? begin - 1 : 0;
        qsizetype held = 0;
        qsizetype next = begin - heldStart; // the first place in the buffer not yet examined
        reader_.Seek(heldStart);
        char* const data = buffer_.data();
        const qsizetype keySize = key_.size();
        while (heldStart + next < limit) {
            // Enough for every place before limit, at most one block.
            const qsizetype want = std::clamp<qsizetype>(limit + keySize - 1 - (heldStart + held), 1, ReadBlock);
            const qsizetype n = reader_.Read(data + held, want);
            if (n == 0)
                return std::nullopt; // the last places cannot hold the whole key
            held += n;
            for (qsizetype at = matcher_.indexIn(data, held, next); at >= 0 && heldStart + at < limit;
                 at = matcher_.indexIn(data, held, at + 1)) {
                if (at == 0 || IsBreak(data[at - 1])) // at == 0 only at the file's start
                    return Finish(at, held, heldStart);
            }
            // Every place up to held - keySize is examined; keep the rest and the byte before it.
            next = std::max(next, held - keySize + 1);
            const qsizetype carry = std::max<qsizetype>(0, next - 1);
            std::memmove(data, data + carry, static_cast<size_t>(held - carry));
            heldStart += carry;
            held -= carry;
            next -= carry;
        }
        return std::nullopt;
    }

private:
    static bool IsBreak(char c) { return c == '\n' || c == '\r'; }

    // The line that starts at buffer_[at], read on in further blocks until its end.
    FoundLine Finish(qsizetype at, qsizetype held, qsizetype heldStart)
    {
        const char* const data = buffer_.data();
        const char* stop = std::find_if(data + at, data + held, IsBreak);
        FoundLine found{QByteArray(data + at, stop - (data + at)), heldStart + at};
        bool open = stop == data + held;
        while (open) {
            const qsizetype more = reader_.Read(buffer_.data(), ReadBlock);
            if (more == 0)
                break;
            stop = std::find_if(data, data + more, IsBreak);
            found.line.append(data, stop - data);
            open = stop == data + more;
        }
        return found;
    }

    StoreFileReader& reader_;
    QByteArray key_;
    QByteArrayMatcher matcher_;
    std::vector<char> buffer_;
};

} // namespace

RecordLines RecordLines::Load(const QString& path)
{
    return LoadInBlocks(path, {});
}

RecordLines RecordLines::LoadInBlocks(const QString& path, const LinesTaker& took)
{
    RecordLines lines;
    if (path.isEmpty())
        return lines;
    StoreFileReader reader(path);
    if (!reader.Exists())
        return lines;
    lines.wholeFile_ = true;
    QByteArray& bytes = lines.bytes_;
    LineStartTable<>& starts = lines.starts_;
    // Sized once for the size the file had when it was opened, and one byte more to see its end.
    bytes.resize(reader.Expected() + 1);
    AdviseLargePages(bytes.constData(), static_cast<size_t>(bytes.size()));
    LineStartScanner scanner;
    qsizetype done = 0;
    qsizetype handed = 0; // the lines handed to took so far
    size_t expected = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + ReadBlock); // the file grew while it was read
        const qsizetype n = reader.Read(bytes.data() + done, bytes.size() - done);
        if (n == 0)
            break;
        if (done == 0) {
            expected = ExpectedLines(bytes.constData(), n, reader.Expected());
            starts.reserve(expected);
            starts.push_back(0);
        }
        // The block is split while it is still in the cache from the read.
        scanner.Scan(bytes.constData() + done, n, done, [&starts](qsizetype at) { starts.push_back(at); });
        done += n;
        // Every line found so far but the last has its end in the bytes read.
        const auto whole = static_cast<qsizetype>(starts.size()) - 1;
        if (took && whole > handed) {
            took(lines, handed, whole, expected);
            handed = whole;
        }
    }
    bytes.resize(done);
    if (took && lines.size() > handed)
        took(lines, handed, lines.size(), expected);
    return lines;
}


qsizetype RecordLines::CountLines(const QString& path)
{
    if (path.isEmpty())
        return 0;
    LineStartScanner scanner;
    qsizetype count = 0;
    ReadBlocks(path, [&](QByteArrayView block) {
        if (count == 0 && !block.isEmpty())
            count = 1; // the first line
        count += scanner.Count(block.data(), block.size());
    });
    return count;
}

void RecordLines::ReadBlocks(const QString& path, const std::function<void(QByteArrayView)>& take)
{
    StoreFileReader reader(path);
    if (!reader.Exists())
        return;
    BlockBuffer buffer(ReadBlock);
    while (const qsizetype n = reader.Read(buffer.Data(), ReadBlock))
        take(QByteArrayView(buffer.Data(), n));
}

void RecordLines::ReadWholeLines(const QString& path, const std::function<void(QByteArrayView)>& take)
{
    StoreFileReader reader(path);
    if (!reader.Exists())
        return;
    BlockBuffer buffer(2 * ReadBlock);
    qsizetype held = 0; // the start of a line not handed yet, without a line break
    for (;;) {
        buffer.Reserve(held + ReadBlock); // more only for a line longer than a block
        const qsizetype n = reader.Read(buffer.Data() + held, ReadBlock);
        if (n == 0)
            break;
        char* const data = buffer.Data();
        qsizetype cut = held + n;
        while (cut > held && data[cut - 1] != '\n' && data[cut - 1] != '\r')
            --cut;
        if (cut > held) {
            take(QByteArrayView(data, cut));
            std::memmove(data, data + cut, static_cast<size_t>(held + n - cut));
            held = held + n - cut;
        } else {
            held += n;
        }
    }
    if (held > 0)
        take(QByteArrayView(buffer.Data(), held));
}

std::optional<FoundLine> RecordLines::FindLineStartingWith(const QString& path, const QByteArray& key, qsizetype from)
{
    StoreFileReader reader(path);
    if (!reader.Exists() || key.isEmpty())
        return std::nullopt;
    const qsizetype size = reader.Expected();
    from = std::clamp<qsizetype>(from, 0, size);
    LineStartSearch search(reader, key);
    if (auto found = search.Scan(from, size))
        return found;
    return search.Scan(0, from);
}

std::optional<FoundLine> RecordLines::FindLineStartingWithNear(const QString& path, const QByteArray& key,
                                                               qsizetype around, qsizetype reach)
{
    StoreFileReader reader(path);
    if (!reader.Exists() || key.isEmpty())
        return std::nullopt;
    const qsizetype size = reader.Expected();
    around = std::clamp<qsizetype>(around, 0, size);
    reach = std::max<qsizetype>(reach, 1);
    LineStartSearch search(reader, key);
    qsizetype low = around;  // [low, high) is looked at
    qsizetype high = around;
    while (low > 0 || high < size) {
        const qsizetype wider = std::min(reach, size); // never past the file, so no overflow
        const qsizetype newLow = std::max<qsizetype>(0, around - wider);
        const qsizetype newHigh = std::min(size, around + wider);
        if (auto found = search.Scan(newLow, low))
            return found;
        if (auto found = search.Scan(high, newHigh))
            return found;
        low = newLow;
        high = newHigh;
        reach = wider * 2;
    }
    return std::nullopt;
}

void RecordLines::SetReadProbe(std::function<void(qsizetype)> probe)
{
    ReadProbe() = std::move(probe);
}


} // namespace velmora
