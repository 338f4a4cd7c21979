// The layer's side of the seam with the desktop. The program gets the real desktop (Qt's
// clock, pointer, activation, message boxes and dialogs, the window manager's frames); the tests
// install a scripted one, which holds everything only they read: the virtual clock, the scripted
// pointer and answers, and the logs. Nothing here exists, or grows, in the program users get.
// Private.
#pragma once

#include "platform/testing.h"

#include <QMargins>
#include <QRect>

#include <string>
#include <vector>

namespace platform {

struct AllocFailure {
    std::string szSite;
    int nSkip;  // successful allocations still to let through
    int nTimes; // failures still to give; < 0 forever
};

struct ScriptedDesktop {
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

    POINT ptCursor{0, 0};
    std::vector<TestPointerStep> pointerSteps;
    size_t nNextStep = 0;
    std::function<void()> fnPoll;

    bool bRecordDrawing = false;
    std::vector<TestDrawCall> draws;
    std::vector<std::pair<HWND, QMargins>> frames; // frames the scripted window manager gave
};

// The scripted desktop, or NULL where the real one is in use (the program, and tests that
// watch a real display).
ScriptedDesktop *scripted();
// The tests' hooks install it when they first need it.
ScriptedDesktop &script();
// Back to the real desktop.
void dropScripted();

// What the model asked of a window, for the scripted desktop's log.
void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2);

// Colour depth GetNearestColor answers for: the display's, or what [Display] colors asks.
extern int g_nDisplayBits;

// The desktop's message box; set once the desktop program runs, so that the batch front end,
// which never sets it, need not load Qt at all.
extern int (*g_pfnDesktopMessageBox)(HWND hwndOwner, const char *szText, const char *szCaption,
                                     UINT uType);
int showQtBox(HWND hwndOwner, const char *szText, const char *szCaption, UINT uType);

// Puts the window system back to its start (windows, queue, timers, input); for TestReset.
void resetWindowSystem();

} // namespace platform
