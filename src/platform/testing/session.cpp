// A test's session with the layer: putting everything back to its start, the message boxes'
// answers, the logs, the clock and the waits with nothing to do.
#include "platform/testing/desktops.h"

using platform::script;

void TestReset() {
    platform::resetWindowSystem();
    platform::forgetMadeUpFrames();
    // Tests drive the task: the clock, the pointer and the answers are theirs.
    platform::freshScript().bVirtualClock = true;
    platform::g_nDisplayBits = 24;
}

void TestUseRealDesktop() {
    platform::resetWindowSystem();
    platform::forgetMadeUpFrames();
    platform::freshWatched().bRealBoxes = true;
}

void TestScriptMessageBoxes(const std::vector<int> &answers) {
    script().answers = answers;
    script().nNextAnswer = 0;
}

const std::vector<TestMessageBox> &TestMessageBoxLog() {
    return script().boxes;
}

const std::vector<TestWindowCall> &TestWindowCallLog() {
    return script().calls;
}

const std::vector<TestDebugEntry> &TestDebugLog() {
    return script().debug;
}

int TestDispatchPending() {
    return platform::dispatchPending();
}

void TestSetIdleHook(std::function<bool()> fnIdle) {
    script().fnIdle = std::move(fnIdle);
}

int TestStallCount() {
    return script().nStalls;
}

void TestUseRealClock() {
    script().bVirtualClock = false;
}

void TestAdvanceClock(DWORD nMs) {
    script().nVirtualNow += nMs;
}
