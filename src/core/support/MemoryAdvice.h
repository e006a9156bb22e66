#pragma once

#include <QList>

#include <cstddef>

// Large package buffers (a Word body or a workbook of tens of megabytes) are written
// once, front to back. Mapped in huge pages they take a few hundred page faults
// instead of thousands, which in a virtual machine is most of the time spent on them.
class MemoryAdvice {
public:
    // Asks the kernel for huge pages on the 2 MiB-aligned part of a fresh buffer that
    // has not been written yet. Only buffers of several megabytes are worth it; the
    // call is a hint and is silently ignored where unsupported.
    static void preferHugePages(void *data, std::size_t size);

    // Maps every page of a fresh buffer at once, before it is written, and in huge
    // pages where the kernel has them: written a page at a time, a list of a few
    // megabytes took over a thousand page faults, in a virtual machine most of the
    // time spent filling it. A hint, silently ignored where unsupported.
    static void mapFresh(void *data, std::size_t size);

    // Gives the whole pages between `begin` and `end` of a buffer that will never be
    // read again back to the system (they read as zeros afterwards). Returns where the
    // next call should begin: the start of the first page not given back.
    static char *releasePages(char *begin, char *end);

    // The program's allocator policy (glibc; elsewhere nothing): blocks up to 4 MiB
    // come from the heap and up to 8 MiB of free memory at its top is kept, so that
    // work repeated for every request or keystroke reuses memory instead of mapping,
    // faulting in and trimming it each time, which in a virtual machine costs more than
    // the work. Called once at start, before anything is allocated in earnest.
    static void tuneAllocator();

    // Hands the allocator's free memory back to the system, also what lies between
    // blocks in use (glibc's malloc_trim; elsewhere nothing). For the moment a large
    // part of the program's data has just gone, such as a window's when it closed.
    static void releaseFreeMemory();

    // Lets go of a list, its block's pages handed back to the system first when the list
    // held the block alone and it is large (a history of thousands of clips). Freed as
    // usual, a block under the allocator's mapping threshold (tuneAllocator) stays
    // resident in the heap it came from, and the work that follows, on other threads
    // with heaps of their own, takes fresh memory beside it.
    template <typename T>
    static void releaseList(QList<T> &list);

private:
    static constexpr std::size_t largeBlock = std::size_t(1) << 20;
};

template <typename T>
void MemoryAdvice::releaseList(QList<T> &list)
{
    if (list.isDetached() && std::size_t(list.size()) * sizeof(T) >= largeBlock) {
        // The clips' span: the list tells no more of its block, and the rest of it (room
        // kept before the first clip) is small beside it.
        char *start = reinterpret_cast<char *>(list.data());
        char *end = start + std::size_t(list.size()) * sizeof(T);
        list.clear(); // not shared: the elements go and the block stays, to be handed back
        releasePages(start, end);
    }
    list = QList<T>();
}
