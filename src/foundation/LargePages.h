#pragma once
// Asks the system to back a large array or buffer, not yet written, with huge pages: tens of
// megabytes then cost a few hundred page faults instead of thousands (in the read that fills a
// buffer and again at the first pass over it), and fewer TLB misses when it is read. Arrays
// smaller than least bytes are left as they are; the advice may be ignored.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace velmora {

inline void AdviseLargePages(const void* data, std::size_t bytes, std::size_t least = std::size_t(4) << 20)
{
    constexpr std::uintptr_t Page = 4096;
    if (data == nullptr || bytes < least)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Page - 1) & ~(Page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Page - 1);
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace velmora
