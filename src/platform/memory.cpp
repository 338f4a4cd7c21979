#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

#include <cstdio>
#include <cstring>

bool g_bPlatformAllocFailuresArmed;

bool PlatformAllocCheck(const char *szSite) {
    platform::ScriptedDesktop *pScripted = platform::scripted();
    if (!pScripted)
        return true;
    for (platform::AllocFailure &f : pScripted->failures) {
        if (f.szSite != szSite || f.nTimes == 0)
            continue;
        if (f.nSkip > 0) {
            f.nSkip--;
            return true;
        }
        if (f.nTimes > 0)
            f.nTimes--;
        return false;
    }
    return true;
}

unsigned long PlatformMemoryAvailable() {
    // MemAvailable is what the kernel could hand out without swapping: the closest Linux has
    // to the free space of a heap that cannot grow.
    FILE *pFile = std::fopen("/proc/meminfo", "r");
    if (!pFile)
        return 0;
    char szLine[128];
    unsigned long nKiB = 0;
    while (std::fgets(szLine, sizeof szLine, pFile)) {
        if (std::sscanf(szLine, "MemAvailable: %lu kB", &nKiB) == 1)
            break;
    }
    std::fclose(pFile);
    return nKiB * 1024UL;
}
