#include "platform/hooks.h"

// Until windows are real, the calls the model makes on them are recorded, and a call on a
// window that does not exist does nothing.

BOOL InvalidateRect(HWND hwnd, const RECT *, BOOL bErase) {
    platform::recordWindowCall("InvalidateRect", hwnd, bErase, 0);
    return hwnd != nullptr;
}

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    platform::recordWindowCall("ShowWindow", hwnd, nCmdShow, 0);
    return FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
    platform::recordWindowCall("SendMessage", hwnd, (long)uMsg, (long)wParam);
    return 0;
}

BOOL GetClientRect(HWND hwnd, RECT *prc) {
    *prc = RECT{0, 0, 0, 0};
    return hwnd != nullptr;
}
