// The layer's side of the seam with the desktop. The program gets the real desktop (Qt's
// clock, pointer, activation, message boxes and dialogs, the window manager's frames); the tests
// install a scripted one, which holds everything only they read: the virtual clock, the scripted
// pointer and answers, and the logs. Nothing of it exists, or grows, in the program users get.
// Message boxes and the print and file dialogs ask scripted() for their answers; the rest of the
// layer asks desktop(). Private.
#pragma once

#include "platform/testing.h"

#include <QMargins>
#include <QRect>

class QWindow;

#include <functional>

#include <string>
#include <vector>

namespace platform {

struct AllocFailure {
    std::string szSite;
    int nSkip;  // successful allocations still to let through
    int nTimes; // failures still to give; < 0 forever
};

// The desktop the layer meets. The program's is Qt's (desktop_qt.cpp); the tests install a
// scripted one (scripted.cpp). Only Qt files call it.
class Desktop {
  public:
    virtual ~Desktop() = default;
    // The millisecond clock.
    virtual DWORD now() = 0;
    // A clock that stands still until a wait with nothing to do moves it to the next timer.
    virtual bool virtualClock() = 0;
    virtual void advanceClock(DWORD nMs) = 0;
    // A wait that has nothing to do and no timer to move to: whether something was done that
    // may end it; false gives up the wait.
    virtual bool idle() = 0;
    // Waits given up so far.
    virtual int stalls() = 0;
    // The pointer, in screen coordinates.
    virtual POINT cursor() = 0;
    // A polling loop looks at the pointer and buttons (bMove: GetCursorPos, which may move it).
    virtual void pollPointer(bool bMove) = 0;
    // Whether the desktop's own news reaches the layer: windows it activates, the pointer
    // leaving the task's windows. A scripted desktop makes all of that itself.
    virtual bool reportsNews() = 0;
    // Whether the layer's own popups (the system menu) and cursor shapes are shown.
    virtual bool showsPopups() = 0;
    // The frame the window manager gave the Qt window of hwnd; null margins: none (yet).
    virtual QMargins frameOf(HWND hwnd, QWindow *pWindow) = 0;
    // The screen windows are placed on, and whether it is the real one (with its panels).
    virtual QRect screen() = 0;
    virtual bool realScreen() = 0;
};

// The desktop in use: the scripted one where the tests installed it, else Qt's.
Desktop &desktop();
// The real clock, which both desktops may use.
DWORD realClock();

class ScriptedDesktop : public Desktop {
  public:
    DWORD now() override;
    bool virtualClock() override;
    void advanceClock(DWORD nMs) override;
    bool idle() override;
    int stalls() override;
    POINT cursor() override;
    void pollPointer(bool bMove) override;
    bool reportsNews() override;
    bool showsPopups() override;
    QMargins frameOf(HWND hwnd, QWindow *pWindow) override;
    QRect screen() override;
    bool realScreen() override;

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
// watch a real display); the tests' hooks install it when they first need it (scripted.cpp).
ScriptedDesktop *scripted();
void setScripted(ScriptedDesktop *p);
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
