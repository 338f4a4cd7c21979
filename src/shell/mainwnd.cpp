// The main window's procedure: it only dispatches. The file view's messages are the file
// view's (fileview.h), the left button's are the mouse masking's (mousemask.h).
#include "shell/mainwnd.h"

#include "controls/toolbar.h"
#include "res/amenu.h"
#include "shell/fileview.h"
#include "shell/mousemask.h"
#include "shell/state.h"
#include "shell/winmain.h"

static LRESULT MsgSize(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    fnMainWindowResized(hwnd, wParam);
    if (wParam != SIZE_MINIMIZED)
        fnFileViewSize(hwnd, LOWORD(lParam), HIWORD(lParam));
    return 0;
}

static LRESULT MsgSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(hwnd, WM_COMMAND, IDM_EXIT, 0);
        return 0;
    }
    return DefWindowProc(hwnd, WM_SYSCOMMAND, wParam, lParam);
}

// The toolbar is part of the window to the user: it is disabled with it while a modal step
// runs (the file dialog, a message box, printing), as the menu is.
static LRESULT MsgEnable(WPARAM wParam) {
    if (g_mainState.hwndToolBar)
        EnableWindow(g_mainState.hwndToolBar, (BOOL)wParam);
    return 0;
}

static LRESULT MsgToolbarClosed(WPARAM wParam) {
    if ((HWND)wParam == g_mainState.hwndToolBar)
        g_mainState.hwndToolBar = nullptr;
    return 0;
}

LRESULT fnMainWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE:
        return fnMainCreate(hwnd, (const CREATESTRUCT *)lParam);
    case WM_DESTROY:
        fnMainDestroy(hwnd, 0);
        return 0;
    case WM_SIZE:
        return MsgSize(hwnd, wParam, lParam);
    case WM_COMMAND:
        fnMainCommand(hwnd, LOWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        return MsgSysCommand(hwnd, wParam, lParam);
    case WM_CLOSE:
        // A close request that arrives without the system command still means Exit: the
        // default handling would destroy the main window and leave the text windows behind.
        SendMessage(hwnd, WM_COMMAND, IDM_EXIT, 0);
        return 0;
    case WM_CHAR:
        return 0;
    case TBAR_CLOSED:
        return MsgToolbarClosed(wParam);
    case WM_ENABLE:
        return MsgEnable(wParam);
    case WM_PAINT:
        fnFileViewPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return fnFileViewEraseBkgnd(hwnd, (HDC)wParam);
    case WM_VSCROLL:
        fnFileViewVScroll(hwnd, wParam, lParam);
        return 0;
    case WM_HSCROLL:
        fnFileViewHScroll(hwnd, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        // Keys other than the view's own are not passed on.
        fnScrollByKey(hwnd, wParam);
        return 0;
    case WM_MOUSEACTIVATE:
        return fnFileViewMouseActivate(hwnd, lParam);
    case WM_NCCALCSIZE:
        return fnFileViewNcCalcSize(hwnd, wParam, lParam);
    case WM_NCPAINT:
        return fnFileViewNcPaint(hwnd, wParam, lParam);
    case WM_MOVE:
        fnFileViewMove(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        fnMaskButtonDown(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        fnMaskButtonUp(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
