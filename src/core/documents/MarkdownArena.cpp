#include "documents/MarkdownArena.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmark-gfm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// The blocks of arenas that went, for the next parse on any thread.
class SpareBlocks {
public:
    ~SpareBlocks() { releaseAll(); }

    // The smallest block of at least `wanted` bytes, else the largest of at least
    // `needed`; nothing when none is that large.
    std::pair<char *, std::size_t> take(std::size_t needed, std::size_t wanted)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->second >= wanted && (best == m_blocks.end() || it->second < best->second))
                best = it;
        }
        if (best == m_blocks.end()) {
            for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
                if (it->second >= needed && (best == m_blocks.end() || it->second > best->second))
                    best = it;
            }
        }
        if (best == m_blocks.end())
            return {nullptr, 0};
        const auto block = *best;
        m_blocks.erase(best);
        return block;
    }

    // Keeps what fits within the limit and frees the rest. Without an event loop to
    // let them go later, nothing is kept.
    void give(const std::vector<std::pair<char *, std::size_t>> &blocks)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        QCoreApplication *app = QCoreApplication::instance();
        std::vector<char *> surplus;
        std::size_t kept = heldBytes();
        for (const auto &block : blocks) {
            if (app && kept + block.second <= MarkdownArena::spareLimit) {
                m_blocks.push_back(block);
                kept += block.second;
            } else {
                surplus.push_back(block.first);
            }
        }
        m_lastGiven = std::chrono::steady_clock::now();
        const bool schedule = app && !m_blocks.empty() && !m_releaseScheduled;
        if (schedule)
            m_releaseScheduled = true;
        lock.unlock();
        for (char *block : surplus)
            std::free(block);
        if (schedule)
            scheduleRelease(app);
    }

    std::size_t bytes()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return heldBytes();
    }

    void releaseAll()
    {
        std::vector<std::pair<char *, std::size_t>> blocks;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            blocks.swap(m_blocks);
        }
        for (const auto &block : blocks)
            std::free(block.first);
    }

private:
    // With the mutex held. A handful of blocks at most.
    std::size_t heldBytes() const
    {
        std::size_t bytes = 0;
        for (const auto &block : m_blocks)
            bytes += block.second;
        return bytes;
    }

    // From any thread: the timer lives on the application's thread, where the event
    // loop runs.
    void scheduleRelease(QCoreApplication *app)
    {
        QMetaObject::invokeMethod(
            app, [this, app] { releaseAfter(app, MarkdownArena::spareMilliseconds); }, Qt::QueuedConnection);
    }

    void releaseAfter(QCoreApplication *app, int milliseconds)
    {
        QTimer::singleShot(milliseconds, app, [this, app] { releaseIfIdle(app); });
    }

    // Blocks given back within the last while stay for another one.
    void releaseIfIdle(QCoreApplication *app)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto idle = std::chrono::steady_clock::now() - m_lastGiven;
        const auto wait = std::chrono::milliseconds(MarkdownArena::spareMilliseconds);
        if (idle < wait && !m_blocks.empty()) {
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(wait - idle).count();
            lock.unlock();
            releaseAfter(app, int(remaining) + 1);
            return;
        }
        m_releaseScheduled = false;
        lock.unlock();
        releaseAll();
    }

    std::mutex m_mutex;
    std::vector<std::pair<char *, std::size_t>> m_blocks;
    std::chrono::steady_clock::time_point m_lastGiven;
    bool m_releaseScheduled = false;
};

SpareBlocks &spareBlocks()
{
    static SpareBlocks spares;
    return spares;
}

} // namespace

MarkdownArena::~MarkdownArena()
{
    spareBlocks().give(m_blocks);
}

std::size_t MarkdownArena::spareBytes()
{
    return spareBlocks().bytes();
}

void MarkdownArena::releaseSpareBlocks()
{
    spareBlocks().releaseAll();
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
        auto [block, spareSize] = spareBlocks().take(needed, blockSize);
        if (block) {
            blockSize = spareSize;
        } else {
            block = static_cast<char *>(std::malloc(blockSize));
            if (!block)
                outOfMemory();
        }
        m_blocks.emplace_back(block, blockSize);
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
