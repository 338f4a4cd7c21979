/*
 * Makes a popup that paints a background with two frame lines and passes the focus on whenever it
 * is given it. CreateSplotch registers the class once and hangs the owner on the window as a
 * property, which giveFocusAway reads back. WM_SIZE leaves the client size in two statics, and
 * onPaint draws from them, so a paint uses the size last reported.
 */
#include "controls/splotch.h"

#define SPLOTCH_CLASS "SplotchClass"
#define PROP_PARENT "PARENT"
#define PROP_WIDTH "WIDTH"
#define PROP_HEIGHT "HEIGHT"

static bool s_bClassRegistered; // "SplotchClass" exists for the rest of the process
// The client size from the last WM_SIZE; there is one splotch.
static int s_nWidth;
static int s_nHeight;

static bool registerClass() {
    if (s_bClassRegistered)
        return true;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = SPLOTCHWNDPROC;
    wc.hInstance = PlatformInstance();
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The brush field takes a colour index plus 1; COLOR_SCROLLBAR itself is 0 and would read as
    // no brush.
    wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_SCROLLBAR + 1);
    wc.lpszClassName = SPLOTCH_CLASS;
    s_bClassRegistered = RegisterClass(&wc) != 0;
    return s_bClassRegistered;
}

HWND CreateSplotch(HWND hwndOwner) {
    if (!registerClass())
        return nullptr;
    HWND hwnd = CreateWindow(SPLOTCH_CLASS, "LRSplotch", WS_POPUP, 0, 0, 0, 0, hwndOwner, nullptr,
                             PlatformInstance(), nullptr);
    if (!hwnd)
        return nullptr;
    SetProp(hwnd, PROP_WIDTH, (HANDLE)0);
    SetProp(hwnd, PROP_HEIGHT, (HANDLE)0);
    SetProp(hwnd, PROP_PARENT, (HANDLE)hwndOwner);
    return hwnd;
}

static void giveFocusAway(HWND hwnd) {
    SetFocus((HWND)GetProp(hwnd, PROP_PARENT));
}

// The class brush has filled the scroll-bar colour; the frame line along the left and top
// edges joins the ones the two bars draw.
static void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    HPEN hpen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ hpenOld = SelectObject(hdc, hpen);
    MoveToEx(hdc, 0, 0, nullptr);
    // LineTo leaves out its end point: with a height of 17 the line covers y 0 to 16, the whole
    // edge.
    LineTo(hdc, 0, s_nHeight);
    MoveToEx(hdc, 0, 0, nullptr);
    LineTo(hdc, s_nWidth, 0);
    // A pen still selected into a DC must not be deleted, so the old one goes back first.
    SelectObject(hdc, hpenOld);
    DeleteObject(hpen);
    EndPaint(hwnd, &ps);
}

LRESULT SPLOTCHWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_MOUSEACTIVATE:
        giveFocusAway(hwnd);
        return MA_NOACTIVATE;
    case WM_SETFOCUS:
        giveFocusAway(hwnd);
        return 0;
    case WM_SIZE:
        s_nWidth = LOWORD(lParam);
        s_nHeight = HIWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        onPaint(hwnd);
        return 0;
    case WM_DESTROY:
        // Properties must be taken off before the window is gone.
        RemoveProp(hwnd, PROP_WIDTH);
        RemoveProp(hwnd, PROP_HEIGHT);
        RemoveProp(hwnd, PROP_PARENT);
        break;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
