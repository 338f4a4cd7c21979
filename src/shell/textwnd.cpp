// The text windows' procedure, with the window's number (1 Report, 2 Functions, 3 Debug).
#include "shell/textwnd.h"

#include "shell/fileview.h"
#include "shell/state.h"

#include "model/functions.h"
#include "model/loadedfile.h"
#include "model/report.h"
#include "platform/alert.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define MAX_TEXT_WIDTH 60
#define HORZ_PAGE 8

static TextWindowState s_text[WINDOW_COUNT];

// The system fixed font's metrics, taken at the first message any text window gets.
static bool s_bMetricsTaken;
static short s_nCharWidth;
static short s_nLineHeight;
static short s_nRowPitch;

static HWND s_hwndDebug;

static void takeMetrics() {
    if (s_bMetricsTaken)
        return;
    s_bMetricsTaken = true;
    // A window whose font could not be measured still divides safely.
    s_nCharWidth = std::max<short>(g_mainState.fixedFont.nCharWidth, 1);
    s_nLineHeight = std::max<short>(g_mainState.fixedFont.nLineHeight, 1);
    s_nRowPitch = (short)std::max(s_nLineHeight * 12 / 10, 1);
}

void fnResetTextWindows() {
    for (TextWindowState &st : s_text)
        st = TextWindowState{};
    s_bMetricsTaken = false;
    s_hwndDebug = nullptr;
}

const TextWindowState *fnTextWindowState(int n) {
    return &s_text[n];
}

static LONG rowCount(int n) {
    if (n == WINDOW_REPORT)
        return fnMainFile()->reportText.nLineCount;
    if (n == WINDOW_FUNCTIONS)
        return fnMainFile()->functionsList.nRowCount;
    return 0;
}

static const char *rowText(int n, LONG lRow) {
    if (n == WINDOW_REPORT)
        return fnMainFile()->reportText.szLines[lRow];
    return fnMainFile()->functionsList.array_fctn[lRow];
}

short fnTextWidth(int n) {
    if (n != WINDOW_REPORT && n != WINDOW_FUNCTIONS)
        return 0;
    size_t nWidest = 0;
    for (LONG l = 0; l < rowCount(n) && nWidest < MAX_TEXT_WIDTH; l++)
        if (const char *szRow = rowText(n, l))
            nWidest = std::max(nWidest, std::strlen(szRow));
    return (short)std::min<size_t>(nWidest, MAX_TEXT_WIDTH);
}

WORD fnNextClick(WORD nClick) {
    return nClick == 1 ? 2 : 1;
}

// ---- Size and painting ----------------------------------------------------------------------

static LRESULT MsgSize(HWND hwnd, int n, LPARAM lParam) {
    TextWindowState &st = s_text[n];
    st.nClientWidth = (short)LOWORD(lParam);
    st.nClientHeight = (short)HIWORD(lParam);
    st.lRowCount = rowCount(n);
    // The range counts rows of the unscaled line height, while rows are drawn nRowPitch apart.
    st.lVertMax = std::max<LONG>(st.lRowCount - st.nClientHeight / s_nLineHeight + 2, 0);
    st.lVertPos = std::min(st.lVertPos, st.lVertMax);
    SetScrollRange(hwnd, SB_VERT, 0, (int)st.lVertMax, FALSE);
    SetScrollPos(hwnd, SB_VERT, (int)st.lVertPos, TRUE);
    st.nHorzMax = (short)std::max(fnTextWidth(n) - st.nClientWidth / s_nCharWidth + 2, 0);
    st.nHorzPos = std::min(st.nHorzPos, st.nHorzMax);
    SetScrollRange(hwnd, SB_HORZ, 0, st.nHorzMax, FALSE);
    SetScrollPos(hwnd, SB_HORZ, st.nHorzPos, TRUE);
    return 0;
}

// The text windows have no minimize box, yet window managers that give every resizable window
// one let the user minimize a text window on its own; with no entry in the taskbar of its own it
// would be lost until the window set is minimized and restored. The minimize is undone once the
// desktop's news has been taken.
static LRESULT MsgMinimized(HWND hwnd) {
    PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 0;
}

static void rowColours(HDC hdc, WORD nClick) {
    SetBkColor(hdc, nClick ? RGB(192, 192, 192) : RGB(255, 255, 255));
    SetTextColor(hdc, nClick == 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

static LRESULT MsgPaint(HWND hwnd, int n) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    TextWindowState &st = s_text[n];
    st.lRowCount = rowCount(n);
    LONG lFirst = std::max<LONG>(ps.rcPaint.top / s_nRowPitch + st.lVertPos - 1, 0);
    LONG lLast = std::min<LONG>(ps.rcPaint.bottom / s_nRowPitch + st.lVertPos, st.lRowCount - 1);
    int x = (1 - st.nHorzPos) * s_nCharWidth;
    for (LONG l = lFirst; n != WINDOW_DEBUG && l <= lLast; l++) {
        const char *szRow = rowText(n, l);
        if (!szRow)
            continue;
        if (n == WINDOW_FUNCTIONS)
            rowColours(hdc, fnMainFile()->functionsList.bFline_click[l]);
        TextOut(hdc, x, (int)((l - st.lVertPos) * s_nRowPitch), szRow, (int)std::strlen(szRow));
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// ---- Scrolling and keys ---------------------------------------------------------------------

// The thumb's position: the window's own scroll bar gives it in the high word of wParam, the
// program's own scroll messages (Show Report) in the low word of lParam.
static int thumbPosition(WPARAM wParam, LPARAM lParam) {
    return HIWORD(wParam) ? HIWORD(wParam) : LOWORD(lParam);
}

static LONG vertStep(const TextWindowState &st, WORD nCode, int nThumb) {
    LONG lPage = st.nClientHeight / s_nRowPitch;
    switch (nCode) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return std::min<LONG>(-lPage, -1);
    case SB_PAGEDOWN:
        return std::max<LONG>(lPage, 1);
    case SB_THUMBTRACK:
        return nThumb - st.lVertPos;
    case SB_TOP:
        return -st.lVertPos;
    case SB_BOTTOM:
        return st.lVertMax - st.lVertPos;
    }
    return 0;
}

static LRESULT MsgVScroll(HWND hwnd, int n, WPARAM wParam, LPARAM lParam) {
    TextWindowState &st = s_text[n];
    LONG lStep = vertStep(st, LOWORD(wParam), thumbPosition(wParam, lParam));
    lStep = std::max(std::min(lStep, st.lVertMax - st.lVertPos), -st.lVertPos);
    if (lStep == 0)
        return 0;
    st.lVertPos += lStep;
    ScrollWindow(hwnd, 0, (int)(-lStep * s_nRowPitch), nullptr, nullptr);
    SetScrollPos(hwnd, SB_VERT, (int)st.lVertPos, TRUE);
    UpdateWindow(hwnd);
    return 0;
}

static int horzStep(const TextWindowState &st, WORD nCode, int nThumb) {
    switch (nCode) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -HORZ_PAGE;
    case SB_PAGEDOWN:
        return HORZ_PAGE;
    case SB_THUMBPOSITION:
        return nThumb - st.nHorzPos;
    }
    return 0;
}

static LRESULT MsgHScroll(HWND hwnd, int n, WPARAM wParam, LPARAM lParam) {
    TextWindowState &st = s_text[n];
    int nStep = horzStep(st, LOWORD(wParam), thumbPosition(wParam, lParam));
    nStep = std::max(std::min(nStep, st.nHorzMax - st.nHorzPos), -st.nHorzPos);
    if (nStep == 0)
        return 0;
    st.nHorzPos = (short)(st.nHorzPos + nStep);
    ScrollWindow(hwnd, -nStep * s_nCharWidth, 0, nullptr, nullptr);
    SetScrollPos(hwnd, SB_HORZ, st.nHorzPos, TRUE);
    return 0;
}

// Every row of the window, each ended by CR LF, onto the clipboard; the window stays as it is.
// A window without rows leaves the clipboard alone.
static void copyRows(HWND hwnd, int n) {
    LONG lRows = n == WINDOW_DEBUG ? 0 : rowCount(n);
    if (lRows == 0)
        return;
    size_t nBytes = 1;
    for (LONG l = 0; l < lRows; l++)
        nBytes += std::strlen(rowText(n, l) ? rowText(n, l) : "") + 2;
    char *pText = (char *)PlatformAlloc(nBytes);
    if (!pText) {
        fnAlert(hwnd, "Insufficient memory");
        return;
    }
    char *p = pText;
    for (LONG l = 0; l < lRows; l++) {
        const char *szRow = rowText(n, l) ? rowText(n, l) : "";
        size_t nRow = std::strlen(szRow);
        std::memcpy(p, szRow, nRow);
        p += nRow;
        *p++ = '\r';
        *p++ = '\n';
    }
    *p = '\0';
    if (!OpenClipboard(hwnd)) {
        std::free(pText);
        return;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, pText);
    CloseClipboard();
}

// The text windows take the file view's keys, and Ctrl+C copies what they show.
static LRESULT MsgKeyDown(HWND hwnd, int n, WPARAM wParam) {
    if (wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        copyRows(hwnd, n);
        return 0;
    }
    fnScrollByKey(hwnd, wParam);
    return 0;
}

// ---- Clicks on functions --------------------------------------------------------------------

// The title row a click on row lRow acts on, with its click word advanced; -1 for a row that
// is no title row. Two title rows change together and the last of them is returned.
static LONG clickTitleRow(LONG lRow) {
    FunctionsList &list = fnMainFile()->functionsList;
    if (!list.nTwoLine) {
        if (lRow % 3 != 0)
            return -1;
        list.bFline_click[lRow] = fnNextClick(list.bFline_click[lRow]);
        return lRow;
    }
    if (lRow % 4 > 1)
        return -1;
    lRow -= lRow % 4;
    WORD nClick = fnNextClick(list.bFline_click[lRow]);
    list.bFline_click[lRow] = list.bFline_click[lRow + 1] = nClick;
    return lRow + 1;
}

static void maskFunctionLines(LONG lTitleRow) {
    const FunctionsList &list = fnMainFile()->functionsList;
    LONG lFirst, lLast;
    if (!fnLineLimitsOfRow(fnMainFile(), list.array_fctn[lTitleRow + 1], &lFirst, &lLast))
        return;
    WORD nMasked = list.bFline_click[lTitleRow] & 1 ? LI_MASKED : 0;
    WORD *pInfo = fnMainFile()->lineStore.lhpLineInfoArr;
    for (LONG l = lFirst; l <= lLast; l++) {
        pInfo[l] = (WORD)((pInfo[l] & ~(LI_MASKED | LI_SHOWN_MASKED)) | nMasked);
        pInfo[l] |= (WORD)((pInfo[l] & LI_MASKED) << 1);
    }
}

static LRESULT MsgLButtonDown(HWND hwnd, int n, LPARAM lParam) {
    const FunctionsList &list = fnMainFile()->functionsList;
    if (n != WINDOW_FUNCTIONS || g_mainState.bDragging || list.nFunctionCount == 0)
        return 0;
    LONG lRowsPerFunction = 3 + list.nTwoLine;
    LONG lRow = (LONG)(HIWORD(lParam) / (WORD)s_nRowPitch) + s_text[n].lVertPos;
    if (lRow >= lRowsPerFunction * list.nFunctionCount - 1)
        return 0;
    LONG lTitleRow = clickTitleRow(lRow);
    if (lTitleRow < 0)
        return 0;
    maskFunctionLines(lTitleRow);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    HWND hwndMain = g_windowTable[WINDOW_MAIN].hwnd;
    InvalidateRect(hwndMain, nullptr, FALSE);
    UpdateWindow(hwndMain);
    return 0;
}

// ---- The procedure --------------------------------------------------------------------------

static LRESULT MsgSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == SC_CLOSE)
        return 0;
    return DefWindowProc(hwnd, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT fnTextWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, int n) {
    takeMetrics();
    switch (uMsg) {
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            return MsgMinimized(hwnd);
        return MsgSize(hwnd, n, lParam);
    case WM_PAINT:
        return MsgPaint(hwnd, n);
    case WM_VSCROLL:
        return MsgVScroll(hwnd, n, wParam, lParam);
    case WM_HSCROLL:
        return MsgHScroll(hwnd, n, wParam, lParam);
    case WM_KEYDOWN:
        return MsgKeyDown(hwnd, n, wParam);
    case WM_LBUTTONDOWN:
        return MsgLButtonDown(hwnd, n, lParam);
    case WM_SYSCOMMAND:
        return MsgSysCommand(hwnd, wParam, lParam);
    case WM_CLOSE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

// ---- Debug log ------------------------------------------------------------------------------

// The Debug window keeps no history: each entry scrolls the older ones up and is drawn at the
// bottom, and nothing is repainted later.
static void drawDebugEntry(int nWindow, const char *szText) {
    HWND hwnd = s_hwndDebug;
    if (!IsWindow(hwnd))
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    int nLine = g_mainState.screenFont.nLineHeight;
    int nChar = g_mainState.screenFont.nCharWidth;
    ScrollWindow(hwnd, 0, -2 * nLine, nullptr, &rc);
    HDC hdc = GetDC(hwnd);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    char szHeading[32];
    int nHeading = std::snprintf(szHeading, sizeof szHeading, "%s %d", "Window", nWindow);
    TextOut(hdc, nChar, rc.bottom - 2 * nLine, szHeading, nHeading);
    TextOut(hdc, 2 * nChar, rc.bottom - nLine, szText, (int)std::strlen(szText));
    ReleaseDC(hwnd, hdc);
    ValidateRect(hwnd, nullptr);
}

void fnInstallDebugWindow(HWND hwnd) {
    s_hwndDebug = hwnd;
    PlatformSetDebugLogSink(hwnd ? drawDebugEntry : nullptr);
}

// The trailing blanks overwrite the rest of older, longer entries.
void fnLogMemory() {
    char szEntry[96];
    unsigned long nAvailable = PlatformMemoryAvailable();
    std::snprintf(szEntry, sizeof szEntry, "stack available %lu                              ",
                  nAvailable);
    fnDebugLog(WINDOW_MAIN, szEntry);
    std::snprintf(szEntry, sizeof szEntry, "largest contig heap mem available %lu            ",
                  nAvailable);
    fnDebugLog(WINDOW_MAIN, szEntry);
}

void fnFunctionsWindowChanged(int nHow) {
    HWND hwnd = g_windowTable[WINDOW_FUNCTIONS].hwnd;
    if (nHow == FW_REPAINT || fnMainFile()->functionsList.nFunctionCount == 0)
        InvalidateRect(hwnd, nullptr, TRUE);
    else
        ShowWindow(hwnd, SW_SHOWNORMAL);
    if (nHow == FW_REPAINT)
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
}
