#include "platform/hooks.h"

namespace platform {

TestState &state() {
    static TestState s;
    return s;
}

void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2) {
    state().calls.push_back({szCall, hwnd, nArg1, nArg2});
}

} // namespace platform

using platform::state;

void TestReset() {
    state() = platform::TestState();
}

void TestScriptMessageBoxes(const std::vector<int> &answers) {
    state().answers = answers;
    state().nNextAnswer = 0;
}

const std::vector<TestMessageBox> &TestMessageBoxLog() {
    return state().boxes;
}

void TestFailAllocation(const std::string &szSite, int nSkip, int nTimes) {
    state().failures.push_back({szSite, nSkip, nTimes});
    g_bPlatformAllocFailuresArmed = true;
}

const std::vector<TestWindowCall> &TestWindowCallLog() {
    return state().calls;
}
const std::vector<TestDebugEntry> &TestDebugLog() {
    return state().debug;
}
