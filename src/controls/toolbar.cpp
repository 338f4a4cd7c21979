// The toolbar strip: its creation, the layout of its buttons from the caller's table, and the
// table messages. The buttons' own procedure is in toolbutton.cpp.
#include "controls/toolbar.h"

#include <algorithm>
#include <string_view>

#define TOOLBAR_CLASS "ToolBarClass"
#define BUTTON_CLASS "ToolBarButtonClass"
// The strip's two window words, where a 16-bit program kept them: the table and its length.
#define TBW_TABLE 0
#define TBW_COUNT 2
#define TBW_BYTES 4
#define BTW_BYTES 2

static bool s_bClassesRegistered; // both classes exist for the rest of the process

static bool registerClass(const char *szName, WNDPROC lpfnProc, int cbWndExtra) {
    WNDCLASS wc{};
    wc.lpfnWndProc = lpfnProc;
    wc.cbWndExtra = cbWndExtra;
    wc.hInstance = PlatformInstance();
    // string_view compares the characters, not the pointers; only the strip's class gets an icon.
    wc.hIcon =
        szName == std::string_view(TOOLBAR_CLASS) ? LoadIcon(nullptr, IDI_APPLICATION) : nullptr;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_MENU + 1);
    wc.lpszClassName = szName;
    return RegisterClass(&wc) != 0;
}

// The strip starts without buttons; they are made when TBAR_SETTABLE brings the table. 200 x 100
// is provisional: a strip with a border or frame takes its laid-out size in MsgShowWindow.
HWND CreateToolBar(HWND hwndOwner, DWORD dwStyle) {
    if (!s_bClassesRegistered)
        s_bClassesRegistered = registerClass(TOOLBAR_CLASS, TOOLWNDPROC, TBW_BYTES) &&
                               registerClass(BUTTON_CLASS, BUTTONPROC, BTW_BYTES);
    if (!s_bClassesRegistered)
        return nullptr;
    return CreateWindow(TOOLBAR_CLASS, "Tools", dwStyle, 0, 0, 200, 100, hwndOwner, nullptr,
                        PlatformInstance(), nullptr);
}

// Both words are zero until TBAR_SETTABLE arrives, so callers test the pointer before they walk
// the table.
static ToolBarEntry *tableOf(HWND hwnd, int *pnCount) {
    *pnCount = (int)GetWindowLongPtr(hwnd, TBW_COUNT);
    return (ToolBarEntry *)GetWindowLongPtr(hwnd, TBW_TABLE);
}

// A property that was never set reads as 0, which layOut takes as "not decided yet".
static int intProp(HWND hwnd, const char *szName) {
    return (int)(intptr_t)GetProp(hwnd, szName);
}

// ---- Layout ---------------------------------------------------------------------------------

// The button takes its picture's size; a picture that cannot be loaded leaves a button of
// 0 x 0 that takes no room, so that the rest of the strip is laid out as if it were not there.
static SIZE pictureSize(const ToolBarEntry &entry) {
    SIZE size{0, 0};
    HBITMAP hbm = LoadBitmap(PlatformInstance(), entry.bitmapName);
    if (!hbm)
        return size;
    BITMAP bm{};
    if (GetObject(hbm, sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
    }
    // The bitmap was loaded only to be measured, and LoadBitmap leaves its release to the caller.
    DeleteObject(hbm);
    return size;
}

// Walks the table once, with (x, y) as the place of the next button. Two buttons of 24 x 22 leave
// x at 48 and nMaxBottom at 22; a SPACER_NEWROW then puts the next button at (0, 22), while a
// SPACER_MOVE with state 8 and group 0 would put it at (56, 0).
static void layOut(HWND hwnd, ToolBarEntry *pTable, int nCount) {
    int x = 0, y = 0, nMaxRight = 0, nMaxBottom = 0;
    for (int i = 0; i < nCount; i++) {
        ToolBarEntry &entry = pTable[i];
        if (entry.style == BTN_SPACER) {
            // In a spacer, command selects the kind, and state and group are the x and y distances
            // instead of a button's state and group.
            if (entry.command == SPACER_MOVE) {
                x += entry.state;
                y += entry.group;
            } else if (entry.command == SPACER_NEWROW) {
                x = 0;
                // The new row starts below the lowest button so far, not just below the last one
                // placed.
                y = nMaxBottom;
            }
            continue;
        }
        SIZE size = pictureSize(entry);
        HWND hwndButton = CreateWindow(BUTTON_CLASS, "", WS_CHILD | WS_VISIBLE, x, y, size.cx,
                                       size.cy, hwnd, nullptr, PlatformInstance(), nullptr);
        // The button keeps a pointer into the caller's table, so the table must stay in place as
        // long as the buttons exist. The pointer is stored after creation; messages sent during
        // CreateWindow still find zero there.
        if (hwndButton)
            SetWindowLongPtr(hwndButton, BTW_ENTRY, (LONG_PTR)&entry);
        entry.window = hwndButton;
        x += size.cx;
        nMaxRight = std::max(nMaxRight, x);
        nMaxBottom = std::max(nMaxBottom, y + (int)size.cy);
    }
    // The size is set only where none is present, so a value put there earlier wins. With
    // nMaxBottom 22, a menu height of 20 and a border of 1, the height becomes 22 + 20 + 3 = 45.
    if (intProp(hwnd, TBAR_PROP_TALL) == 0)
        SetProp(hwnd, TBAR_PROP_TALL,
                (HANDLE)(intptr_t)(nMaxBottom + GetSystemMetrics(SM_CYMENU) +
                                   3 * GetSystemMetrics(SM_CYBORDER)));
    if (intProp(hwnd, TBAR_PROP_WIDE) == 0)
        SetProp(hwnd, TBAR_PROP_WIDE,
                (HANDLE)(intptr_t)(nMaxRight + 2 * GetSystemMetrics(SM_CXBORDER)));
}

// ---- The table messages ---------------------------------------------------------------------

// Searches run from the last entry to the first, as they always have: with two buttons of one
// command, the later one answers.
static ToolBarEntry *findButton(HWND hwnd, WPARAM wCommand, int *pnFrom) {
    int nCount;
    ToolBarEntry *pTable = tableOf(hwnd, &nCount);
    // *pnFrom is an exclusive upper bound and receives the index found, so a repeated call goes on
    // below it: with 5 entries the search starts at 4, and a match at 3 makes the next one start
    // at 2.
    for (int i = std::min(*pnFrom, nCount) - 1; pTable && i >= 0; i--) {
        // Both sides are cut to 16 bits, so sign extension or high bits in wCommand do not prevent
        // a match.
        if (pTable[i].style != BTN_SPACER && (WORD)pTable[i].command == (WORD)wCommand) {
            *pnFrom = i;
            return &pTable[i];
        }
    }
    *pnFrom = 0;
    return nullptr;
}

static ToolBarEntry *findButton(HWND hwnd, WPARAM wCommand) {
    // Larger than a usual table; the search cuts it down to the entry count.
    int nFrom = 0x7FFF;
    return findButton(hwnd, wCommand, &nFrom);
}

// Carries two values through the single LPARAM of EnumChildWindows. It can live on the caller's
// stack because the enumeration ends before the call returns.
struct GroupRelease {
    HWND hwndPressed;
    short group;
};

static BOOL releaseOne(HWND hwndButton, LPARAM lParam) {
    const GroupRelease *pRelease = (const GroupRelease *)lParam;
    ToolBarEntry *pEntry = (ToolBarEntry *)GetWindowLongPtr(hwndButton, BTW_ENTRY);
    // The style is not looked at: whatever button of the group is down comes up, except the
    // pressed one.
    if (hwndButton != pRelease->hwndPressed && pEntry && pEntry->group == pRelease->group &&
        pEntry->state == BTN_DOWN) {
        // The state changes before UpdateWindow, which paints at once instead of waiting for the
        // message queue.
        pEntry->state = BTN_UP;
        InvalidateRect(hwndButton, nullptr, TRUE);
        UpdateWindow(hwndButton);
    }
    // TRUE keeps the enumeration going; more than one button may be down.
    return TRUE;
}

void fnReleaseGroup(HWND hwndToolbar, HWND hwndPressed, short group) {
    GroupRelease release{hwndPressed, group};
    EnumChildWindows(hwndToolbar, releaseOne, (LPARAM)&release);
}

// The table is not copied: button states are read and written in the caller's memory from here on.
// Only the low word of lParam counts as the length.
static LRESULT MsgSetTable(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SetWindowLongPtr(hwnd, TBW_TABLE, (LONG_PTR)wParam);
    SetWindowLongPtr(hwnd, TBW_COUNT, (LONG_PTR)LOWORD(lParam));
    layOut(hwnd, (ToolBarEntry *)wParam, LOWORD(lParam));
    return 0;
}

static LRESULT MsgGetState(HWND hwnd, WPARAM wParam) {
    ToolBarEntry *pEntry = findButton(hwnd, wParam);
    return pEntry ? (LRESULT)pEntry->state : 0;
}

static LRESULT MsgSetState(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    ToolBarEntry *pEntry = findButton(hwnd, wParam);
    if (!pEntry)
        return 0;
    pEntry->state = (short)LOWORD(lParam);
    InvalidateRect(pEntry->window, nullptr, TRUE);
    // The others in the group are released whatever the new state is, not only for BTN_DOWN.
    if (pEntry->style == BTN_RADIO)
        fnReleaseGroup(hwnd, pEntry->window, pEntry->group);
    return 1;
}

static LRESULT MsgCheckMenu(HWND hwnd, WPARAM wParam) {
    int nCount;
    ToolBarEntry *pTable = tableOf(hwnd, &nCount);
    // Runs forward, so with two buttons of one command the later one sets the check mark last, in
    // agreement with findButton.
    for (int i = 0; pTable && i < nCount; i++)
        if (pTable[i].style != BTN_SPACER)
            CheckMenuItem((HMENU)wParam, (UINT)(WORD)pTable[i].command,
                          pTable[i].state == BTN_DOWN ? MF_CHECKED : MF_UNCHECKED);
    return 0;
}

// A flat button is tracked as the kind it is; a style that is none of the three kinds is
// passed over and the search goes on.
static LRESULT MsgPress(HWND hwnd, WPARAM wParam) {
    int nFrom = 0x7FFF;
    while (ToolBarEntry *pEntry = findButton(hwnd, wParam, &nFrom)) {
        switch (pEntry->style) {
        case BTN_PUSH:
            // A push button has no lasting state to change; 1 only tells the sender that the
            // command has a button here.
            return 1;
        case BTN_RADIO:
            return MsgSetState(hwnd, wParam, BTN_DOWN);
        case BTN_TOGGLE:
            // Any state other than BTN_DOWN turns into BTN_DOWN.
            MsgSetState(hwnd, wParam, pEntry->state == BTN_DOWN ? BTN_UP : BTN_DOWN);
            return 1;
        }
    }
    return 0;
}

// ---- Window messages ------------------------------------------------------------------------

static HWND notifyOf(HWND hwnd) {
    return (HWND)GetProp(hwnd, TBAR_PROP_NOTIFY);
}

static void MsgDestroy(HWND hwnd) {
    HWND hwndNotify = notifyOf(hwnd);
    if (hwndNotify) {
        // Removed before the message goes out, so that notifyOf already gives NULL while the
        // receiver handles TBAR_CLOSED. The strip's handle is still valid during that call.
        RemoveProp(hwnd, TBAR_PROP_NOTIFY);
        SendMessage(hwndNotify, TBAR_CLOSED, (WPARAM)hwnd, 0);
    }
    RemoveProp(hwnd, TBAR_PROP_TALL);
    RemoveProp(hwnd, TBAR_PROP_WIDE);
}

// The separator between the strip and the view below it.
static void MsgPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The last pixel row of the stored height: 44 for a height of 45.
    int y = intProp(hwnd, TBAR_PROP_TALL) - 1;
    MoveToEx(hdc, rc.left, y, nullptr);
    LineTo(hdc, rc.right, y);
    EndPaint(hwnd, &ps);
}

// The buttons show the strip's state at once: a modal step that disables it may take no paint
// messages until it ends (the wait for the file dialog takes only its timer).
static BOOL repaintNow(HWND hwndButton, LPARAM) {
    InvalidateRect(hwndButton, nullptr, TRUE);
    UpdateWindow(hwndButton);
    return TRUE;
}

static void MsgEnable(HWND hwnd) {
    EnumChildWindows(hwnd, repaintNow, 0);
}

static void MsgShowWindow(HWND hwnd) {
    // A strip without border or frame keeps the size its owner gave it.
    if (GetWindowLong(hwnd, GWL_STYLE) & (WS_BORDER | WS_DLGFRAME))
        SetWindowPos(hwnd, nullptr, 0, 0, intProp(hwnd, TBAR_PROP_WIDE),
                     intProp(hwnd, TBAR_PROP_TALL), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT TOOLWNDPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case TBAR_SETTABLE:
        return MsgSetTable(hwnd, wParam, lParam);
    case TBAR_GETSTATE:
        return MsgGetState(hwnd, wParam);
    case TBAR_SETSTATE:
        return MsgSetState(hwnd, wParam, lParam);
    case TBAR_CHECKMENU:
        return MsgCheckMenu(hwnd, wParam);
    case TBAR_PRESS:
        return MsgPress(hwnd, wParam);
    case WM_DESTROY:
        MsgDestroy(hwnd);
        break;
    case WM_MOVE:
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
        SetFocus(notifyOf(hwnd));
        return 0;
    case WM_MOUSEACTIVATE:
        SetFocus(notifyOf(hwnd));
        return MA_NOACTIVATE;
    case WM_PAINT:
        MsgPaint(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        MsgShowWindow(hwnd);
        break;
    case WM_ENABLE:
        MsgEnable(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
