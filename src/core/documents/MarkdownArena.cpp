#include "documents/MarkdownArena.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

thread_local MarkdownArena *current = nullptr;

// Each allocation is preceded by its size, so that a reallocation knows what to copy.
constexpr std::size_t header = 16; // keeps every allocation 16-byte aligned
constexpr std::size_t firstBlock = std::size_t(256) << 10;
constexpr std::size_t largestBlock = std::size_t(16) << 20;

std::size_t roundUp(std::size_t size)
{
    return (size + 15) & ~std::size_t(15);
}

std::size_t &sizeOf(void *data)
{
    return *reinterpret_cast<std::size_t *>(static_cast<char *>(data) - header);
}

[[noreturn]] void outOfMemory()
{
    // As cmark-gfm's own allocator does: it has no way to report a failed allocation.
    std::fputs("[cmark] out of memory, aborting\n", stderr);
    std::abort();
}

void *arenaCalloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / 2 / size)
        outOfMemory();
    void *data = current->allocate(count * size);
    std::memset(data, 0, count * size);
    return data;
}

void *arenaRealloc(void *data, std::size_t size)
{
    return current->reallocate(data, size);
}

void arenaFree(void *data)
{
    if (current)
        current->release(data);
}

cmark_mem arenaMem{arenaCalloc, arenaRealloc, arenaFree};

} // namespace

MarkdownArena::~MarkdownArena()
{
    for (char *block : m_blocks)
        std::free(block);
}

cmark_mem *MarkdownArena::allocator()
{
    return &arenaMem;
}

MarkdownArena::Current::Current(MarkdownArena &arena)
    : m_previous(current)
{
    current = &arena;
}

MarkdownArena::Current::~Current()
{
    current = m_previous;
}

void *MarkdownArena::allocate(std::size_t size)
{
    if (size > SIZE_MAX / 2)
        outOfMemory();
    const std::size_t needed = header + roundUp(size);
    if (std::size_t(m_end - m_next) < needed) {
        // Blocks double up to a limit; a larger request gets a block of its own size.
        std::size_t blockSize = m_blocks.empty() ? firstBlock : std::min(largestBlock, m_reserved);
        if (blockSize < needed)
            blockSize = needed;
        char *block = static_cast<char *>(std::malloc(blockSize));
        if (!block)
            outOfMemory();
        m_blocks.push_back(block);
        m_reserved += blockSize;
        m_next = block;
        m_end = block + blockSize;
    }
    char *data = m_next + header;
    m_next += needed;
    m_last = data;
    sizeOf(data) = size;
    return data;
}

void *MarkdownArena::reallocate(void *data, std::size_t size)
{
    if (!data)
        return allocate(size);
    char *bytes = static_cast<char *>(data);
    const std::size_t old = sizeOf(data);
    if (bytes == m_last && size <= std::size_t(m_end - bytes)) {
        // The newest allocation grows or shrinks where it stands.
        m_next = bytes + roundUp(size);
        sizeOf(data) = size;
        return data;
    }
    if (size <= old) {
        sizeOf(data) = size;
        return data;
    }
    void *moved = allocate(size);
    std::memcpy(moved, data, old);
    return moved;
}

void MarkdownArena::release(void *data)
{
    // Only the newest allocation is given back (a buffer made and dropped at once);
    // the rest goes with the arena.
    if (data && data == m_last) {
        m_next = m_last - header;
        m_last = nullptr;
    }
}
