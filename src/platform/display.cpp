#define QT_NO_VERSION_TAGGING // part of what the batch front end may link
#include "platform/hooks.h"

void PlatformSetDisplayColors(int nColors) {
    if (nColors <= 0)
        return;
    platform::g_nDisplayBits = nColors <= 2 ? 1 : nColors <= 16 ? 4 : nColors <= 256 ? 8 : 24;
}
