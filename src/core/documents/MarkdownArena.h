#pragma once

#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

struct cmark_mem;

// The memory of one Markdown parse. cmark-gfm makes a small allocation for every node,
// buffer and delimiter, and giving tens of thousands of them back one by one (and the
// allocator merging them again) cost as much as the parse itself. Here they are cut
// from a few large blocks, a free gives back nothing but the newest allocation, and
// the whole tree goes at once with the arena: the tree is never freed node by node.
//
// cmark-gfm's allocator has no context of its own, so the arena serves the parser of
// the thread that made it current (Current). Every node and buffer of a parse must
// come from that one arena: it is current while the parser is made, fed, finished and
// freed, and while the tree is read (reading a literal copies it into the tree's
// memory).
//
// The blocks of an arena that goes are kept for the next parse for a short while
// (spareSeconds) before they go back to the system: a parse writes every byte of its
// blocks, and taking fresh pages from the system for each of a run of conversions (the
// history window converting clip after clip) cost a large text a third of its time.
class MarkdownArena {
public:
    MarkdownArena() = default;
    ~MarkdownArena();
    MarkdownArena(const MarkdownArena &) = delete;
    MarkdownArena &operator=(const MarkdownArena &) = delete;

    // The allocator to make the parser with.
    static cmark_mem *allocator();

    // Makes `arena` the one allocator() serves on this thread while it lives.
    class Current {
    public:
        explicit Current(MarkdownArena &arena);
        ~Current();
        Current(const Current &) = delete;
        Current &operator=(const Current &) = delete;

    private:
        MarkdownArena *m_previous;
    };

    // The bytes taken from the system or the spare blocks so far.
    std::size_t reserved() const { return m_reserved; }

    // How long blocks are kept after their arena went, and how many bytes at most.
    // Kept only in a program with a running event loop, which lets them go.
    static constexpr int spareMilliseconds = 2000;
    static constexpr std::size_t spareLimit = std::size_t(32) << 20;
    // The bytes of blocks kept now.
    static std::size_t spareBytes();
    // Gives every kept block back to the system at once.
    static void releaseSpareBlocks();

    void *allocate(std::size_t size);
    void *reallocate(void *data, std::size_t size);
    void release(void *data);

private:
    char *m_next = nullptr; // where the next allocation goes in the newest block
    char *m_end = nullptr;
    char *m_last = nullptr; // the newest allocation, which can grow or go back in place
    std::vector<std::pair<char *, std::size_t>> m_blocks; // and their sizes
    std::size_t m_reserved = 0;
};
