// Allocation failures asked for by name: going away once the controls' tests refuse their
// allocations through the seam as the others do (tests/support/failing_memory.h). The layer
// names no allocation any more. What the names still mean here: "RatioBarData" is the byte
// PlatformAllocOk asks for before the ratio bar's record; a call the layer used to name
// ("CreateWindow", "SetTimer", "CreatePen", ...) is taken to mean the allocations from the seam
// from now on, since each such call now fails when the first of its own is refused. Any other
// name is not honoured.
#include "platform/testing/named_failures.h"

#include "platform/memory.h"
#include "platform/testing.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

const char *const s_aszLayerCalls[] = {"CreateWindow",
                                       "CreateDialog",
                                       "SetTimer",
                                       "CreatePen",
                                       "CreateSolidBrush",
                                       "CreateFontIndirect",
                                       "CreateCompatibleBitmap",
                                       "CreateBitmap",
                                       "LoadBitmap",
                                       "CreateDC"};

struct NamedFailure {
    bool bProbe; // only PlatformAllocOk's byte; else every allocation
    int nSkip;   // allocations still to let through
    int nTimes;  // refusals still to give; < 0 forever
};

struct Named {
    std::mutex mutex;
    std::vector<NamedFailure> failures;
    bool bInstalled = false;
};

Named &named() {
    static Named *p = new Named; // the seam may be asked from threads up to the process's end
    return *p;
}

bool refused(size_t nBytes) {
    Named &n = named();
    std::lock_guard<std::mutex> lock(n.mutex);
    for (NamedFailure &f : n.failures) {
        if (f.nTimes == 0 || (f.bProbe && nBytes != 1))
            continue;
        if (f.nSkip > 0) {
            f.nSkip--;
            return false;
        }
        if (f.nTimes > 0)
            f.nTimes--;
        return true;
    }
    return false;
}

void *namedMalloc(size_t nBytes) {
    return refused(nBytes) ? nullptr : std::malloc(nBytes);
}
void *namedRealloc(void *p, size_t nBytes) {
    return std::realloc(p, nBytes);
}
void *namedAligned(size_t nAlign, size_t nBytes) {
    return std::aligned_alloc(nAlign, nBytes);
}

const MemoryMethods s_methods = {namedMalloc, namedRealloc, namedAligned};

} // namespace

void forgetNamedFailures() {
    Named &n = named();
    bool bInstalled;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        n.failures.clear();
        bInstalled = n.bInstalled;
        n.bInstalled = false;
    }
    // Only its own methods: a test's FailingMemory may already be in place.
    if (bInstalled)
        PlatformSetMemoryMethods(nullptr);
}

} // namespace platform

void TestFailAllocation(const std::string &szSite, int nSkip, int nTimes) {
    bool bProbe = szSite == "RatioBarData", bCall = false;
    for (const char *sz : platform::s_aszLayerCalls)
        bCall = bCall || szSite == sz;
    if (!bProbe && !bCall)
        return;
    platform::Named &n = platform::named();
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        n.failures.push_back({bProbe, nSkip, nTimes});
        n.bInstalled = true;
    }
    PlatformSetMemoryMethods(&platform::s_methods);
}
