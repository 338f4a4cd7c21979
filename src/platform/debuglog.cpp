#define QT_NO_VERSION_TAGGING // the batch front end links this without Qt
#include "platform/hooks.h"

static DEBUGLOGSINK s_pfnSink = nullptr; // the Debug window, once it exists

void PlatformSetDebugLogSink(DEBUGLOGSINK pfnSink) {
    s_pfnSink = pfnSink;
}

// Printing logs a few entries for every printed line; the kept log holds the latest only, so
// that a long print job does not grow the program's memory.
static const size_t MAX_KEPT_ENTRIES = 4096;

void fnDebugLog(int nWindow, const char *szText) {
    if (platform::ScriptedDesktop *pScripted = platform::scripted()) {
        std::vector<TestDebugEntry> &log = pScripted->debug;
        if (log.size() >= MAX_KEPT_ENTRIES)
            log.erase(log.begin(), log.begin() + MAX_KEPT_ENTRIES / 2);
        log.push_back({nWindow, szText ? szText : ""});
    }
    if (s_pfnSink)
        s_pfnSink(nWindow, szText ? szText : "");
}
