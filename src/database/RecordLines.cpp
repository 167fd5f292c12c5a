#include "database/RecordLines.h"

#include "foundation/RecordCodec.h"
#include "foundation/StoreError.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

constexpr char Terminator = 0x03;

// The first CR or LF at or after p, or end.
const char* FindLineBreak(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Finds where lines start in a text read 64 bytes at a time, with a compare for CR and LF over
// the whole 64 bytes at once. A line starts after an LF, and after a CR that no LF follows; the
// text's first line is the caller's to count. The last bytes seen are carried from one call to
// the next, so the text may arrive in pieces and a CR LF may be cut between two of them.
class LineStartScanner {
public:
    static constexpr int Width = 64;

    // Bit i set: a line starts at p[i]. Reads n bytes (1..64) of p.
    uint64_t Next(const char* p, int n)
    {
        uint64_t cr = 0;
        uint64_t lf = 0;
        if (n == Width) {
            Masks(p, cr, lf);
        } else {
            char padded[Width] = {};
            std::memcpy(padded, p, static_cast<size_t>(n));
            Masks(padded, cr, lf);
        }
        const uint64_t valid = n == Width ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
        cr &= valid;
        lf &= valid;
        const uint64_t breaks = cr | lf;
        const uint64_t afterBreak = (breaks << 1) | carryBreak_;
        const uint64_t afterCr = (cr << 1) | carryCr_;
        carryBreak_ = (breaks >> (n - 1)) & 1;
        carryCr_ = (cr >> (n - 1)) & 1;
        return afterBreak & ~(afterCr & lf) & valid;
    }

    // Calls take(position) for every line start after the first in the bytes [begin, begin + size),
    // position counted from offset.
    template <class Take>
    void Scan(const char* begin, qsizetype size, qsizetype offset, Take&& take)
    {
        for (qsizetype at = 0; at < size; at += Width) {
            const int n = static_cast<int>(std::min<qsizetype>(Width, size - at));
            for (uint64_t starts = Next(begin + at, n); starts != 0; starts &= starts - 1)
                take(offset + at + __builtin_ctzll(starts));
        }
    }

    // The number of line starts after the first in the bytes [begin, begin + size).
    qsizetype Count(const char* begin, qsizetype size)
    {
        qsizetype count = 0;
        for (qsizetype at = 0; at < size; at += Width)
            count += __builtin_popcountll(Next(begin + at, static_cast<int>(std::min<qsizetype>(Width, size - at))));
        return count;
    }

private:
    static void Masks(const char* p, uint64_t& cr, uint64_t& lf)
    {
#ifdef __SSE2__
        const __m128i crs = _mm_set1_epi8('\r');
        const __m128i lfs = _mm_set1_epi8('\n');
        for (int k = 0; k < Width / 16; ++k) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            cr |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, crs)))) << (16 * k);
            lf |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lfs)))) << (16 * k);
        }
#else
        for (int i = 0; i < Width; ++i) {
            cr |= uint64_t(p[i] == '\r') << i;
            lf |= uint64_t(p[i] == '\n') << i;
        }
#endif
    }

    uint64_t carryBreak_ = 0; // the last byte seen was a CR or an LF
    uint64_t carryCr_ = 0;    // the last byte seen was a CR
};

// The start of every line of bytes (a line ends at LF, CR LF or a lone CR). The table is sized
// from the lines of the first MiB: counting the whole text first would read it from memory twice.
LineStartTable<> LineStarts(const char* begin, qsizetype size)
{
    constexpr qsizetype Sample = qsizetype(1) << 20;
    LineStartTable<> starts;
    if (size == 0)
        return starts;
    const qsizetype sample = std::min(size, Sample);
    const double perByte = double(LineStartScanner().Count(begin, sample) + 1) / double(sample);
    starts.reserve(static_cast<size_t>(perByte * double(size) * 1.1) + 16);
    starts.push_back(0);
    LineStartScanner().Scan(begin, size, 0, [&starts](qsizetype at) { starts.push_back(at); });
    return starts;
}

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

// The whole content of the file in one buffer, sized once for the size it had when it was opened
// (and one byte more, to see the end); empty for a missing file.
QByteArray ReadWholeStoreFile(const QString& path)
{
    StoreFileReader reader(path);
    QByteArray bytes;
    if (!reader.Exists())
        return bytes;
    bytes.resize(reader.Expected() + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + ReadBlock);
        const qsizetype n = reader.Read(bytes.data() + done, bytes.size() - done);
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

RecordLines::RecordLines(QByteArray bytes) : bytes_(std::move(bytes)), starts_(LineStarts(bytes_.constData(), bytes_.size()))
{
}

RecordLines RecordLines::Load(const QString& path)
{
    RecordLines lines;
    if (path.isEmpty())
        return lines;
    QByteArray bytes = ReadWholeStoreFile(path);
    if (bytes.isEmpty())
        return lines;
    lines.bytes_ = std::move(bytes);
    lines.split_ = false;
    lines.wholeFile_ = true;
    return lines;
}

std::optional<double> RecordLines::ShareOfFile(qsizetype index) const
{
    if (!wholeFile_ || bytes_.isEmpty() || index < 0 || index >= size())
        return std::nullopt;
    return double(Starts().at(static_cast<size_t>(index))) / double(bytes_.size());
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
    std::vector<char> block(static_cast<size_t>(ReadBlock));
    while (const qsizetype n = reader.Read(block.data(), ReadBlock))
        take(QByteArrayView(block.data(), n));
}

std::optional<FoundLine> RecordLines::FindLineStartingWith(const QString& path, const QByteArray& key, qsizetype from)
{
    StoreFileReader reader(path);
    if (!reader.Exists() || key.isEmpty())
        return std::nullopt;
    const qsizetype size = reader.Expected();
    from = std::clamp<qsizetype>(from, 0, size);
    const QByteArrayMatcher matcher(key);
    const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    std::vector<char> block(static_cast<size_t>(ReadBlock));

    // A line starting with key at a position in [begin, limit); past limit the file is read only
    // to finish the line found. Only the bytes where two blocks meet are carried over.
    const auto scan = [&](qsizetype begin, qsizetype limit) -> std::optional<FoundLine> {
        reader.Seek(begin > 0 ? begin - 1 : 0);
        char before = '\n'; // the byte in front of window; the file's start counts as a line break
        bool takeBefore = begin > 0;
        QByteArray window;
        qsizetype windowStart = begin; // where window[0] stands in the file
        while (const qsizetype n = reader.Read(block.data(), ReadBlock)) {
            window.append(block.data(), n);
            if (takeBefore) {
                before = window.front();
                window.remove(0, 1);
                takeBefore = false;
            }
            for (qsizetype at = matcher.indexIn(window); at >= 0 && windowStart + at < limit;
                 at = matcher.indexIn(window, at + 1)) {
                if (!isBreak(at == 0 ? before : window.at(at - 1)))
                    continue;
                FoundLine found{window.sliced(at), windowStart + at};
                qsizetype end = std::find_if(found.line.cbegin(), found.line.cend(), isBreak) - found.line.cbegin();
                while (end == found.line.size()) { // the line goes on in the next blocks
                    const qsizetype more = reader.Read(block.data(), ReadBlock);
                    if (more == 0)
                        break;
                    const auto* const stop = std::find_if(block.data(), block.data() + more, isBreak);
                    found.line.append(block.data(), stop - block.data());
                    end = found.line.size();
                    if (stop != block.data() + more)
                        break;
                }
                found.line.truncate(end);
                return found;
            }
            // Every start up to window.size() - key.size() is examined; a match may still begin
            // in the last key.size() - 1 bytes.
            if (windowStart + window.size() - key.size() + 1 >= limit)
                return std::nullopt;
            const qsizetype keep = std::min(window.size(), key.size() - 1);
            if (window.size() > keep)
                before = window.at(window.size() - keep - 1);
            windowStart += window.size() - keep;
            window = window.right(keep);
        }
        return std::nullopt;
    };
    if (auto found = scan(from, size))
        return found;
    if (from > 0)
        return scan(0, from);
    return std::nullopt;
}

void RecordLines::SetReadProbe(std::function<void(qsizetype)> probe)
{
    ReadProbe() = std::move(probe);
}

const LineStartTable<>& RecordLines::Starts() const
{
    if (!split_) {
        starts_ = LineStarts(bytes_.constData(), bytes_.size());
        split_ = true;
    }
    return starts_;
}

qsizetype RecordLines::LengthAt(qsizetype start) const
{
    const char* const begin = bytes_.constData();
    return FindLineBreak(begin + start, begin + bytes_.size()) - (begin + start);
}

bool RecordLines::EndsLine(const LineSpan& span) const
{
    if (span.offset < 0 || span.length < 0 || span.offset + span.length > bytes_.size())
        return false;
    const qsizetype end = span.offset + span.length;
    return end == bytes_.size() || bytes_[end] == '\r' || bytes_[end] == '\n';
}

LineSpan RecordLines::LineAt(QByteArrayView bytes, qsizetype position)
{
    const char* const begin = bytes.data();
    qsizetype start = position;
    while (start > 0 && begin[start - 1] != '\n' && begin[start - 1] != '\r')
        --start;
    const char* const end = begin + bytes.size();
    const char* lineEnd = FindLineBreak(begin + position, end);
    return {start, (lineEnd - begin) - start};
}

QByteArrayView RecordLines::Line(qsizetype index) const
{
    const qsizetype start = Starts().at(static_cast<size_t>(index));
    return QByteArrayView(bytes_.constData() + start, LengthAt(start));
}

QString RecordLines::BytesToText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QString RecordLines::LineText(qsizetype index) const
{
    return BytesToText(Line(index));
}

RDatabaseUnit RecordLines::Record(qsizetype index) const
{
    return DecodeRecord<RDatabaseUnit>(LineText(index));
}

RecordPieces RecordLines::SplitRecord(QByteArrayView line)
{
    RecordPieces pieces;
    QByteArrayView* const fields[] = {&pieces.id, &pieces.reserved, &pieces.email, &pieces.name, &pieces.date};
    qsizetype found = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        const char* t = static_cast<const char*>(std::memchr(p, Terminator, static_cast<size_t>(end - p)));
        if (!t)
            return {}; // text behind the last terminator
        if (found < 5)
            *fields[found] = QByteArrayView(p, t - p);
        ++found;
        p = t + 1;
    }
    if (found < 5)
        return {};
    pieces.wellFormed = true;
    return pieces;
}

RecordLines RecordLines::Subset(const std::vector<qsizetype>& indices) const
{
    const LineStartTable<>& all = Starts();
    RecordLines subset;
    // Most of the buffer kept: share it. Only the lines up to that point are measured.
    qsizetype total = 0;
    for (const qsizetype i : indices) {
        total += LengthAt(all.at(static_cast<size_t>(i)));
        if (total * 2 >= bytes_.size()) {
            subset.bytes_ = bytes_;
            subset.wholeFile_ = wholeFile_;
            subset.starts_.reserve(indices.size());
            for (const qsizetype j : indices)
                subset.starts_.push_back(all.at(static_cast<size_t>(j)));
            return subset;
        }
    }
    // A few lines keep only their own bytes, not the whole file, each followed by LF.
    subset.bytes_.reserve(total + static_cast<qsizetype>(indices.size()));
    subset.starts_.reserve(indices.size());
    for (const qsizetype i : indices)
        subset.AppendLine(Line(i));
    return subset;
}

RecordLines RecordLines::SubsetOfSpans(std::vector<LineSpan> spans) const
{
    RecordLines subset;
    qsizetype total = 0;
    bool wholeLines = true;
    for (const LineSpan& span : spans) {
        total += span.length;
        wholeLines = wholeLines && EndsLine(span);
    }
    if (wholeLines && total * 2 >= bytes_.size()) {
        subset.bytes_ = bytes_; // most of a buffer of its own: share it
        subset.wholeFile_ = wholeFile_;
        subset.starts_.reserve(spans.size());
        for (const LineSpan& span : spans)
            subset.starts_.push_back(span.offset);
        return subset;
    }
    // A few lines (or pieces of lines) keep only their own bytes, each followed by LF.
    subset.bytes_.reserve(total + static_cast<qsizetype>(spans.size()));
    subset.starts_.reserve(spans.size());
    for (const LineSpan& span : spans)
        subset.AppendLine(QByteArrayView(bytes_).sliced(span.offset, span.length));
    return subset;
}

void RecordLines::AppendLine(QByteArrayView line)
{
    starts_.push_back(bytes_.size());
    bytes_.append(line);
    bytes_.append('\n');
}

void RecordLines::RemoveFlagged(const std::vector<char>& flags)
{
    (void)Starts();
    starts_.RemoveIf([&flags](size_t i) { return i < flags.size() && flags[i]; });
}

bool RecordLines::LeadingPieces(qsizetype index, QByteArrayView& id, QByteArrayView& email) const
{
    const QByteArrayView line = Line(index);
    const char* const end = line.data() + line.size();
    const char* first = static_cast<const char*>(std::memchr(line.data(), Terminator, static_cast<size_t>(line.size())));
    if (!first)
        return false;
    const char* second = static_cast<const char*>(std::memchr(first + 1, Terminator, static_cast<size_t>(end - first - 1)));
    if (!second)
        return false;
    const char* third = static_cast<const char*>(std::memchr(second + 1, Terminator, static_cast<size_t>(end - second - 1)));
    if (!third)
        return false;
    id = QByteArrayView(line.data(), first - line.data());
    email = QByteArrayView(second + 1, third - second - 1);
    return true;
}

void RecordLines::Clear()
{
    bytes_.clear();
    starts_.Release();
    split_ = true;
    wholeFile_ = false;
}

QByteArray RecordLines::Joined() const
{
    qsizetype total = 0;
    const LineStartTable<>& starts = Starts();
    for (size_t i = 0; i < starts.size(); ++i)
        total += LengthAt(starts[i]) + 2;
    QByteArray out;
    out.reserve(total);
    for (size_t i = 0; i < starts.size(); ++i) {
        const qsizetype start = starts[i];
        out.append(bytes_.constData() + start, LengthAt(start));
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace velmora
