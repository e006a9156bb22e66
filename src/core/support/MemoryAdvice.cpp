#include "support/MemoryAdvice.h"

#include <cstdint>

#include <sys/mman.h>

void MemoryAdvice::preferHugePages(void *data, std::size_t size)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (size < 2 * hugePage)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(hugePage - 1);
#ifdef MADV_HUGEPAGE
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
}
