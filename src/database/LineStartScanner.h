#pragma once
// Finding line starts 64 bytes at a time, shared by the line list and the block-wise file reads.

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora::detail {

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
            count += BitCount(Next(begin + at, static_cast<int>(std::min<qsizetype>(Width, size - at))));
        return count;
    }

private:
    // The set bits of x, without the library call the compiler makes of a popcount for any x86-64.
    static int BitCount(uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
    }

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

// About how many lines a text of size bytes has, from the lines of its first bytes (at least one).
inline size_t ExpectedLines(const char* begin, qsizetype sample, qsizetype size)
{
    if (sample <= 0)
        return 16;
    const double perByte = double(LineStartScanner().Count(begin, sample) + 1) / double(sample);
    return static_cast<size_t>(perByte * double(size) * 1.1) + 16;
}

} // namespace velmora::detail
