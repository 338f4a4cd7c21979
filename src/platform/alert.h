// The one way the program tells the user of a failure or asks before going on: a modal box
// with the exclamation icon, owned by the window at hand, captioned with the program's name
// unless the message says otherwise.
#pragma once

#include "platform/win.h"

#define SZ_ALERT_CAPTION "Tallyquill"

inline void fnAlert(HWND hwndOwner, const char *szText, const char *szCaption = SZ_ALERT_CAPTION) {
    MessageBox(hwndOwner, szText, szCaption, MB_OK | MB_ICONEXCLAMATION);
}

// OK and Cancel; true for OK.
inline bool fnConfirm(HWND hwndOwner, const char *szText,
                      const char *szCaption = SZ_ALERT_CAPTION) {
    return MessageBox(hwndOwner, szText, szCaption, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}
