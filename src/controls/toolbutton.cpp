// A toolbar button: its picture drawn transparently over the menu colour with a raised or
// pressed frame, the click tracked in a loop of its own, and the rest of the pointer watched
// for the tip.
#include "controls/toolbar.h"

// The button that took the capture to watch the pointer rest on it; NULL. It counts only while
// it still has the capture: a capture the desktop took away (a dialog, another program's grab)
// must not leave the toolbar waiting for ever for a rest that can no longer end.
static HWND s_hwndHover;
static bool s_bInside; // while a click is tracked: the pointer is over the button

static ToolBarEntry *entryOf(HWND hwnd) {
    return (ToolBarEntry *)GetWindowLongPtr(hwnd, BTW_ENTRY);
}

static HWND notifyOf(HWND hwndButton) {
    return (HWND)GetProp(GetParent(hwndButton), TBAR_PROP_NOTIFY);
}

// ---- Drawing --------------------------------------------------------------------------------

static void drawFrame(HDC hdc, HWND hwnd, bool bDown) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.right--;
    rc.bottom--;
    COLORREF crLight = RGB(255, 255, 255), crDark = RGB(128, 128, 128);
    HPEN hpenTopLeft = CreatePen(PS_SOLID, 1, bDown ? crDark : crLight);
    HPEN hpenBottomRight = CreatePen(PS_SOLID, 1, bDown ? crLight : crDark);
    HGDIOBJ hpenOld = SelectObject(hdc, hpenTopLeft);
    MoveToEx(hdc, 0, rc.bottom, nullptr);
    LineTo(hdc, 0, 0);
    LineTo(hdc, rc.right, 0);
    SelectObject(hdc, hpenBottomRight);
    LineTo(hdc, rc.right, rc.bottom);
    LineTo(hdc, 0, rc.bottom);
    SelectObject(hdc, hpenOld);
    DeleteObject(hpenTopLeft);
    DeleteObject(hpenBottomRight);
}

// The picture XORed in, the mask ANDed, the picture XORed again: where the mask is white the
// ground comes back unchanged, where it is black only the picture is left. Without a mask the
// picture is copied as it is, its own light gray ground and all.
static void drawPicture(HDC hdc, HBITMAP hbmPicture, HBITMAP hbmMask, int nOffset, SIZE size) {
    HDC hdcMem = CreateCompatibleDC(hdc);
    if (!hdcMem)
        return;
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbmPicture);
    if (hbmMask) {
        BitBlt(hdc, nOffset, nOffset, size.cx, size.cy, hdcMem, 0, 0, SRCINVERT);
        SelectObject(hdcMem, hbmMask);
        BitBlt(hdc, nOffset, nOffset, size.cx, size.cy, hdcMem, 0, 0, SRCAND);
        SelectObject(hdcMem, hbmPicture);
        BitBlt(hdc, nOffset, nOffset, size.cx, size.cy, hdcMem, 0, 0, SRCINVERT);
    } else {
        BitBlt(hdc, nOffset, nOffset, size.cx, size.cy, hdcMem, 0, 0, SRCCOPY);
    }
    SelectObject(hdcMem, hbmOld);
    DeleteDC(hdcMem);
}

// A disabled strip's picture, from its mask: the shape in the button-shadow colour over a
// highlight one pixel down and right, as the system draws what cannot be chosen. Between a
// monochrome and a colour DC, black stands for the text colour and white for the background.
static void drawDisabledPicture(HDC hdc, HBITMAP hbmMask, SIZE size) {
    HDC hdcMem = CreateCompatibleDC(hdc);
    if (!hdcMem)
        return;
    HGDIOBJ hbmOld = SelectObject(hdcMem, hbmMask);
    SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetBkColor(hdc, RGB(0, 0, 0));
    BitBlt(hdc, 1, 1, size.cx, size.cy, hdcMem, 0, 0, SRCPAINT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
    SetBkColor(hdc, RGB(255, 255, 255));
    BitBlt(hdc, 0, 0, size.cx, size.cy, hdcMem, 0, 0, SRCAND);
    SelectObject(hdcMem, hbmOld);
    DeleteDC(hdcMem);
}

static void drawButton(HWND hwnd, const ToolBarEntry &entry) {
    bool bDown = entry.state == BTN_DOWN;
    HINSTANCE hInstance = PlatformInstance();
    HBITMAP hbmPicture = nullptr;
    if (bDown && entry.downBitmapName)
        hbmPicture = LoadBitmap(hInstance, entry.downBitmapName);
    if (!hbmPicture)
        hbmPicture = LoadBitmap(hInstance, entry.bitmapName);
    if (!hbmPicture)
        return;
    HBITMAP hbmMask = LoadBitmap(hInstance, entry.maskName);
    BITMAP bm{};
    GetObject(hbmPicture, sizeof bm, &bm);
    SIZE size{bm.bmWidth, bm.bmHeight};
    int nOffset = (entry.style & BTN_FLAT) ? 0 : bDown ? 1 : -1;

    HDC hdc = GetDC(hwnd);
    HBRUSH hbrFace = CreateSolidBrush(GetSysColor(COLOR_MENU));
    RECT rcFace{0, 0, size.cx, size.cy};
    FillRect(hdc, &rcFace, hbrFace);
    DeleteObject(hbrFace);
    if (hbmMask && !IsWindowEnabled(GetParent(hwnd)))
        drawDisabledPicture(hdc, hbmMask, size);
    else
        drawPicture(hdc, hbmPicture, hbmMask, nOffset, size);
    if (!(entry.style & BTN_FLAT))
        drawFrame(hdc, hwnd, bDown);
    ReleaseDC(hwnd, hdc);
    DeleteObject(hbmPicture);
    if (hbmMask)
        DeleteObject(hbmMask);
}

static void redraw(HWND hwnd) {
    if (const ToolBarEntry *pEntry = entryOf(hwnd))
        drawButton(hwnd, *pEntry);
}

// ---- Click tracking -------------------------------------------------------------------------

static bool pointerOver(HWND hwndButton, const MSG &msg) {
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd && msg.hwnd != hwndButton) {
        ClientToScreen(msg.hwnd, &pt);
        ScreenToClient(hwndButton, &pt);
    }
    RECT rc;
    GetClientRect(hwndButton, &rc);
    return PtInRect(&rc, pt) != FALSE;
}

static void followPointer(HWND hwnd, ToolBarEntry *pEntry, short nSaved, const MSG &msg) {
    bool bOver = pointerOver(hwnd, msg);
    if (bOver == s_bInside)
        return;
    s_bInside = bOver;
    pEntry->state = bOver ? BTN_DOWN : nSaved;
    redraw(hwnd);
}

static short finalState(short style, short nSaved) {
    if (style & BTN_RADIO)
        return BTN_DOWN;
    if (style & BTN_PUSH)
        return BTN_UP;
    if (style & BTN_TOGGLE)
        return nSaved == BTN_UP ? BTN_DOWN : BTN_UP;
    return BTN_DOWN;
}

// Whether the click completed: released over the button. Messages other than the mouse's are
// served as usual meanwhile, so timers and painting go on while the button is held. A quit
// request that arrives here is put back for the program's own loop, and ends the click as a
// release outside the button would.
static bool trackClick(HWND hwnd, ToolBarEntry *pEntry) {
    if (pEntry->state == BTN_DOWN && (pEntry->style & BTN_RADIO))
        return false;
    short nSaved = pEntry->state;
    pEntry->state = BTN_DOWN;
    redraw(hwnd);
    s_bInside = true;
    SetCapture(hwnd);
    MSG msg{};
    for (;;) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage((int)msg.wParam);
            s_bInside = false;
            pEntry->state = nSaved;
            redraw(hwnd);
            break;
        }
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (msg.message == WM_MOUSEMOVE) {
            followPointer(hwnd, pEntry, nSaved, msg);
        } else if (msg.message == WM_LBUTTONUP) {
            break;
        }
    }
    ReleaseCapture();
    if (!s_bInside)
        return false;
    pEntry->state = finalState(pEntry->style, nSaved);
    redraw(hwnd);
    return true;
}

// ---- Messages -------------------------------------------------------------------------------

static bool hoverCaptured() {
    return s_hwndHover && GetCapture() == s_hwndHover;
}

static void endHover() {
    StopTipTimer();
    ReleaseCapture();
    s_hwndHover = nullptr;
}

static void MsgPaint(HWND hwnd) {
    ValidateRect(hwnd, nullptr);
    redraw(hwnd);
}

// A tip is only for the window that has the focus: with a dialog or a text window in front the
// toolbar stays quiet.
static void MsgMouseMove(HWND hwnd, LPARAM lParam) {
    if (!hoverCaptured() && GetFocus() == notifyOf(hwnd)) {
        StartTipTimer(hwnd);
        SetCapture(hwnd);
        s_hwndHover = hwnd;
        return;
    }
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &pt);
    RECT rcButton, rcToolbar;
    GetWindowRect(hwnd, &rcButton);
    GetWindowRect(GetParent(hwnd), &rcToolbar);
    if (!PtInRect(&rcButton, pt) || !PtInRect(&rcToolbar, pt))
        endHover();
}

static void MsgLButtonDown(HWND hwnd) {
    endHover();
    ToolBarEntry *pEntry = entryOf(hwnd);
    if (!pEntry || !trackClick(hwnd, pEntry))
        return;
    // Taken before the command, which may destroy the toolbar and this button with it.
    HWND hwndNotify = notifyOf(hwnd);
    short style = pEntry->style, group = pEntry->group;
    HWND hwndToolbar = GetParent(hwnd);
    if (hwndNotify)
        SendMessage(hwndNotify, WM_COMMAND, (WPARAM)(WORD)pEntry->command, (LPARAM)0xFFFFFFFF);
    if (style == BTN_RADIO && IsWindow(hwnd))
        fnReleaseGroup(hwndToolbar, hwnd, group);
}

static void MsgDestroy(HWND hwnd) {
    if (ToolBarEntry *pEntry = entryOf(hwnd))
        pEntry->window = nullptr;
    if (g_tipTimer.hwndOwner == hwnd) {
        g_tipTimer.bActive = false;
        g_tipTimer.hwndOwner = nullptr;
    }
    if (s_hwndHover == hwnd)
        s_hwndHover = nullptr;
}

LRESULT BUTTONPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_PAINT:
        MsgPaint(hwnd);
        break;
    case WM_MOUSEMOVE:
        MsgMouseMove(hwnd, lParam);
        break;
    case WM_LBUTTONDOWN:
        MsgLButtonDown(hwnd);
        break;
    case WM_TIMER:
        CheckTipTimer(hwnd);
        return 0;
    case WM_DESTROY:
        MsgDestroy(hwnd);
        break;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
