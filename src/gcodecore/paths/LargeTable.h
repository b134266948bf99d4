#pragma once

// Tables that joining and ordering read at random positions. At a million
// strokes they span hundreds of megabytes, and a read far from the last one
// misses the address translation as often as the cache; on Linux the larger
// tables are therefore asked for in huge pages (a fifth of the join's time
// at a million strokes). Elsewhere, or where the kernel declines, they are
// plain allocations.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rvsvgcore {

template <typename T> struct LargeTableAllocator
{
    using value_type = T;

    static constexpr std::size_t kHugePage = std::size_t {2} << 20;

    LargeTableAllocator() = default;
    template <typename U> LargeTableAllocator(const LargeTableAllocator<U> &) noexcept { }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return static_cast<T *>(::operator new(bytes));
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void *memory = std::aligned_alloc(kHugePage, rounded);
        if (memory == nullptr)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // Only a hint: when it fails the table is as fast as before.
        madvise(memory, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T *>(memory);
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kHugePage)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <typename U> bool operator==(const LargeTableAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T> using LargeTable = std::vector<T, LargeTableAllocator<T>>;

// Asks for the cache line at p ahead of a read. A bare __builtin_prefetch
// counts as no effect, so the compiler drops a loop that does nothing else
// (with the loads that only feed it); the empty asm keeps the ask.
inline void fetchLine(const void *p)
{
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
}

}  // namespace rvsvgcore
