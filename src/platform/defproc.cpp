// What a window does with a message its procedure passes on.
#include "platform/gdi.h"
#include "platform/text.h"
#include "platform/widgets.h"

#include <cstring>

using namespace platform;

namespace {

// Gives the default answer to messages that a window procedure hands on to DefWindowProc. That
// function tests that the window is live and passes the longer cases to the helpers here. Closing
// goes by steps: Alt+F4 posts WM_SYSCOMMAND to the top window, SC_CLOSE there calls WM_CLOSE, and
// WM_CLOSE destroys the window, so a procedure can step in at each one.
LRESULT onEraseBackground(HWND hwnd, HDC hdc) {
    QColor c;
    // Without a brush colour nothing is painted, and 0 reports the background as not erased.
    if (!brushColor(hwnd->pClass->hbrBackground, &c))
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, hwnd->pClass->hbrBackground);
    return 1;
}

// The empty BeginPaint and EndPaint pair validates the window; otherwise WM_PAINT would keep
// coming.
LRESULT onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT onSetText(HWND hwnd, const char *szText) {
    hwnd->szText = szText ? szText : "";
    // Only a window with a frame of its own has a title to update.
    if (hwnd->pFrame)
        hwnd->pFrame->setWindowTitle(decodeText(hwnd->szText.c_str(), -1));
    return TRUE;
}

LRESULT onGetText(HWND hwnd, WPARAM nMax, char *szOut) {
    if (!szOut || nMax == 0)
        return 0;
    // One byte is kept for the closing zero.
    size_t n = std::min(hwnd->szText.size(), (size_t)nMax - 1);
    std::memcpy(szOut, hwnd->szText.data(), n);
    szOut[n] = '\0';
    return (LRESULT)n;
}

LRESULT onSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The low four bits of the command are not part of it: 0xF061 is still SC_CLOSE, 0xF060.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        return callProc(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
        showInternal(hwnd, SW_MINIMIZE);
        return 0;
    case SC_RESTORE:
        showInternal(hwnd, SW_RESTORE);
        return 0;
    case SC_KEYMENU:
        if (lParam == ' ')
            showSystemMenu(hwnd);
        return 0;
    }
    return 0;
}

LRESULT onSysKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Alt+F4 is the close request of the window the key went to.
    if (wParam == VK_F4 && (lParam & ((LPARAM)1 << 29))) {
        HWND hwndTop = topLevelOf(hwnd);
        if (closeAllowed(hwndTop))
            PostMessage(hwndTop, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}

LRESULT onMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (hwnd->dwStyle & WS_CHILD) {
        // The parent is asked first and a nonzero answer from it stands.
        LRESULT r = callProc(hwnd->hwndParent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r)
            return r;
    }
    return MA_ACTIVATE;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!isLive(hwnd))
        return 0;
    switch (uMsg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        if (lParam)
            defaultNcCalcSize(hwnd, &((NCCALCSIZE_PARAMS *)lParam)->rgrc[0]);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_PAINT:
        return onPaint(hwnd);
    case WM_ERASEBKGND:
        return onEraseBackground(hwnd, (HDC)wParam);
    case WM_SETTEXT:
        return onSetText(hwnd, (const char *)lParam);
    case WM_GETTEXT:
        return onGetText(hwnd, wParam, (char *)lParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)hwnd->szText.size();
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return onSysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        return onSysKeyDown(hwnd, wParam, lParam);
    case WM_SYSCHAR:
        if (wParam == ' ')
            callProc(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_MOUSEACTIVATE:
        return onMouseActivate(hwnd, wParam, lParam);
    case WM_ACTIVATE:
        // The high word is set for a minimized window, which gets no focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_SETCURSOR:
        return FALSE;
    }
    return 0;
}
