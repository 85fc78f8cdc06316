#pragma once
// LargePageAllocator: an allocator for the big pixel buffers of posters. On this kind of machine the
// first write to each 4 KiB page of fresh memory is a page fault, and a 4000 × 4000 picture (16 MB)
// costs four thousand of them: 45–80 ms, more than counting its points on two cores. A buffer of
// LargePageBytes or more is therefore placed on 2 MiB boundaries and offered to the kernel for
// transparent huge pages, which the kernel fills eight at a time instead. Smaller buffers, and
// systems without the advice, get ordinary memory; the contents are the same either way.

#include <cstddef>
#include <new>

namespace morvanes {

constexpr std::size_t LargePageBytes = std::size_t{4} << 20;

// Memory for `bytes` bytes, freed by FreeLargePageMemory; throws std::bad_alloc.
void* AllocateLargePageMemory(std::size_t bytes);
void FreeLargePageMemory(void* memory) noexcept;

template <class T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept
    { }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateLargePageMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { FreeLargePageMemory(p); }

    template <class U>
    friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace morvanes
