// Putting the window system back to its start, as the tests' reset does between tests.
#include "platform/gdi.h"

namespace platform {

void resetWindowSystem() {
    // Only what earlier tests made is undone; a process that never made a window has nothing.
    destroyAllSilently();
    resetQueue();
    resetTimers();
    resetInput();
    resetGdi();
    resetShell();
    resetPrinting();
}

} // namespace platform
