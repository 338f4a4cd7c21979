#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

static DEBUGLOGSINK s_pfnSink = nullptr; // the Debug window, once it exists

void PlatformSetDebugLogSink(DEBUGLOGSINK pfnSink) {
    s_pfnSink = pfnSink;
}

void fnDebugLog(int nWindow, const char *szText) {
    if (platform::Desktop *pDesktop = platform::installedDesktop())
        pDesktop->debugLog(nWindow, szText ? szText : "");
    if (s_pfnSink)
        s_pfnSink(nWindow, szText ? szText : "");
}
