#pragma once
// Where each line of a list starts in its buffer, in the list's order, in the low bits of the
// position per line (4 bytes with the usual uint32_t) plus the high bits as runs: the index from
// which on a high part holds. A buffer below 4 GiB has one run, so a million lines cost 4 MB; a
// larger buffer (or lines of it in any order) stays correct, at worst one run a line.

#include "foundation/LargePages.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace velmora {

template <class Low = std::uint32_t>
class LineStartTable {
    static_assert(std::is_unsigned_v<Low> && sizeof(Low) < sizeof(qsizetype));
    static constexpr int LowBits = std::numeric_limits<Low>::digits;

public:
    [[nodiscard]] size_t size() const { return low_.size(); }
    [[nodiscard]] bool empty() const { return low_.empty(); }
    void reserve(size_t n)
    {
        if (n <= low_.capacity())
            return;
        std::vector<Low> larger;
        larger.reserve(n);
        AdviseLargePages(larger.data(), n * sizeof(Low));
        larger.insert(larger.end(), low_.begin(), low_.end());
        low_ = std::move(larger);
    }

    void push_back(qsizetype start)
    {
        const qsizetype high = start >> LowBits;
        if (runs_.empty() || runs_.back().high != high)
            runs_.push_back({low_.size(), high});
        low_.push_back(static_cast<Low>(start));
    }

    [[nodiscard]] qsizetype operator[](size_t index) const { return Join(HighAt(index), low_[index]); }
    [[nodiscard]] qsizetype at(size_t index) const
    {
        if (index >= low_.size())
            throw std::out_of_range("LineStartTable::at");
        return (*this)[index];
    }

    // Keeps the lines whose drop(index) is false, in order, in place.
    template <class Drop>
    void RemoveIf(Drop&& drop)
    {
        std::vector<Run> kept;
        size_t out = 0;
        size_t run = 0;
        for (size_t i = 0; i < low_.size(); ++i) {
            while (run + 1 < runs_.size() && runs_[run + 1].first <= i)
                ++run;
            if (drop(i))
                continue;
            if (kept.empty() || kept.back().high != runs_[run].high)
                kept.push_back({out, runs_[run].high});
            low_[out++] = low_[i];
        }
        low_.resize(out);
        runs_ = std::move(kept);
    }

    void Release()
    {
        low_ = {};
        runs_ = {};
    }

private:
    struct Run {
        size_t first = 0;    // the index of the run's first line
        qsizetype high = 0;  // the high bits of its lines' starts
    };

    static qsizetype Join(qsizetype high, Low low) { return (high << LowBits) | static_cast<qsizetype>(low); }

    [[nodiscard]] qsizetype HighAt(size_t index) const
    {
        if (runs_.size() == 1)
            return runs_.front().high;
        const auto next = std::upper_bound(runs_.begin(), runs_.end(), index,
                                           [](size_t i, const Run& r) { return i < r.first; });
        return std::prev(next)->high;
    }

    std::vector<Low> low_;
    std::vector<Run> runs_;
};

} // namespace velmora
