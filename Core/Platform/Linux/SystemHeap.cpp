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

} // namespace harkel::core
