#include "documents/MarkdownArena.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {

bool aligned(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

} // namespace

// What cmark-gfm relies on of an allocator: zeroed calloc, realloc keeping the
// contents, and free accepting anything it handed out.
TEST(MarkdownArena, ServesTheParserAsItsAllocator)
{
    MarkdownArena arena;
    const MarkdownArena::Current current(arena);
    cmark_mem *mem = MarkdownArena::allocator();

    auto *zeroed = static_cast<unsigned char *>(mem->calloc(100, 3));
    ASSERT_TRUE(aligned(zeroed));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(zeroed[i], 0);

    // The newest allocation grows where it stands; an older one moves with its bytes.
    auto *older = static_cast<char *>(mem->calloc(1, 40));
    std::memcpy(older, "older buffer", 13);
    auto *newest = static_cast<char *>(mem->calloc(1, 24));
    std::memcpy(newest, "newest", 7);
    EXPECT_EQ(mem->realloc(newest, 4000), newest);
    auto *moved = static_cast<char *>(mem->realloc(older, 5000));
    EXPECT_NE(moved, older);
    EXPECT_TRUE(aligned(moved));
    EXPECT_STREQ(moved, "older buffer");
    EXPECT_STREQ(newest, "newest");
    // Shrinking keeps the start.
    auto *shrunk = static_cast<char *>(mem->realloc(moved, 8));
    EXPECT_EQ(std::memcmp(shrunk, "older bu", 8), 0);

    // A released newest allocation is handed out again; older ones stay until the end.
    void *scratch = mem->calloc(1, 64);
    mem->free(scratch);
    EXPECT_EQ(mem->calloc(1, 64), scratch);
    mem->free(zeroed);
    EXPECT_STREQ(newest, "newest");

    // Larger than a block: a block of its own, whole.
    auto *large = static_cast<char *>(mem->calloc(1, std::size_t(40) << 20));
    large[(std::size_t(40) << 20) - 1] = 'x';
    EXPECT_GE(arena.reserved(), std::size_t(40) << 20);
    EXPECT_NE(mem->realloc(nullptr, 16), nullptr);
}

// A tree built in the arena is read after the parse and goes with the arena; the
// arena of another thread's parse is never used.
TEST(MarkdownArena, HoldsATreeUntilItGoes)
{
    MarkdownArena arena;
    cmark_node *document = nullptr;
    {
        const MarkdownArena::Current current(arena);
        cmark_parser *parser = cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, MarkdownArena::allocator());
        const char text[] = "# Title\n\nSome *emphasis* and `code`.\n";
        cmark_parser_feed(parser, text, sizeof text - 1);
        document = cmark_parser_finish(parser);
        cmark_parser_free(parser);
    }
    const MarkdownArena::Current reading(arena);
    cmark_node *heading = cmark_node_first_child(document);
    ASSERT_EQ(cmark_node_get_type(heading), CMARK_NODE_HEADING);
    EXPECT_STREQ(cmark_node_get_literal(cmark_node_first_child(heading)), "Title");
    EXPECT_GT(arena.reserved(), 0u);
}

// Blocks of an arena that went serve the next parse, on any thread, and go back to the
// system once no parse needed them for a while.
TEST(MarkdownArena, KeepsTheBlocksOfAnArenaThatWentForAWhile)
{
    MarkdownArena::releaseSpareBlocks();
    const std::size_t size = std::size_t(3) << 20;
    std::size_t firstReserved = 0;
    {
        MarkdownArena arena;
        const MarkdownArena::Current current(arena);
        std::memset(MarkdownArena::allocator()->calloc(1, size), 'a', size);
        firstReserved = arena.reserved();
    }
    EXPECT_EQ(MarkdownArena::spareBytes(), firstReserved);

    std::thread([&] {
        MarkdownArena arena;
        const MarkdownArena::Current current(arena);
        auto *data = static_cast<unsigned char *>(MarkdownArena::allocator()->calloc(1, size));
        EXPECT_EQ(data[0], 0); // calloc still hands out zeroes
        EXPECT_EQ(data[size - 1], 0);
        EXPECT_LT(MarkdownArena::spareBytes(), firstReserved); // taken, not allocated anew
    }).join();
    EXPECT_GE(MarkdownArena::spareBytes(), firstReserved);

    // More than the limit is not kept.
    {
        MarkdownArena arena;
        const MarkdownArena::Current current(arena);
        MarkdownArena::allocator()->calloc(1, MarkdownArena::spareLimit + 1);
    }
    EXPECT_LE(MarkdownArena::spareBytes(), MarkdownArena::spareLimit);

    QElapsedTimer waited;
    waited.start();
    while (MarkdownArena::spareBytes() > 0 && waited.elapsed() < MarkdownArena::spareMilliseconds + 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_EQ(MarkdownArena::spareBytes(), 0u);
    EXPECT_GE(waited.elapsed(), MarkdownArena::spareMilliseconds - 100);
}
