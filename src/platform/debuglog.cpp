#include "platform/hooks.h"

void fnDebugLog(int nWindow, const char *szText) {
    platform::state().debug.push_back({nWindow, szText ? szText : ""});
}
