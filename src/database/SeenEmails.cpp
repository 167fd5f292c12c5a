#include "database/SeenEmails.h"

#include "foundation/LineStartTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace velmora {

namespace EmailKeys {

namespace {

// Leads the key of an address that is not plain ASCII, so it never equals a plain one.
constexpr char NonAsciiMark = 0x01;

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x04;
}

// Eight bytes with A-Z turned into a-z, every other byte (also one of 0x80 or above) unchanged.
std::uint64_t LowerWord(std::uint64_t x)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    const std::uint64_t low7 = x & (0x7F * Ones);
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * Ones; // top bit set from 'A' on
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * Ones; // top bit set past 'Z'
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x & (0x80 * Ones);
    return x | (upper >> 2);
}

} // namespace

QByteArrayView Trimmed(QByteArrayView stored)
{
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && IsTrimmed(stored[begin]))
        ++begin;
    while (end > begin && IsTrimmed(stored[end - 1]))
        --end;
    return stored.sliced(begin, end - begin);
}

bool IsAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QByteArray Folded(QByteArrayView trimmed)
{
    QString text = RecordLines::BytesToText(trimmed);
    text.replace(QChar(0x04), QStringLiteral("\r\n"));
    return NonAsciiMark + text.trimmed().toCaseFolded().toUtf8();
}

std::uint64_t Hash(QByteArrayView key)
{
    constexpr std::uint64_t Mul = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = 0x2545F4914F6CDD1DULL ^ static_cast<std::uint64_t>(key.size());
    const char* p = key.data();
    qsizetype left = key.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ LowerWord(word)) * Mul;
        h ^= h >> 29;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, static_cast<size_t>(left));
        h = (h ^ LowerWord(word)) * Mul;
        h ^= h >> 29;
    }
    h *= Mul;
    return h ^ (h >> 32);
}

bool Equal(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace EmailKeys

namespace {

// The key of the address of a line: a view of the line's own bytes for plain ASCII, else the
// folded key, kept in scratch.
QByteArrayView KeyOfLine(const RecordLines& lines, qsizetype index, QByteArray& scratch)
{
    const QByteArrayView email = EmailKeys::Trimmed(lines.Pieces(index).email);
    if (EmailKeys::IsAscii(email))
        return email;
    scratch = EmailKeys::Folded(email);
    return scratch;
}

constexpr std::uint64_t IndexMask = 0xFFFFFFFFULL;
constexpr qsizetype MostLines = qsizetype(IndexMask) - 1;

} // namespace

SeenEmails::SeenEmails(size_t expected)
{
    Reserve(expected);
}

void SeenEmails::Reserve(size_t expected)
{
    // At most two thirds of the slots taken: probes stay short, and the table a power of two.
    size_t capacity = 16;
    int shift = 28;
    while (capacity < expected + expected / 2) {
        capacity *= 2;
        --shift;
    }
    if (capacity <= slots_.size())
        return;
    std::vector<std::uint64_t> table;
    table.reserve(capacity);
    AdviseLargePages(table.data(), capacity * sizeof(std::uint64_t));
    table.resize(capacity);
    const size_t mask = capacity - 1;
    for (const std::uint64_t entry : slots_) {
        if (entry == 0)
            continue;
        size_t slot = static_cast<size_t>(entry >> 32) >> shift;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    slots_ = std::move(table);
    shift_ = shift;
}

bool SeenEmails::Insert(const RecordLines& lines, qsizetype index, QByteArrayView key, std::uint64_t hash)
{
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    QByteArray scratch;
    for (size_t slot = SlotOf(tag);; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots_[slot];
        if (entry == 0) {
            slots_[slot] = (std::uint64_t(tag) << 32) | static_cast<std::uint64_t>(index + 1);
            ++count_;
            return true;
        }
        if (static_cast<std::uint32_t>(entry >> 32) == tag
            && EmailKeys::Equal(KeyOfLine(lines, static_cast<qsizetype>(entry & IndexMask) - 1, scratch), key))
            return false;
    }
}

template <class IndexAt>
void SeenEmails::Add(const RecordLines& lines, size_t count, IndexAt indexAt, std::vector<qsizetype>& kept)
{
    Reserve(count_ + count);
    // In groups: the slots of a group are asked from memory first, then its addresses go in, in
    // order; the table is far larger than the caches, and each insert would otherwise wait.
    constexpr size_t Group = 16;
    std::array<QByteArrayView, Group> keys;
    std::array<std::uint64_t, Group> hashes{};
    std::array<qsizetype, Group> indices{};
    std::array<QByteArray, Group> folded; // keys of addresses that are not plain ASCII
    for (size_t start = 0; start < count; start += Group) {
        const size_t n = std::min(Group, count - start);
        for (size_t k = 0; k < n; ++k) {
            indices[k] = indexAt(start + k);
            if (indices[k] < 0 || indices[k] > MostLines)
                throw std::out_of_range("SeenEmails: line index");
            keys[k] = KeyOfLine(lines, indices[k], folded[k]);
            hashes[k] = EmailKeys::Hash(keys[k]);
            __builtin_prefetch(&slots_[SlotOf(static_cast<std::uint32_t>(hashes[k] >> 32))]);
        }
        for (size_t k = 0; k < n; ++k) {
            if (Insert(lines, indices[k], keys[k], hashes[k]))
                kept.push_back(indices[k]);
        }
    }
}

void SeenEmails::AddRange(const RecordLines& lines, qsizetype from, qsizetype to, std::vector<qsizetype>& kept)
{
    if (to > from)
        Add(lines, static_cast<size_t>(to - from), [from](size_t k) { return from + static_cast<qsizetype>(k); }, kept);
}

void SeenEmails::AddIndices(const RecordLines& lines, const std::vector<qsizetype>& indices, std::vector<qsizetype>& kept)
{
    Add(lines, indices.size(), [&indices](size_t k) { return indices[k]; }, kept);
}

} // namespace velmora
