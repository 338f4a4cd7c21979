// The one-liner: a borderless popup showing the tip of the toolbar button the pointer rests
// on, centred below it, in a light tint with a thin black frame.
#include "controls/oneliner.h"

#include "controls/toolbar.h"

#include <cstring>

#define ONELINER_CLASS "OneLinerClass"
#define PROP_PARENT "PARENT"
#define TIP_COLOR RGB(248, 192, 160)
#define TIP_FALLBACK_COLOR RGB(0, 255, 255)

// There is one one-liner a process.
struct OneLiner {
    HWND hwnd;         // NULL until made, and again after its destruction
    COLORREF crTip;    // chosen at creation
    short nAveWidth;   // the tip font's average character width
    short nLineHeight; // its height plus external leading
    char szTip[ONELINER_TEXT_SIZE];
    int nWidth;  // the tip's size while shown
    int nHeight; //
    bool bShown; // a tip is on the screen
};
static OneLiner s_oneLiner;
static bool s_bClassRegistered;

HWND fnOneLinerWindow() {
    return s_oneLiner.hwnd;
}

bool fnOneLinerShown() {
    return s_oneLiner.bShown;
}

static bool registerClass() {
    if (s_bClassRegistered)
        return true;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ONELINERWNDPROC;
    wc.hInstance = PlatformInstance();
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    wc.lpszClassName = ONELINER_CLASS;
    s_bClassRegistered = RegisterClass(&wc) != 0;
    return s_bClassRegistered;
}

// Shown without activation: at 0 x 0 it shows nothing, and a tip must never take the
// activation from the window whose toolbar it explains.
HWND CreateOneLiner(HWND hwndOwner) {
    if (!registerClass())
        return nullptr;
    s_oneLiner = OneLiner{};
    HWND hwnd = CreateWindow(ONELINER_CLASS, "OneLiner", WS_POPUP, -1, -1, 0, 0, hwndOwner, nullptr,
                             PlatformInstance(), nullptr);
    s_oneLiner.hwnd = hwnd;
    if (hwnd) {
        ShowWindow(hwnd, SW_SHOWNA);
        SetProp(hwnd, PROP_PARENT, (HANDLE)hwndOwner);
    }
    return hwnd;
}

// 9 points on the screen, in the sans face the desktop has for the name.
static HFONT createTipFont(HDC hdc) {
    LOGFONT lf{};
    lf.lfHeight = (short)-MulDiv(90, GetDeviceCaps(hdc, LOGPIXELSY), 720);
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
}

static LRESULT MsgCreate(HWND hwnd) {
    OneLiner &tip = s_oneLiner;
    HDC hdc = GetDC(hwnd);
    COLORREF crBase = GetNearestColor(hdc, TIP_COLOR) == TIP_COLOR ? TIP_COLOR : TIP_FALLBACK_COLOR;
    tip.crTip = GetNearestColor(hdc, crBase);
    HFONT hFont = createTipFont(hdc);
    HGDIOBJ hFontOld = SelectObject(hdc, hFont);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    tip.nAveWidth = tm.tmAveCharWidth;
    tip.nLineHeight = (short)(tm.tmHeight + tm.tmExternalLeading);
    SelectObject(hdc, hFontOld);
    DeleteObject(hFont);
    ReleaseDC(hwnd, hdc);
    return 0;
}

static SIZE measureTip(HWND hwnd, const char *szText) {
    SIZE size{0, 0};
    HDC hdc = GetDC(hwnd);
    HFONT hFont = createTipFont(hdc);
    HGDIOBJ hFontOld = SelectObject(hdc, hFont);
    GetTextExtentPoint(hdc, szText, (int)std::strlen(szText), &size);
    SelectObject(hdc, hFontOld);
    DeleteObject(hFont);
    ReleaseDC(hwnd, hdc);
    return size;
}

// Centred below the button and kept on the screen sideways; the bottom is not checked, since
// the toolbar is at the top of its window.
static void MsgShow(HWND hwnd, HWND hwndButton) {
    OneLiner &tip = s_oneLiner;
    if (tip.bShown)
        return;
    const ToolBarEntry *pEntry = (const ToolBarEntry *)GetWindowLongPtr(hwndButton, BTW_ENTRY);
    if (!pEntry || !pEntry->tipText)
        return;
    std::strncpy(tip.szTip, pEntry->tipText, ONELINER_TEXT_SIZE - 1);
    tip.szTip[ONELINER_TEXT_SIZE - 1] = '\0';
    RECT rc;
    GetWindowRect(hwndButton, &rc);
    int y = rc.bottom + tip.nLineHeight / 2;
    SIZE text = measureTip(hwnd, tip.szTip);
    tip.nWidth = 2 * tip.nAveWidth + text.cx;
    tip.nHeight = text.cy + tip.nLineHeight / 2;
    int x = (rc.left + rc.right - tip.nWidth) / 2;
    if (x < 0)
        x = 0;
    int nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (x + tip.nWidth > nScreenWidth)
        x = nScreenWidth - tip.nWidth;
    MoveWindow(hwnd, x, y, tip.nWidth, tip.nHeight, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    tip.bShown = true;
}

static void MsgHide(HWND hwnd) {
    MoveWindow(hwnd, -1, -1, 0, 0, TRUE);
    if (g_tipTimer.hwndOwner)
        KillTimer(g_tipTimer.hwndOwner, TIP_TIMER_ID);
    s_oneLiner.bShown = false;
}

// Composed off the screen and copied in one piece, so that a tip never flickers.
static void MsgPaint(HWND hwnd) {
    const OneLiner &tip = s_oneLiner;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbm = hdcMem ? CreateCompatibleBitmap(hdc, rc.right, rc.bottom) : nullptr;
    if (hbm) {
        HGDIOBJ hbmOld = SelectObject(hdcMem, hbm);
        HBRUSH hbr = CreateSolidBrush(tip.crTip);
        FillRect(hdcMem, &rc, hbr);
        MoveToEx(hdcMem, 0, 0, nullptr);
        LineTo(hdcMem, 0, rc.bottom - 1);
        LineTo(hdcMem, rc.right - 1, rc.bottom - 1);
        LineTo(hdcMem, rc.right - 1, 0);
        LineTo(hdcMem, 0, 0);
        HFONT hFont = createTipFont(hdcMem);
        HGDIOBJ hFontOld = SelectObject(hdcMem, hFont);
        SetBkColor(hdcMem, tip.crTip);
        DrawText(hdcMem, tip.szTip, -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        BitBlt(hdc, 0, 0, rc.right, rc.bottom, hdcMem, 0, 0, SRCCOPY);
        SelectObject(hdcMem, hFontOld);
        DeleteObject(hFont);
        DeleteObject(hbr);
        SelectObject(hdcMem, hbmOld);
        DeleteObject(hbm);
    }
    if (hdcMem)
        DeleteDC(hdcMem);
    EndPaint(hwnd, &ps);
}

static void giveFocusAway(HWND hwnd) {
    if (HWND hwndParent = (HWND)GetProp(hwnd, PROP_PARENT))
        SetFocus(hwndParent);
}

LRESULT ONELINERWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE:
        return MsgCreate(hwnd);
    case ONELINER_SHOW:
        MsgShow(hwnd, (HWND)wParam);
        return 0;
    case ONELINER_HIDE:
        MsgHide(hwnd);
        return 0;
    case WM_PAINT:
        MsgPaint(hwnd);
        return 0;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        giveFocusAway(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        giveFocusAway(hwnd);
        return MA_NOACTIVATE;
    case WM_TIMER:
        CheckTipTimer(g_tipTimer.hwndOwner);
        return 0;
    case WM_DESTROY:
        RemoveProp(hwnd, PROP_PARENT);
        s_oneLiner.hwnd = nullptr;
        s_oneLiner.bShown = false;
        break;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
