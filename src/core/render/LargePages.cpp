/*
 * Allocates memory for LargePageAllocator: buffers under LargePageBytes come from malloc, larger
 * ones are rounded up to whole 2 MiB pages, aligned to them and, where MADV_HUGEPAGE exists,
 * advised for huge pages; FreeLargePageMemory frees either kind.
 */
#include "core/render/LargePages.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace morvanes {

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
}

void* AllocateLargePageMemory(std::size_t bytes)
{
    if (bytes < LargePageBytes) {
        // malloc(0) may return null, which would read as failure, so an empty request takes one
        // byte.
        void* memory = std::malloc(bytes == 0 ? 1 : bytes);
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }
    // Keeps the rounding below from wrapping past the largest size_t.
    if (bytes > static_cast<std::size_t>(-1) - HugePage)
        throw std::bad_alloc();
    // For example, 5 MiB becomes 6 MiB, three huge pages; aligned_alloc needs a multiple of the
    // alignment.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, rounded);
    if (!memory)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE); // advice only: ordinary pages if it is not taken
#endif
    return memory;
}

void FreeLargePageMemory(void* memory) noexcept { std::free(memory); }

} // namespace morvanes
