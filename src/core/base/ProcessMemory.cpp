#include "base/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

bool keepLargeBlocks()
{
#if defined(__GLIBC__)
    // 32 MiB is the largest mmap threshold glibc accepts on 64-bit systems.
    // The trim threshold must lie above a page's two buffers, or the top of
    // the heap would be handed back right after them; not far above, since
    // each thread's arena keeps up to that much free (50,000 letters stay
    // under 300 MB with two threads drawing).
    constexpr int MmapThreshold = 32 * 1024 * 1024;
    constexpr int TrimThreshold = 40 * 1024 * 1024;
    const bool mmapSet = mallopt(M_MMAP_THRESHOLD, MmapThreshold) == 1;
    const bool trimSet = mallopt(M_TRIM_THRESHOLD, TrimThreshold) == 1;
    return mmapSet && trimSet;
#else
    return false;
#endif
}

} // namespace ProcessMemory
