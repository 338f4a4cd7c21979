// What the system could still give the process, for the program's memory figures.
#include "platform/win.h"

#include <cstdio>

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
