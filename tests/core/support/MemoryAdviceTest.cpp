#include "support/MemoryAdvice.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// How many of the whole pages between `begin` and `end` are resident; a range the
// allocator gave back to the system altogether counts none.
std::size_t residentPages(const char *begin, const char *end)
{
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) & ~(pageSize - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(pageSize - 1);
    if (last <= first)
        return 0;
    std::vector<unsigned char> resident((last - first) / pageSize);
    if (mincore(reinterpret_cast<void *>(first), last - first, resident.data()) != 0)
        return errno == ENOMEM ? 0 : resident.size();
    std::size_t count = 0;
    for (unsigned char page : resident)
        count += page & 1;
    return count;
}

TEST(MemoryAdvice, ALargeListLetGoHandsItsPagesBackAndLeavesWhatOthersHold)
{
    // As the program runs: lists of a few megabytes come from the heap, where freeing
    // alone leaves them resident.
    MemoryAdvice::tuneAllocator();
    const QString text = QString::fromUtf8("a clip's text, held by the list and by its owner");
    const struct Case {
        const char *name;
        qsizetype size;
        bool shared;
        bool handedBack;
    } cases[] = {
        {"a history of clips", 100'000, false, true},
        {"a list someone else holds too", 100'000, true, false},
        {"a few clips", 100, false, false},
    };
    for (const Case &c : cases) {
        QList<QString> list(c.size, text);
        QList<QString> other;
        if (c.shared)
            other = list;
        const char *begin = reinterpret_cast<const char *>(list.constData());
        const char *end = begin + c.size * qsizetype(sizeof(QString));
        const std::size_t before = residentPages(begin, end);

        MemoryAdvice::releaseList(list);

        EXPECT_TRUE(list.isEmpty()) << c.name;
        EXPECT_EQ(list.capacity(), 0) << c.name;
        // Every element let go of its text, and the other holder's are untouched.
        EXPECT_EQ(text.isDetached(), !c.shared) << c.name; // detached: only `text` holds it
        EXPECT_EQ(other.size(), c.shared ? c.size : 0) << c.name;
        if (c.shared) {
            EXPECT_EQ(other.first(), text);
            EXPECT_EQ(other.last(), text);
            EXPECT_EQ(residentPages(begin, end), before) << c.name;
            other = {};
            EXPECT_TRUE(text.isDetached()) << c.name;
        }
        if (c.handedBack) {
            EXPECT_GT(before, 500u) << c.name;
            EXPECT_LT(residentPages(begin, end), before / 10) << c.name;
        }
    }
}

} // namespace
