#include "platform/heap.h"

#include <cstdlib>   // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedHeapForReuse() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB come from the heap (what glibc's own adaptive limit would reach), the heap
    // grows 16 MB at a time, and up to 128 MB free at its top stay there.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}
