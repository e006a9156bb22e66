/*
 * Passes memory hints to the kernel and to glibc's allocator, ignoring their results, so a refused
 * hint never reaches the caller.
 */
#include "support/MemoryAdvice.h"

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

void MemoryAdvice::preferHugePages(void *data, std::size_t size)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (size < 2 * hugePage)
        return;
    // Start rounds up and end rounds down to stay inside the buffer: 5 MiB at address 1 MiB gives
    // 2 to 6 MiB.
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(hugePage - 1);
#ifdef MADV_HUGEPAGE
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
}

void MemoryAdvice::mapFresh(void *data, std::size_t size)
{
    // Must come before populating, which faults the pages in at once and so settles their size.
    preferHugePages(data, size);
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) & ~(pageSize - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(pageSize - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

char *MemoryAdvice::releasePages(char *begin, char *end)
{
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) & ~(pageSize - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(pageSize - 1);
    if (last <= first)
        return begin;
    madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    // The page holding `end` may still be in use, so it is kept; a next call beginning here covers
    // it once `end` has moved past it.
    return reinterpret_cast<char *>(last);
}

void MemoryAdvice::tuneAllocator()
{
#ifdef __GLIBC__
    // Setting these also stops glibc from adjusting the mapping threshold by itself.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

void MemoryAdvice::releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
