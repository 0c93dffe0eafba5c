// What the soak runs report: the live heap (mallinfo2) and the resident memory, in MB.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <fstream>

// Large blocks are mapped on their own, outside the arena, until the allocator's threshold
// grows past their size: both count.
inline double LiveHeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
}

inline double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}
