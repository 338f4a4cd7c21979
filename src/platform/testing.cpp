#include "platform/hooks.h"

using platform::state;

void TestReset() {
    platform::resetWindowSystem();
    state() = platform::TestState();
    g_bPlatformAllocFailuresArmed = false;
    // Tests drive the task: the clock, the pointer and the answers are theirs.
    state().bTesting = true;
    state().bVirtualClock = true;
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

void TestSetIdleHook(std::function<bool()> fnIdle) {
    state().fnIdle = std::move(fnIdle);
}

int TestStallCount() {
    return state().nStalls;
}

void TestUseRealClock() {
    state().bVirtualClock = false;
}

void TestAdvanceClock(DWORD nMs) {
    state().nVirtualNow += nMs;
}
