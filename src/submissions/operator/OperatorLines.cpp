/*
 * Holds a file's lines as one byte buffer plus a table of line start offsets, and decodes a line
 * only when it is asked for. FromFileBytes decides once whether the whole text is UTF-8 or
 * Latin-1, drops a leading byte order mark and an unfinished final character, records each line
 * start, and notes whether the buffer is already canonical. LineBytes slices canonical buffers
 * directly and otherwise searches for the line end. Every change first makes the buffer canonical
 * with MakeCanonical; appends then grow it in place through Add, and other changes rebuild it once
 * through Build.
 */
#include "submissions/operator/OperatorLines.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velmora {
namespace {

constexpr char Terminator = 0x03;
constexpr char FoldMark = 0x04;
const QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

// True when the bytes are valid UTF-8, as Qt's decoder judges them. ASCII is skipped eight bytes
// at a time; each stretch of other bytes between two ASCII bytes must be valid on its own, because
// a UTF-8 character is either one ASCII byte or a sequence with no ASCII byte in it. (Qt's own
// check walks every byte, which took most of the time of opening 100,000 forms.)
bool IsValidUtf8(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        std::uint64_t word = 0;
        // The mask keeps the top bit of each of the eight bytes, so zero means all eight are
        // ASCII; memcpy reads them with no alignment requirement.
        while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ULL) == 0))
            p += 8;
        while (p < end && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        const char* stretch = p;
        // The stretch ends at an ASCII byte or at the end, and a multi-byte character never holds
        // an ASCII byte, so no character is split between two checks.
        while (p < end && static_cast<unsigned char>(*p) >= 0x80)
            ++p;
        if (p > stretch && !QByteArrayView(stretch, p - stretch).isValidUtf8())
            return false;
    }
    return true;
}

// The bytes at the end of text that begin a UTF-8 character without finishing it (0 when none):
// the store's decoder leaves them out of the text rather than calling the file broken.
qsizetype UnfinishedTail(QByteArrayView text)
{
    const qsizetype size = text.size();
    // Only the last three bytes matter, because an unfinished character has at most three bytes.
    // Example: a text ending E2 82 skips 82 as a continuation, finds lead E2 at back 2, and needs
    // 3 > 2, so it returns 2. A complete E2 82 AC finds E2 at back 3 and needs 3, so it returns 0.
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead byte is further back
        // Lead bytes C2 to DF begin two-byte characters, E0 to EF three-byte, F0 to F4 four-byte;
        // any other byte gives 0, so nothing is trimmed.
        const qsizetype needed = byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                                                             : byte >= 0xF0 && byte < 0xF5 ? 4 : 0;
        return needed > back ? back : 0;
    }
    return 0;
}

const char* FindByte(const char* from, const char* to, char byte)
{
    // Returns `to` when the byte is missing or the range is empty, so callers can treat the result
    // as the end of the searched range.
    const void* found = from < to ? std::memchr(from, byte, size_t(to - from)) : nullptr;
    return found ? static_cast<const char*>(found) : to;
}

// Collects lines (UTF-8 bytes) into a new list in the canonical form.
class Builder {
public:
    explicit Builder(qsizetype bytesHint) { bytes_.reserve(bytesHint); }
    void Add(QByteArrayView line)
    {
        starts_.push_back(bytes_.size());
        bytes_.append(line);
        bytes_.append("\r\n", 2);
    }
    QByteArray bytes_;
    LineStartTable<> starts_;
};

} // namespace

OperatorLines::OperatorLines(const LineList& lines)
{
    // A size hint only: it counts UTF-16 units plus CR LF per line, so lines with non-ASCII
    // characters make the buffer grow.
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    bytes_.reserve(total);
    starts_.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        Add(line.toUtf8());
}

OperatorLines::OperatorLines(std::initializer_list<QString> lines)
{
    for (const QString& line : lines)
        Add(line.toUtf8());
}

OperatorLines OperatorLines::Load(const QString& path)
{
    StoreIo::ReadResult read = StoreIo::ReadAll(path);
    if (!read.error.isEmpty())
        ThrowNotRead(path, read.error);
    return FromFileBytes(std::move(read.bytes));
}

OperatorLines OperatorLines::FromFileBytes(QByteArray bytes)
{
    OperatorLines lines;
    lines.bytes_ = std::move(bytes);
    const QByteArrayView all(lines.bytes_);
    qsizetype begin = 0;
    qsizetype end = all.size();
    // When the whole file fails, the file stays UTF-8 only if an unfinished last character is the
    // sole cause. Example: "ab" followed by C3 has a tail of 1 and "ab" is valid, so end drops by
    // one. Otherwise every byte is read as Latin-1, which gives each byte a character, so nothing
    // is lost.
    if (!IsValidUtf8(all)) {
        const qsizetype tail = UnfinishedTail(all);
        if (tail > 0 && IsValidUtf8(all.first(end - tail)))
            end -= tail;
        else
            lines.latin1_ = true;
    }
    // The mark is dropped only for UTF-8; in a Latin-1 file those bytes stay part of the first
    // line.
    if (!lines.latin1_ && all.first(end).startsWith(ByteOrderMark))
        begin = ByteOrderMark.size();
    lines.textEnd_ = end;
    // Starts true only when no bytes were dropped at either end; each line end other than CR LF
    // then clears it.
    bool canonical = !lines.latin1_ && begin == 0 && end == all.size();
    const char* data = all.data();
    // The found LF is kept across lines, so lines split by lone CRs before one LF share a single
    // search.
    const char* newline = nullptr; // the first LF at or after the current line's start
    qsizetype pos = begin;
    while (pos < end) {
        const char* from = data + pos;
        if (!newline || newline < from)
            newline = FindByte(from, data + end, '\n');
        // The CR search stops at the LF, so a CR after it belongs to a later line.
        const char* cr = FindByte(from, newline, '\r');
        lines.starts_.push_back(pos);
        if (cr == newline) { // a lone LF, or the last line without a line end
            canonical = false;
            pos = newline - data + 1;
        } else if (cr + 1 == newline && newline < data + end) { // CR LF
            pos = newline - data + 1;
        } else { // a lone CR
            canonical = false;
            pos = cr - data + 1;
        }
    }
    lines.canonical_ = canonical;
    return lines;
}

QByteArrayView OperatorLines::LineBytes(qsizetype index) const
{
    if (index < 0 || index >= size())
        throw std::out_of_range("OperatorLines: no such line");
    const qsizetype start = starts_[size_t(index)];
    // The last line is bounded by textEnd_, so an unfinished trailing character never appears in
    // it.
    const qsizetype limit = index + 1 < size() ? starts_[size_t(index) + 1] : textEnd_;
    if (canonical_)
        return QByteArrayView(bytes_).sliced(start, limit - start - 2);
    const char* from = bytes_.constData() + start;
    const char* end = FindByte(from, FindByte(from, bytes_.constData() + limit, '\n'), '\r');
    return QByteArrayView(from, end - from);
}

QString OperatorLines::Text(QByteArrayView bytes) const
{
    return latin1_ ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

QString OperatorLines::at(qsizetype index) const
{
    return Text(LineBytes(index));
}

QString OperatorLines::PieceText(QByteArrayView piece) const
{
    // 0x04 is ASCII and decodes to the same character as UTF-8 or Latin-1, so the replacement on
    // decoded text is exact; the contains check avoids a pass over lines that have no mark.
    QString text = Text(piece);
    if (piece.contains(FoldMark))
        text.replace(QChar(FoldMark), QLatin1String("\r\n"));
    return text;
}

bool OperatorLines::Pieces(qsizetype index, qsizetype minPieces, LinePieces& pieces) const
{
    // Each piece must end with a terminator. "a\x03b\x03" gives a and b, while "a\x03b" fails. An
    // empty line gives no pieces. The pieces view this list's buffer and stay valid only until the
    // list is changed.
    pieces.clear();
    QByteArrayView rest = LineBytes(index);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(Terminator);
        if (end < 0)
            return false; // text behind the last terminator
        pieces.append(rest.first(end));
        rest = rest.sliced(end + 1);
    }
    return pieces.size() >= minPieces;
}

QString OperatorLines::Key(qsizetype index) const
{
    const QByteArrayView line = LineBytes(index);
    const qsizetype end = line.indexOf(Terminator);
    return end < 0 ? QString() : Text(line.first(end));
}

LineList OperatorLines::ToLineList() const
{
    LineList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(at(i));
    return lines;
}

LineList OperatorLines::mid(qsizetype position, qsizetype length) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    if (length < 0 || length > size() - position)
        length = size() - position;
    LineList lines;
    lines.reserve(length);
    for (qsizetype i = position; i < position + length; ++i)
        lines.append(at(i));
    return lines;
}

QByteArray OperatorLines::Utf8At(qsizetype index) const
{
    const QByteArrayView line = LineBytes(index);
    // Latin-1 lines are re-encoded, so the result is always UTF-8.
    return latin1_ ? QString::fromLatin1(line).toUtf8() : line.toByteArray();
}

void OperatorLines::Add(QByteArrayView utf8)
{
    starts_.push_back(bytes_.size());
    bytes_.append(utf8);
    bytes_.append("\r\n", 2);
    textEnd_ = bytes_.size();
}

template <class Fill>
OperatorLines OperatorLines::Build(qsizetype bytesHint, Fill&& fill)
{
    Builder builder(bytesHint);
    fill(builder);
    OperatorLines lines;
    lines.bytes_ = std::move(builder.bytes_);
    lines.starts_ = std::move(builder.starts_);
    lines.textEnd_ = lines.bytes_.size();
    // The new list keeps the defaults latin1_ false and canonical_ true, which match what Builder
    // writes: UTF-8 lines, each followed by CR LF.
    return lines;
}

void OperatorLines::MakeCanonical()
{
    if (canonical_)
        return;
    // Text bytes plus two per line covers lines whose line end was one byte or missing; re-encoded
    // Latin-1 lines can still grow the buffer.
    const qsizetype hint = textEnd_ + 2 * size();
    *this = Build(hint, [this](Builder& out) {
        for (qsizetype i = 0; i < size(); ++i)
            out.Add(latin1_ ? QByteArrayView(Utf8At(i)) : LineBytes(i));
    });
}

void OperatorLines::append(const QString& line)
{
    // Add writes from the buffer's end, so a non-canonical buffer must be rebuilt first, or the
    // new line would follow dropped bytes or a line without a line end.
    MakeCanonical();
    Add(line.toUtf8());
}

void OperatorLines::append(const LineList& lines)
{
    MakeCanonical();
    for (const QString& line : lines)
        Add(line.toUtf8());
}

void OperatorLines::insert(qsizetype index, const QString& line)
{
    index = std::clamp<qsizetype>(index, 0, size());
    MakeCanonical();
    const QByteArray added = line.toUtf8();
    *this = Build(textEnd_ + added.size() + 2, [&](Builder& out) {
        for (qsizetype i = 0; i <= size(); ++i) {
            if (i == index)
                out.Add(added);
            if (i < size())
                out.Add(LineBytes(i));
        }
    });
}

void OperatorLines::Replace(qsizetype index, const QString& line)
{
    (void)LineBytes(index); // throws for an index outside the list
    ReplaceMany({{index, line}});
}

void OperatorLines::ReplaceMany(const std::map<qsizetype, QString>& lines)
{
    if (lines.empty())
        return;
    MakeCanonical();
    *this = Build(textEnd_, [&](Builder& out) {
        // The map is sorted by index, so one forward walk pairs entries with lines; negative keys
        // are skipped and keys at or past size() are never reached, so they are ignored.
        auto next = lines.begin();
        for (qsizetype i = 0; i < size(); ++i) {
            while (next != lines.end() && next->first < i)
                ++next;
            if (next != lines.end() && next->first == i)
                out.Add(next->second.toUtf8());
            else
                out.Add(LineBytes(i));
        }
    });
}

OperatorLines OperatorLines::Without(const std::vector<char>& removed) const
{
    // The copy is made canonical so this list, which is const, stays unchanged; lines past the end
    // of removed are kept.
    OperatorLines source = *this;
    source.MakeCanonical();
    return Build(source.textEnd_, [&](Builder& out) {
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (size_t(i) >= removed.size() || !removed[size_t(i)])
                out.Add(source.LineBytes(i));
        }
    });
}

QByteArray OperatorLines::Joined() const
{
    if (canonical_)
        return bytes_; // nothing but the lines, each followed by CR LF
    OperatorLines copy = *this;
    copy.MakeCanonical();
    return copy.bytes_;
}

bool operator==(const OperatorLines& a, const OperatorLines& b)
{
    if (a.size() != b.size())
        return false;
    // Equal bytes mean equal lines only when both buffers are canonical. Otherwise lines are
    // compared as text, so a Latin-1 list and a UTF-8 list with the same text are equal.
    if (a.canonical_ && b.canonical_)
        return QByteArrayView(a.bytes_).first(a.textEnd_) == QByteArrayView(b.bytes_).first(b.textEnd_);
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

bool operator==(const OperatorLines& a, const LineList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i) != b[i])
            return false;
    }
    return true;
}

} // namespace velmora
