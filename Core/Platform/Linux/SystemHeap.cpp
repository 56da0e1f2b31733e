#include "Core/Platform/SystemHeap.h"

#include <cstdlib> // defines __GLIBC__ with the C library's own headers
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace harkel::core {

void SystemHeap::ReturnFreeMemory()
{
#if defined(__GLIBC__)
    // glibc keeps freed memory in its arenas (one per thread that allocated, up to eight per
    // core) and shrinks an arena only from its top; this hands back every free page of each.
    ::malloc_trim(0);
#endif
}

void SystemHeap::MapLargeBlocksApart()
{
#if defined(__GLIBC__)
    // glibc maps a block of 128 KiB or more apart, but once such a block is freed it raises that
    // threshold to the block's size (up to 32 MiB). After the first big free, the big short-lived
    // blocks (a scan's merged file lists, of a megabyte or two per worker) are carved from the
    // arena of whichever thread asks, where the small blocks that outlive them keep their pages
    // resident: the program grew by a megabyte or two with every rescan. A fixed threshold keeps
    // them apart (but for one that a free chunk of the arena can serve); each costs a map and an
    // unmap, little beside filling a megabyte.
    ::mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
#endif
}

} // namespace harkel::core
