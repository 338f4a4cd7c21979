// Where the program's own allocations come from: one seam for the whole process, as the C
// library's allocator by default. A test swaps in methods of its own that may refuse any
// allocation, so that every path that reports running out of memory can be walked, the
// threaded ones included, while the program runs exactly the code it runs for its users.
// Needs no window system: the model and the batch command use it.
#pragma once

#include <cstddef>

struct MemoryMethods {
    void *(*pfnMalloc)(size_t nBytes);
    void *(*pfnRealloc)(void *p, size_t nBytes);
    // nAlign is a power of two and nBytes a multiple of it.
    void *(*pfnAlignedAlloc)(size_t nAlign, size_t nBytes);
};

// Installs pMethods (NULL: the C library's again); the methods must stay valid while installed
// and be safe to call from any thread. Whatever they hand out is released with std::free, by
// whichever methods are installed then: a test's methods refuse or pass on to the C library.
void PlatformSetMemoryMethods(const MemoryMethods *pMethods);

void *PlatformAlloc(size_t nBytes);
void *PlatformRealloc(void *p, size_t nBytes);
void *PlatformAlignedAlloc(size_t nAlign, size_t nBytes);
// nCount items of nSize bytes, all zero; NULL when the product overflows.
void *PlatformCalloc(size_t nCount, size_t nSize);
