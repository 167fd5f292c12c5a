#include "database/RecordLines.h"

#include "database/LineStartScanner.h"

#include "foundation/RecordCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

using detail::ExpectedLines;
using detail::LineStartScanner;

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

// Notes a piece that ends at the terminator at.
struct PieceTaker {
    RecordPieces& pieces;
    const char* field; // where the next piece starts
    int found = 0;

    void Take(const char* at)
    {
        QByteArrayView* const fields[] = {&pieces.id, &pieces.reserved, &pieces.email, &pieces.name, &pieces.date};
        if (found < 5)
            *fields[found] = QByteArrayView(field, at - field);
        ++found;
        field = at + 1;
    }
};

// The pieces of the line that starts at p and ends at the first CR or LF before end (or at end),
// found in one pass over its bytes: well-formed with five terminators or more and nothing behind
// the last one.
RecordPieces SplitLineAt(const char* p, const char* end)
{
    RecordPieces pieces;
    PieceTaker taker{pieces, p};
    const char* q = p;
    const char* lineEnd = nullptr;
#ifdef __SSE2__
    const __m128i terminator = _mm_set1_epi8(Terminator);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - q >= 16 && !lineEnd; q += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const auto breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        auto terminators = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, terminator)));
        if (breaks != 0) {
            terminators &= (breaks & (0U - breaks)) - 1; // only those before the line's end
            lineEnd = q + __builtin_ctz(breaks);
        }
        for (; terminators != 0; terminators &= terminators - 1)
            taker.Take(q + __builtin_ctz(terminators));
    }
#endif
    if (!lineEnd) {
        for (; q < end && *q != '\r' && *q != '\n'; ++q) {
            if (*q == Terminator)
                taker.Take(q);
        }
        lineEnd = q;
    }
    if (taker.found < 5 || taker.field != lineEnd)
        return {};
    pieces.wellFormed = true;
    return pieces;
}

// The start of every line of bytes (a line ends at LF, CR LF or a lone CR). The table is sized
// from the lines of the first MiB: counting the whole text first would read it from memory twice.
LineStartTable<> LineStarts(const char* begin, qsizetype size)
{
    constexpr qsizetype Sample = qsizetype(1) << 20;
    LineStartTable<> starts;
    if (size == 0)
        return starts;
    starts.reserve(ExpectedLines(begin, std::min(size, Sample), size));
    starts.push_back(0);
    LineStartScanner().Scan(begin, size, 0, [&starts](qsizetype at) { starts.push_back(at); });
    return starts;
}

} // namespace

RecordLines::RecordLines(QByteArray bytes) : bytes_(std::move(bytes)), starts_(LineStarts(bytes_.constData(), bytes_.size()))
{
}

std::optional<double> RecordLines::ShareOfFile(qsizetype index) const
{
    if (!wholeFile_ || bytes_.isEmpty() || index < 0 || index >= size())
        return std::nullopt;
    return double(Starts().at(static_cast<size_t>(index))) / double(bytes_.size());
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
    return SplitLineAt(line.data(), line.data() + line.size());
}

RecordPieces RecordLines::Pieces(qsizetype index) const
{
    const char* const begin = bytes_.constData();
    return SplitLineAt(begin + Starts().at(static_cast<size_t>(index)), begin + bytes_.size());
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

