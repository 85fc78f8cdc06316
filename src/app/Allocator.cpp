#include "app/Allocator.h"

#include <cstdlib> // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morvanes {

void SetUpAllocator()
{
#if defined(__GLIBC__)
    // Setting the threshold also ends its adjustment.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace morvanes
