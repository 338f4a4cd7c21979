// The seam's state, in an object of its own: the parts the batch front end uses (allocation
// checks, message boxes, the debug log) must not pull in the window system.
#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

namespace platform {

static ScriptedDesktop *s_pScripted = nullptr; // kept to the end: static destructors may ask

ScriptedDesktop *scripted() {
    return s_pScripted;
}

void setScripted(ScriptedDesktop *p) {
    s_pScripted = p;
}

void recordWindowCall(const char *szCall, HWND hwnd, long nArg1, long nArg2) {
    if (s_pScripted)
        s_pScripted->calls.push_back({szCall, hwnd, nArg1, nArg2});
}

int g_nDisplayBits = 24;

} // namespace platform
