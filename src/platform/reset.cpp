// Putting the window system back to its start between tests.
#include "platform/fontdlg.h"
#include "platform/gdi.h"

namespace platform {

void resetWindowSystem() {
    // Only what earlier tests made is undone; a process that never made a window has nothing.
    destroyAllSilently();
    resetFrames();
    resetQueue();
    resetTimers();
    resetInput();
    resetDialogs();
    resetGdi();
    resetPrinting();
    resetShell();
    resetFileDialogs();
    resetFontDialogs();
}

} // namespace platform

int TestDispatchPending() {
    return platform::dispatchPending();
}
