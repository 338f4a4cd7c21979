#include "platform/hooks.h"

static DEBUGLOGSINK s_pfnSink = nullptr; // the Debug window, once it exists

void PlatformSetDebugLogSink(DEBUGLOGSINK pfnSink) {
    s_pfnSink = pfnSink;
}

void fnDebugLog(int nWindow, const char *szText) {
    platform::state().debug.push_back({nWindow, szText ? szText : ""});
    if (s_pfnSink)
        s_pfnSink(nWindow, szText ? szText : "");
}
