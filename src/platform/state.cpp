// The seam's state, in an object of its own: the parts the batch front end uses (allocation
// checks, message boxes, the debug log) must reach the desktop without pulling in the window
// system.
#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

namespace platform {

static Desktop *s_pDesktop = nullptr; // never deleted: static destructors may ask

void setDesktop(Desktop *pDesktop) {
    s_pDesktop = pDesktop;
}

Desktop *installedDesktop() {
    return s_pDesktop;
}

int g_nDisplayBits = 24;

} // namespace platform
