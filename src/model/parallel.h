// Work split over the processors this process may use, for the passes over a large file.
#pragma once

#include "model/types.h"

#include <algorithm>
#include <cstddef>
#include <sched.h>
#include <thread>
#include <vector>

// The processors this process may run on: a command pinned to one gains nothing from threads.
inline unsigned fnProcessorsAllowed() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return (unsigned)CPU_COUNT(&set);
    return std::thread::hardware_concurrency();
}

// pfnPart(pContext, k) for every k below nParts, part 0 on the calling thread and every other
// part on a thread of its own at the same time (a part may wait for another); returns when all
// are done.
void fnRunParts(size_t nParts, void (*pfnPart)(void *pContext, size_t k), void *pContext);

// fn(k) for every k below nParts, as fnRunParts runs them.
template <class Fn> void fnOnThreads(size_t nParts, Fn fn) {
    fnRunParts(
        nParts, [](void *pContext, size_t k) { (*static_cast<Fn *>(pContext))(k); }, &fn);
}

// Where the chunks of a pass over lCount lines start, the first at 0: one chunk for every
// lLinesPerChunk lines, as far as the processors allowed and nMaxParts go, since each thread costs
// about as long to start as a chunk of that size takes. Empty when one thread is better: too few
// lines or one processor.
inline std::vector<LONG> fnChunkStarts(LONG lCount, LONG lLinesPerChunk, unsigned nMaxParts = 8) {
    std::vector<LONG> starts;
    // Most files are too short for a second chunk: they are not worth asking the system about.
    if (lCount / lLinesPerChunk < 2)
        return starts;
    unsigned nParts =
        std::min({fnProcessorsAllowed(), nMaxParts, (unsigned)(lCount / lLinesPerChunk)});
    if (nParts < 2)
        return starts;
    for (unsigned k = 0; k < nParts; k++)
        starts.push_back((LONG)((long long)lCount * k / nParts));
    return starts;
}
