#pragma once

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
};
