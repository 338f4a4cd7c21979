// The allocator seam. One indirect call an allocation: nothing beside the cost of the
// allocation itself, which the program already keeps out of its inner loops.
#include "platform/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

void *cMalloc(size_t nBytes) {
    return std::malloc(nBytes);
}
void *cRealloc(void *p, size_t nBytes) {
    return std::realloc(p, nBytes);
}
void *cAlignedAlloc(size_t nAlign, size_t nBytes) {
    return std::aligned_alloc(nAlign, nBytes);
}

const MemoryMethods s_cLibrary = {cMalloc, cRealloc, cAlignedAlloc};
std::atomic<const MemoryMethods *> s_pMethods{&s_cLibrary};

const MemoryMethods &methods() {
    return *s_pMethods.load(std::memory_order_acquire);
}

} // namespace

void PlatformSetMemoryMethods(const MemoryMethods *pMethods) {
    s_pMethods.store(pMethods ? pMethods : &s_cLibrary, std::memory_order_release);
}

void *PlatformAlloc(size_t nBytes) {
    return methods().pfnMalloc(nBytes);
}

void *PlatformRealloc(void *p, size_t nBytes) {
    return methods().pfnRealloc(p, nBytes);
}

void *PlatformAlignedAlloc(size_t nAlign, size_t nBytes) {
    return methods().pfnAlignedAlloc(nAlign, nBytes);
}

void *PlatformCalloc(size_t nCount, size_t nSize) {
    if (nSize && nCount > (size_t)-1 / nSize)
        return nullptr;
    void *p = PlatformAlloc(nCount * nSize);
    if (p)
        std::memset(p, 0, nCount * nSize);
    return p;
}
