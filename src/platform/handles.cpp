// The memory behind handles: windows, device contexts and GDI objects live at addresses that are
// never given to anything again while the program runs, so that a handle kept past its object's
// end can only ever be refused, never taken for a newer window or pen. Each record takes the
// next address of a large reserved stretch of address space; a page goes back to the system
// once every record on it has gone, so painting for hours keeps the same memory.
#include "platform/handles.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

// The leak checker scans only its own heap and the program's data for pointers: a record here
// holds the only pointers to what it owns (a pen's brush data, a window's widgets), so each live
// record is shown to it as a root, or all that would be taken for leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TQ_LEAK_CHECKED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TQ_LEAK_CHECKED 1
#endif
#ifdef TQ_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#define SHOW_ROOT(p, n) __lsan_register_root_region(p, n)
#define HIDE_ROOT(p, n) __lsan_unregister_root_region(p, n)
#else
#define SHOW_ROOT(p, n)
#define HIDE_ROOT(p, n)
#endif

namespace platform {

namespace {

struct Region {
    char *pBase = nullptr;
    size_t nSize = 0;
};

struct Arena {
    std::mutex mutex;
    std::vector<Region> regions; // the current one last; older ones keep their live records
    size_t nNext = 0;            // offset of the next record in the current region
    size_t nPage = 4096;
    std::unordered_map<uintptr_t, uint32_t> live; // records on each page that holds any
};

Arena &arena() {
    static Arena *p = new Arena; // outlives every static destructor that might free a handle
    return *p;
}

bool reserve(Arena &a) {
    // Address space only: nothing is committed until a record is written there.
    for (size_t nSize = (size_t)1 << 36; nSize >= ((size_t)1 << 24); nSize /= 2) {
        void *p = mmap(nullptr, nSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            a.regions.push_back(Region{(char *)p, nSize});
            a.nNext = 0;
            return true;
        }
    }
    return false;
}

uintptr_t pageOf(const Arena &a, const void *p) {
    return (uintptr_t)p & ~(uintptr_t)(a.nPage - 1);
}

// The page the next record goes to stays, however empty, until the records move past it.
bool isBumpPage(const Arena &a, uintptr_t uPage) {
    if (a.regions.empty())
        return false;
    const Region &r = a.regions.back();
    return uPage == pageOf(a, r.pBase + a.nNext);
}

void release(Arena &a, uintptr_t uPage) {
    madvise((void *)uPage, a.nPage, MADV_DONTNEED);
}

} // namespace

void *handleAlloc(size_t nBytes) {
    Arena &a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (a.regions.empty())
        a.nPage = (size_t)sysconf(_SC_PAGESIZE);
    nBytes = (nBytes + 15) & ~(size_t)15;
    if (a.regions.empty() || a.nNext + nBytes > a.regions.back().nSize)
        if (!reserve(a))
            throw std::bad_alloc();
    Region &r = a.regions.back();
    uintptr_t uOldBump = pageOf(a, r.pBase + a.nNext);
    char *p = r.pBase + a.nNext;
    a.nNext += nBytes;
    for (uintptr_t u = pageOf(a, p); u < (uintptr_t)(p + nBytes); u += a.nPage)
        a.live[u]++;
    // The page the records just left may have emptied while they were still coming to it.
    if (uOldBump != pageOf(a, p) && !a.live.count(uOldBump))
        release(a, uOldBump);
    SHOW_ROOT(p, nBytes);
    return p;
}

void handleFree(void *p, size_t nBytes) {
    if (!p)
        return;
    Arena &a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    nBytes = (nBytes + 15) & ~(size_t)15;
    HIDE_ROOT(p, nBytes);
    for (uintptr_t u = pageOf(a, p); u < (uintptr_t)p + nBytes; u += a.nPage) {
        auto it = a.live.find(u);
        if (it == a.live.end() || --it->second > 0)
            continue;
        a.live.erase(it);
        if (!isBumpPage(a, u))
            release(a, u);
    }
}

} // namespace platform
