// The layer's shared state, in an object of its own: the parts the batch front end uses
// (allocation checks, message boxes, the debug log) must not pull in the window system.
#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

namespace platform {

TestState &state() {
    static TestState *p = new TestState; // outlives every static destructor that might ask
    return *p;
}

void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2) {
    state().calls.push_back({szCall, hwnd, nArg1, nArg2});
}

} // namespace platform
