#include "database/RecordLines.h"

#include "shell/foundation/RecordCodec.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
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

// Adds the spans of every line of bytes: a line ends at LF, CR LF or a lone CR.
void SplitLines(const char* begin, qsizetype size, std::vector<LineSpan>& spans)
{
    const char* const end = begin + size;
    const char* p = begin;
    while (p < end) {
        const char* lineEnd = FindLineBreak(p, end);
        spans.push_back({p - begin, lineEnd - p});
        if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
            ++lineEnd;
        p = lineEnd + 1;
    }
}

// The file mapped read-only, or nothing for an empty, missing or unreadable file.
std::shared_ptr<const void> MapFile(const QString& path, qsizetype& size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return {};
    size = static_cast<qsizetype>(info.st_size);
    const size_t length = static_cast<size_t>(info.st_size);
    return std::shared_ptr<const void>(mapped, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
}

} // namespace

RecordLines::RecordLines(QByteArray bytes) : bytes_(std::move(bytes))
{
    spans_.reserve(static_cast<size_t>(bytes_.size() / 64 + 1));
    SplitLines(bytes_.constData(), bytes_.size(), spans_);
}

RecordLines RecordLines::Load(const QString& path)
{
    RecordLines lines;
    qsizetype size = 0;
    if (path.isEmpty() || !(lines.mapping_ = MapFile(path, size)))
        return lines;
    lines.bytes_ = QByteArray::fromRawData(static_cast<const char*>(lines.mapping_.get()), size);
    lines.split_ = false;
    return lines;
}

const std::vector<LineSpan>& RecordLines::Spans() const
{
    if (!split_) {
        spans_.reserve(static_cast<size_t>(bytes_.size() / 64 + 1));
        SplitLines(bytes_.constData(), bytes_.size(), spans_);
        split_ = true;
    }
    return spans_;
}

LineSpan RecordLines::LineAt(qsizetype position) const
{
    const char* const begin = bytes_.constData();
    qsizetype start = position;
    while (start > 0 && begin[start - 1] != '\n' && begin[start - 1] != '\r')
        --start;
    const char* const end = begin + bytes_.size();
    const char* lineEnd = FindLineBreak(begin + position, end);
    return {start, (lineEnd - begin) - start};
}

QByteArrayView RecordLines::Line(qsizetype index) const
{
    const LineSpan& span = Spans().at(static_cast<size_t>(index));
    return QByteArrayView(bytes_.constData() + span.offset, span.length);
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
    const std::vector<LineSpan>& all = Spans();
    std::vector<LineSpan> spans;
    spans.reserve(indices.size());
    for (const qsizetype i : indices)
        spans.push_back(all.at(static_cast<size_t>(i)));
    return SubsetOfSpans(std::move(spans));
}

RecordLines RecordLines::SubsetOfSpans(std::vector<LineSpan> spans) const
{
    RecordLines subset;
    subset.spans_ = std::move(spans);
    qsizetype total = 0;
    for (const LineSpan& span : subset.spans_)
        total += span.length;
    if (!mapping_ && total * 2 >= bytes_.size()) {
        subset.bytes_ = bytes_; // most of a buffer of its own: share it
        return subset;
    }
    // A few lines keep only their own bytes, not the whole file.
    subset.bytes_.reserve(total);
    for (LineSpan& span : subset.spans_) {
        const qsizetype offset = subset.bytes_.size();
        subset.bytes_.append(bytes_.constData() + span.offset, span.length);
        span.offset = offset;
    }
    return subset;
}

void RecordLines::RemoveFlagged(const std::vector<char>& flags)
{
    (void)Spans();
    size_t kept = 0;
    for (size_t i = 0; i < spans_.size(); ++i) {
        if (i >= flags.size() || !flags[i])
            spans_[kept++] = spans_[i];
    }
    spans_.resize(kept);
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
    mapping_.reset();
    bytes_.clear();
    spans_.clear();
    spans_.shrink_to_fit();
    split_ = true;
}

QByteArray RecordLines::Joined() const
{
    qsizetype total = 0;
    for (const LineSpan& span : Spans())
        total += span.length + 2;
    QByteArray out;
    out.reserve(total);
    for (const LineSpan& span : spans_) {
        out.append(bytes_.constData() + span.offset, span.length);
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace velmora
