// State shared by the platform's implementation files and the testing hooks. Private.
#pragma once

#include "platform/testing.h"

#include <QRect>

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

    bool bVirtualClock = false;   // the program runs on the real clock until a test resets
    DWORD nVirtualNow = 0;        // milliseconds on the virtual clock
    std::function<bool()> fnIdle; // what a wait with nothing to do asks
    int nStalls = 0;              // waits that found nothing that could ever end them
    QRect rcScreen;               // the screen a test asked for; empty: the real one
    int nDisplayBits = 24;        // colour depth GetNearestColor answers for

    bool bTesting = false; // a test drives: scripted pointer, answered boxes, no real popups
    POINT ptCursor{0, 0};
    std::vector<TestPointerStep> pointerSteps;
    size_t nNextStep = 0;
    std::function<void()> fnPoll;

    bool bRecordDrawing = false;
    std::vector<TestDrawCall> draws;
};

TestState &state();

void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2);

// The desktop's message box; set once the desktop program runs, so that the batch front end,
// which never sets it, need not load Qt at all.
extern int (*g_pfnDesktopMessageBox)(HWND hwndOwner, const char *szText, const char *szCaption,
                                     UINT uType);
int showQtBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType);

// Puts the window system back to its start (windows, queue, timers, input); for TestReset.
void resetWindowSystem();

} // namespace platform
