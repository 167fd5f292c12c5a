#pragma once
// The e-mail addresses met so far in a pass over record lines, to keep only the first record of
// each address. Addresses compare trimmed and without regard to letter case: plain ASCII byte by
// byte with A-Z folded, any other text case-folded as the store reads it, and an address of plain
// ASCII never equals one with other characters. A malformed line counts as one without an address.
//
// The table holds no copy of an address: each slot keeps 32 bits of the address's hash and the
// index of the line it came from, and the address is read back from that line only when a new one
// meets the same hash bits. So a million addresses cost one table of 8 bytes a slot (a third of
// the slots free or more) and nothing per record, and the lines may be a list still being read, whose buffer
// moves as it grows.

#include "database/RecordLines.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace velmora {

namespace EmailKeys {

// The stored address without the blanks that trimming removes (0x04, a stored line break, too).
[[nodiscard]] QByteArrayView Trimmed(QByteArrayView stored);
[[nodiscard]] bool IsAscii(QByteArrayView text);
[[nodiscard]] inline char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
// The key of a trimmed address that is not plain ASCII: decoded as the store reads it, trimmed,
// case-folded, as UTF-8, behind a mark no plain address has.
[[nodiscard]] QByteArray Folded(QByteArrayView trimmed);
// A hash of the key that ignores the letter case of A-Z; 64 bits.
[[nodiscard]] std::uint64_t Hash(QByteArrayView key);
// True for keys equal without regard to the letter case of A-Z.
[[nodiscard]] bool Equal(QByteArrayView a, QByteArrayView b);

} // namespace EmailKeys

class SeenEmails {
public:
    // Room for about this many addresses; the table grows when more come.
    explicit SeenEmails(size_t expected = 0);
    // Room for about this many addresses in all, so the table need not grow on the way there.
    void Reserve(size_t expected);

    // Takes the addresses of the lines [from, to) of lines, in order, and appends to kept the
    // index of every line whose address had not been seen. Lines taken earlier must still stand
    // at their index in lines.
    void AddRange(const RecordLines& lines, qsizetype from, qsizetype to, std::vector<qsizetype>& kept);
    // The same for the lines at these indices, in the order given.
    void AddIndices(const RecordLines& lines, const std::vector<qsizetype>& indices, std::vector<qsizetype>& kept);

    [[nodiscard]] size_t size() const { return count_; }

private:
    template <class IndexAt>
    void Add(const RecordLines& lines, size_t count, IndexAt indexAt, std::vector<qsizetype>& kept);
    // True when the key of line index (with its hash) was not there before (it is now).
    bool Insert(const RecordLines& lines, qsizetype index, QByteArrayView key, std::uint64_t hash);
    [[nodiscard]] size_t SlotOf(std::uint32_t tag) const { return static_cast<size_t>(tag) >> shift_; }

    // 0: free; else the high 32 bits of the key's hash (which also choose its first slot) above
    // 1 + the index of its line.
    std::vector<std::uint64_t> slots_;
    size_t count_ = 0;
    int shift_ = 28; // 32 - log2(slots)
};

} // namespace velmora
