/*
 * Lets a test steer the scripted desktop and read back what the program did to it. Everything
 * passes through the one object script() returns: setters write its fields, and log getters return
 * references into it rather than copies. TestReset assigns a fresh desktop over that object, so
 * copy a log that must outlive the reset.
 */
#include "platform/hooks.h"

using platform::script;
using platform::scripted;

void TestReset() {
    platform::resetWindowSystem();
    // Tests drive the task: the clock, the pointer and the answers are theirs.
    script() = platform::ScriptedDesktop();
    script().bVirtualClock = true;
    g_bPlatformAllocFailuresArmed = false;
    platform::g_nDisplayBits = 24;
    TestCopyScrolledPixels(false);
}

void TestUseRealDesktop() {
    platform::resetWindowSystem();
    platform::dropScripted();
    g_bPlatformAllocFailuresArmed = false;
    platform::g_pfnDesktopMessageBox = platform::showQtBox;
}

void TestScriptMessageBoxes(const std::vector<int> &answers) {
    script().answers = answers;
    script().nNextAnswer = 0;
}

const std::vector<TestMessageBox> &TestMessageBoxLog() {
    return script().boxes;
}

void TestFailAllocation(const std::string &szSite, int nSkip, int nTimes) {
    // Rules add up rather than replace each other, so several sites can be set to fail in one
    // test.
    script().failures.push_back({szSite, nSkip, nTimes});
    g_bPlatformAllocFailuresArmed = true;
}

const std::vector<TestWindowCall> &TestWindowCallLog() {
    return script().calls;
}

const std::vector<TestDebugEntry> &TestDebugLog() {
    return script().debug;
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
