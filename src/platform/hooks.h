// State shared by the platform's implementation files and the testing hooks. Private.
#pragma once

#include "platform/testing.h"

#include <string>
#include <vector>

namespace platform {

struct AllocFailure {
    std::string szSite;
    int nSkip;  // successful allocations still to let through
    int nTimes; // failures still to give; < 0 forever
};

struct TestState {
    std::vector<AllocFailure> failures; // scripted allocation failures
    std::vector<int> answers;           // scripted message-box answers, next first
    size_t nNextAnswer = 0;
    std::vector<TestMessageBox> boxes; // every box shown
    std::vector<TestWindowCall> calls; // window calls made
    std::vector<TestDebugEntry> debug; // debug log entries
};

TestState &state();

void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2);

} // namespace platform
