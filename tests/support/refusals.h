// An operation run again and again with each of its allocations refused in turn, the first, then
// the second, and so on, until it runs with none refused: the way to show that it succeeds fully
// or fails cleanly whichever allocation the system cannot give.
#pragma once

#include "support/failing_memory.h"

#include <gtest/gtest.h>

#include <functional>

// fnRun runs the operation while the allocation nSkip from its start is refused; fnCheck looks at
// the outcome once the allocator is back, told whether anything was refused. Returns the runs
// that had an allocation refused.
inline int refuseEachInTurn(const std::function<void()> &fnRun,
                            const std::function<void(bool bRefused)> &fnCheck) {
    const int MAX_RUNS = 500; // far more allocations than any one call of the layer makes
    for (int nSkip = 0; nSkip < MAX_RUNS; nSkip++) {
        testing::ScopedTrace trace(__FILE__, __LINE__,
                                   testing::Message() << "allocation " << nSkip << " refused");
        bool bRefused;
        {
            FailingMemory fail(nSkip, 1);
            fnRun();
            bRefused = fail.refused() != 0;
        }
        fnCheck(bRefused);
        if (!bRefused)
            return nSkip;
    }
    ADD_FAILURE() << "the operation never ran without a refusal";
    return MAX_RUNS;
}
