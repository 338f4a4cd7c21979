// The file view: scroll state, painting, scrolling and the frame room of the main window.
#include "shell/fileview.h"

#include "controls/oneliner.h"

#include "controls/ratiobar.h"
#include "controls/splotch.h"
#include "model/loadedfile.h"
#include "model/options.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "shell/mousemask.h"
#include "shell/state.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

LONG lSearchLine;

#define PREFIX_COLUMNS 7 // a prefix is padded with blanks to this width

// A line pitch or character width of 0 (no font measured yet) counts as 1, so that no
// division fails; nothing sensible is shown then anyway.
static int atLeastOne(int n) {
    return n > 0 ? n : 1;
}

static int viewPitch() {
    return atLeastOne(g_mainState.fileView.nLinePitch);
}

static int charWidth() {
    return atLeastOne(g_mainState.screenFont.nCharWidth);
}

// d of the bar position: the largest top line, or 1 when it is 0.
static WORD barPosition(LONG lTopLine, LONG lMaxTopLine) {
    LONG lDivisor = lMaxTopLine ? lMaxTopLine : 1;
    return (WORD)((double)lTopLine / lDivisor * VIEW_BAR_SCALE);
}

// ---- Scroll synchronisation -----------------------------------------------------------------

static void syncVertical(WORD nClientHeight, int nPitch) {
    FileView &view = g_mainState.fileView;
    LONG lCount = fnLineCount(fnMainFile());
    LONG lRows = nClientHeight / nPitch;
    // Two empty rows follow the last line at the largest top line.
    view.lMaxTopLine = lCount > 0 ? std::max<LONG>(lCount - lRows + 2, 0) : 0;
    view.lTopLine = std::min(view.lTopLine, view.lMaxTopLine);
    view.nVertBarPos = barPosition(view.lTopLine, view.lMaxTopLine);
    HWND hwndBar = g_mainState.hwndVertBar;
    if (!hwndBar)
        return;
    LONG lDivisor = view.lMaxTopLine ? view.lMaxTopLine : 1;
    LONG lPage = (VIEW_BAR_SCALE / lDivisor) * ((nClientHeight + nPitch - 1) / nPitch);
    SetRatioBarRange(hwndBar, RB_VERT, 0, lCount > 0 ? VIEW_BAR_SCALE : 0, lPage, FALSE);
    SetRatioBarPos(hwndBar, RB_VERT, (short)view.nVertBarPos, TRUE);
}

static void syncHorizontal(WORD nClientWidth) {
    FileView &view = g_mainState.fileView;
    int nColumns = nClientWidth / charWidth();
    int nLineWidth = fnMainFile()->lineStore.nLineWidth;
    int nHorzMax = nLineWidth ? std::max(nLineWidth - nColumns + VIEW_EXTRA_COLUMNS, 0) : 0;
    view.nHorzMax = (WORD)nHorzMax;
    view.nHorzPos = std::min(view.nHorzPos, view.nHorzMax);
    HWND hwndBar = g_mainState.hwndHorzBar;
    if (!hwndBar)
        return;
    SetRatioBarRange(hwndBar, RB_HORZ, 0, view.nHorzMax, nColumns, FALSE);
    SetRatioBarPos(hwndBar, RB_HORZ, (short)view.nHorzPos, TRUE);
}

void fnSyncScroll(WORD nClientWidth, WORD nClientHeight, WORD nLinePitch) {
    syncVertical(nClientHeight, atLeastOne(nLinePitch));
    syncHorizontal(nClientWidth);
}

// ---- Painting -------------------------------------------------------------------------------

struct LineColors {
    COLORREF crText;
    COLORREF crBk;
};

// Letters stay 0 until a scheme is applied, and a scheme number outside 220 to 225 applies
// none: the view then shows scheme 220's colours rather than no colour at all.
static COLORREF schemeColor(HDC hdc, short nLetter, COLORREF crUnset) {
    COLORREF cr = ColorFromLetter(hdc, nLetter);
    return cr == CLR_INVALID ? crUnset : cr;
}

static LineColors lineColors(HDC hdc, LONG lLine, WORD wInfo) {
    const ColorScheme &scheme = g_mainState.colorScheme;
    LineColors colors;
    if (wInfo & LI_SHOWN_MASKED) {
        colors.crBk = schemeColor(hdc, scheme.nCorona, RGB(192, 192, 192));
        colors.crText = schemeColor(hdc, scheme.nClicked, RGB(0, 0, 0));
    } else {
        colors.crBk = schemeColor(hdc, scheme.nBackdrop, RGB(255, 255, 255));
        colors.crText = schemeColor(hdc, scheme.nText, RGB(0, 0, 0));
    }
    if (g_mainState.bSearchOn && lLine == lSearchLine)
        colors.crText = fnSearchTextColor(colors.crText, colors.crBk);
    return colors;
}

// The last row of each printer page, and the file's last row, show the page number in place
// of the line number. Without lines per page there are no pages to number.
static void pageRowPrefix(LONG lLine, char szPrefix[PREFIX_SIZE]) {
    if (g_mainState.settings.nScrLineStyle != SL_PRINTER_LINES ||
        g_mainState.settings.nLineNum != LN_ON)
        return;
    long long nPerPage = g_mainState.pageMetrics.nLinesPerPage;
    if (nPerPage == 0)
        return;
    long long lNumber = (long long)lLine + 1;
    if (lNumber % nPerPage != 0 && lLine != fnLineCount(fnMainFile()) - 1)
        return;
    int nLen = std::snprintf(szPrefix, PREFIX_SIZE, " p%lld", (lNumber + nPerPage - 1) / nPerPage);
    int nPadded = nLen < PREFIX_COLUMNS ? PREFIX_COLUMNS : nLen + 1;
    std::memset(szPrefix + nLen, ' ', (size_t)(nPadded - nLen));
    szPrefix[nPadded] = '\0';
}

static bool justifiedRow(WORD wInfo) {
    return g_mainState.settings.nOrphanAdjust == OA_RIGHT &&
           g_mainState.settings.nScrLineStyle == SL_PRINTER_LINES && (wInfo & LI_CONTINUATION) &&
           !(wInfo & LI_CONT_EXEMPT);
}

// Room for a row when pLineBuff is missing or too short: the longest line and the longest
// prefix, or a right-justified row.
static char s_szSpareRow[VIEW_JUSTIFY_LIMIT + PREFIX_SIZE + 1];

// Assembles the row of a line (prefix, then text) into a buffer and returns its length.
// A continuation is right-justified only when it fits the printer line: a painted prefix can be
// longer than the one the line was wrapped with (line 100000, page rows of five-digit pages),
// and justifying would then raise a message box in the middle of a paint.
static int assembleRow(const char *szPrefix, const char *szText, WORD wInfo, char **ppRow) {
    size_t nPrefix = std::strlen(szPrefix);
    size_t nText = std::strlen(szText);
    long nWidth = g_mainState.pageMetrics.nCharsPerLine;
    // Justifying counts characters; the row holds their bytes and the blanks before them.
    long nChars = (long)nPrefix + PlatformCharCount(szText, (int)nText);
    bool bJustify = justifiedRow(wInfo) && nWidth >= 0 && nWidth <= VIEW_JUSTIFY_LIMIT &&
                    nChars <= nWidth &&
                    nPrefix + nText + (size_t)(nWidth - nChars) <= VIEW_JUSTIFY_LIMIT;
    size_t nNeeded = nPrefix + nText + (bJustify ? (size_t)(nWidth - nChars) : 0) + 1;
    char *pRow = g_mainState.pLineBuff;
    size_t nSize = g_mainState.nLineBuffSize;
    if (!pRow || nSize < nNeeded) {
        pRow = s_szSpareRow;
        nSize = sizeof s_szSpareRow;
    }
    *ppRow = pRow;
    if (bJustify) {
        fnRightJustify(fnMainWindow(), (short)nWidth, pRow,
                       (int)std::min(nSize - 1, (size_t)VIEW_JUSTIFY_LIMIT), szPrefix, szText);
        return (int)std::strlen(pRow);
    }
    size_t nKeepPrefix = std::min(nPrefix, nSize - 1);
    size_t nKeepText = std::min(nText, nSize - 1 - nKeepPrefix);
    std::memcpy(pRow, szPrefix, nKeepPrefix);
    std::memcpy(pRow + nKeepPrefix, szText, nKeepText);
    pRow[nKeepPrefix + nKeepText] = '\0';
    return (int)(nKeepPrefix + nKeepText);
}

static void paintLine(HDC hdc, LONG lLine) {
    WORD wInfo = fnLineInfo(fnMainFile(), lLine);
    LineColors colors = lineColors(hdc, lLine, wInfo);
    SetBkColor(hdc, colors.crBk);
    SetTextColor(hdc, colors.crText);
    char szPrefix[PREFIX_SIZE];
    fnLinePrefix(&g_mainState.viewPrefix, g_mainState.settings.nLineNum, lLine, szPrefix);
    pageRowPrefix(lLine, szPrefix);
    char *pRow = nullptr;
    int nLen = assembleRow(szPrefix, fnLineText(fnMainFile(), lLine), wInfo, &pRow);
    const FileView &view = g_mainState.fileView;
    int x = (1 - (int)view.nHorzPos) * charWidth();
    int y = (int)(lLine - view.lTopLine) * viewPitch();
    TextOut(hdc, x, y, pRow, nLen);
}

// The lines whose rows meet the band from y top to y bottom, plus one line above.
static void linesOfBand(int nTop, int nBottom, LONG *plFirst, LONG *plLast) {
    long long lTop = g_mainState.fileView.lTopLine;
    long long lFirst = nTop / viewPitch() + lTop - 1;
    long long lLast = nBottom / viewPitch() + lTop;
    *plFirst = (LONG)std::max(lFirst, 0LL);
    *plLast = (LONG)std::min(lLast, (long long)fnLineCount(fnMainFile()) - 1);
}

static void paintRange(const RECT &rcPaint, LONG *plFirst, LONG *plLast) {
    LONG lDragFirst, lDragLast;
    if (!fnDragPaintRange(&lDragFirst, &lDragLast)) {
        linesOfBand(rcPaint.top, rcPaint.bottom, plFirst, plLast);
        return;
    }
    // Lines of the drag range that lie off the view would draw nothing.
    linesOfBand(0, g_mainState.fileView.nClientHeight, plFirst, plLast);
    *plFirst = std::max(*plFirst, lDragFirst);
    *plLast = std::min(*plLast, lDragLast);
}

// The screen font for this paint's device, at the point size the user chose.
static HFONT createScreenFont(HDC hdc) {
    ScreenFont &font = g_mainState.screenFont;
    font.lf.lfHeight = (short)-MulDiv(font.nPntSizeTenths, GetDeviceCaps(hdc, LOGPIXELSY), 720);
    font.nLfHeightCopy = font.lf.lfHeight;
    return CreateFontIndirect(&font.lf);
}

void fnFileViewPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    HFONT hFont = createScreenFont(hdc);
    if (hFont)
        SelectObject(hdc, hFont);
    SetBkMode(hdc, OPAQUE);
    LONG lFirst, lLast;
    paintRange(ps.rcPaint, &lFirst, &lLast);
    // The view makes its prefixes apart from the composition's: a paint can come while a print
    // job composes its lines (its abort procedure lets the messages through).
    for (LONG l = lFirst; l <= lLast; l++)
        paintLine(hdc, l);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    if (hFont)
        DeleteObject(hFont);
    EndPaint(hwnd, &ps);
}

LRESULT fnFileViewEraseBkgnd(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    short nBackdrop = g_mainState.colorScheme.nBackdrop;
    if (nBackdrop == CL_BLACK) {
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    } else if (nBackdrop == CL_OFFWHITE) {
        HBRUSH hBrush = CreateSolidBrush(ColorFromLetter(hdc, CL_OFFWHITE));
        if (hBrush) {
            FillRect(hdc, &rc, hBrush);
            DeleteObject(hBrush);
        }
    } else {
        // White, or no scheme applied (see schemeColor).
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    return 1;
}

// ---- Scrolling ------------------------------------------------------------------------------

static long long vertStep(WORD nCode, LPARAM lParam) {
    const FileView &view = g_mainState.fileView;
    long long lRows = view.nClientHeight / viewPitch();
    switch (nCode) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return std::min(-lRows, -1LL);
    case SB_PAGEDOWN:
        return std::max(lRows, 1LL);
    case SB_THUMBTRACK: {
        WORD nPos = LOWORD(lParam);
        // Position 0 is the top whatever the ratio's truncation makes of it.
        if (nPos == 0)
            return -(long long)view.lTopLine;
        double dStep = ((int)nPos - (int)view.nVertBarPos) * 0.000625 * view.lMaxTopLine;
        return (long long)std::clamp(dStep, -4e18, 4e18);
    }
    case SB_TOP:
        return -(long long)view.lTopLine;
    case SB_BOTTOM:
        return (long long)view.lMaxTopLine - view.lTopLine;
    }
    return 0;
}

void fnFileViewVScroll(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    FileView &view = g_mainState.fileView;
    long long lStep = vertStep(LOWORD(wParam), lParam);
    lStep =
        std::clamp(lStep, -(long long)view.lTopLine, (long long)view.lMaxTopLine - view.lTopLine);
    if (lStep == 0)
        return;
    view.lTopLine += (LONG)lStep;
    view.nVertBarPos = barPosition(view.lTopLine, view.lMaxTopLine);
    // Taken in full: a product cut to 16 bits could look small after a jump of thousands of
    // lines and leave the moved pixels standing. Any move beyond the view uncovers all of it.
    long long nPixels = lStep * viewPitch();
    ScrollWindow(hwnd, 0, (int)std::clamp(-nPixels, -32767LL, 32767LL), nullptr, nullptr);
    if (g_mainState.hwndVertBar)
        SetRatioBarPos(g_mainState.hwndVertBar, RB_VERT, (short)view.nVertBarPos, TRUE);
    if (nPixels > VIEW_FULL_REPAINT_PIXELS || nPixels < -VIEW_FULL_REPAINT_PIXELS)
        InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

static int horzStep(WORD nCode, LPARAM lParam) {
    switch (nCode) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -VIEW_PAGE_COLUMNS;
    case SB_PAGEDOWN:
        return VIEW_PAGE_COLUMNS;
    case SB_THUMBPOSITION:
        return (int)LOWORD(lParam) - (int)g_mainState.fileView.nHorzPos;
    }
    // SB_THUMBTRACK too: the view jumps when the thumb is released.
    return 0;
}

void fnFileViewHScroll(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    FileView &view = g_mainState.fileView;
    int nStep = std::clamp(horzStep(LOWORD(wParam), lParam), -(int)view.nHorzPos,
                           (int)view.nHorzMax - (int)view.nHorzPos);
    if (nStep == 0)
        return;
    view.nHorzPos = (WORD)(view.nHorzPos + nStep);
    ScrollWindow(hwnd, -nStep * charWidth(), 0, nullptr, nullptr);
    if (g_mainState.hwndHorzBar)
        SetRatioBarPos(g_mainState.hwndHorzBar, RB_HORZ, (short)view.nHorzPos, TRUE);
    UpdateWindow(hwnd);
}

struct KeyScroll {
    WORD nVirtKey;
    UINT uMsg;
    WORD nCode;
};

static const KeyScroll s_keyScrolls[] = {
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP}, {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_HOME, WM_VSCROLL, SB_TOP},     {VK_END, WM_VSCROLL, SB_BOTTOM},
    {VK_UP, WM_VSCROLL, SB_LINEUP},    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
    {VK_LEFT, WM_HSCROLL, SB_PAGEUP},  {VK_RIGHT, WM_HSCROLL, SB_PAGEDOWN},
};

void fnScrollByKey(HWND hwnd, WPARAM wParam) {
    for (const KeyScroll &key : s_keyScrolls)
        if (key.nVirtKey == wParam)
            SendMessage(hwnd, key.uMsg, key.nCode, 0);
}

// ---- Activation -----------------------------------------------------------------------------

// The click that brings the main window forward only activates it: it does not mask a line.
LRESULT fnFileViewMouseActivate(HWND hwnd, LPARAM lParam) {
    if ((short)LOWORD(lParam) != HTCLIENT)
        return MA_ACTIVATE;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    return MA_ACTIVATEANDEAT;
}

// ---- Frame ----------------------------------------------------------------------------------

// Without any of its controls the frame keeps its default layout. A control counts only while
// it is this window's own: the frame is calculated before the window's creation resets the
// state of an earlier main window, whose handles may name other windows by then.
static bool ownControl(HWND hwndControl, HWND hwnd) {
    return hwndControl && IsWindow(hwndControl) && GetParent(hwndControl) == hwnd;
}

static bool frameLaidOut(HWND hwnd) {
    const MainWindowState &st = g_mainState;
    bool bAnyControl = ownControl(st.hwndToolBar, hwnd) || ownControl(st.hwndVertBar, hwnd) ||
                       ownControl(st.hwndHorzBar, hwnd) || ownControl(st.hwndSplotch, hwnd);
    return st.bControlsMade && bAnyControl && !IsIconic(hwnd);
}

// Shrinks the client rectangle by the toolbar band at the top, the horizontal bar at the
// bottom and the vertical bar at the right, and notes the sizes of all four.
static void takeFrameRoom(RECT *prc) {
    FileView &view = g_mainState.fileView;
    view.nToolbarHeight = 0;
    view.nToolbarWidth = 0;
    if (g_mainState.bToolbarOn) {
        int nTall = (int)(intptr_t)GetProp(g_mainState.hwndToolBar, "TALL");
        view.nToolbarHeight = (WORD)std::max(std::min(nTall, (int)(prc->bottom - prc->top)), 0);
        view.nToolbarWidth = (WORD)(prc->right - prc->left);
    }
    prc->top += view.nToolbarHeight;
    int nHorzBar = GetSystemMetrics(SM_CYHSCROLL) - 1;
    if (prc->bottom - prc->top <= nHorzBar)
        nHorzBar = 0;
    prc->bottom -= nHorzBar;
    int nVertBar = GetSystemMetrics(SM_CXVSCROLL) - 1;
    if (prc->right - prc->left <= nVertBar)
        nVertBar = prc->right - prc->left;
    view.nVertBarWidth = (WORD)nVertBar;
    view.nVertBarHeight = (WORD)(prc->bottom - prc->top);
    prc->right -= nVertBar;
    view.nHorzBarWidth = (WORD)(prc->right - prc->left);
    view.nHorzBarHeight = (WORD)nHorzBar;
    view.nSplotchWidth = view.nVertBarWidth;
    view.nSplotchHeight = view.nHorzBarHeight;
}

LRESULT fnFileViewNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = DefWindowProc(hwnd, WM_NCCALCSIZE, wParam, lParam);
    if (!frameLaidOut(hwnd) || !lParam)
        return lResult;
    RECT &rc = ((NCCALCSIZE_PARAMS *)lParam)->rgrc[0];
    takeFrameRoom(&rc);
    const MainWindowState &st = g_mainState;
    ShowWindow(st.hwndSplotch, SW_SHOWNA);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
    if (st.bToolbarOn)
        ShowWindow(st.hwndToolBar, SW_SHOWNA);
    ShowWindow(st.hwndVertBar, SW_SHOWNA);
    ShowWindow(st.hwndHorzBar, SW_SHOWNA);
    return lResult;
}

LRESULT fnFileViewNcPaint(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = DefWindowProc(hwnd, WM_NCPAINT, wParam, lParam);
    if (frameLaidOut(hwnd)) {
        UpdateWindow(g_mainState.hwndToolBar);
        UpdateWindow(g_mainState.hwndHorzBar);
        UpdateWindow(g_mainState.hwndVertBar);
    }
    return lResult;
}

// Each control goes directly behind the one-liner, so that the tip stays in front of them.
static void placeControl(HWND hwndControl, int x, int y) {
    SetWindowPos(hwndControl, g_mainState.hwndOneLiner, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void fnFileViewMove(HWND, int x, int y) {
    if (!g_mainState.bControlsMade)
        return;
    const MainWindowState &st = g_mainState;
    const FileView &view = g_mainState.fileView;
    placeControl(st.hwndToolBar, x, y - view.nToolbarHeight);
    placeControl(st.hwndVertBar, x + view.nClientWidth, y);
    placeControl(st.hwndHorzBar, x, y + view.nClientHeight);
    placeControl(st.hwndSplotch, x + view.nClientWidth, y + view.nClientHeight);
}

static void sizeControl(HWND hwndControl, int cx, int cy) {
    SetWindowPos(hwndControl, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void fnFileViewSize(HWND, WORD nClientWidth, WORD nClientHeight) {
    FileView &view = g_mainState.fileView;
    view.nClientWidth = nClientWidth;
    view.nClientHeight = nClientHeight;
    if (g_mainState.bControlsMade) {
        const MainWindowState &st = g_mainState;
        sizeControl(st.hwndToolBar, view.nToolbarWidth, view.nToolbarHeight);
        sizeControl(st.hwndVertBar, view.nVertBarWidth, view.nVertBarHeight);
        sizeControl(st.hwndHorzBar, view.nHorzBarWidth, view.nHorzBarHeight);
        sizeControl(st.hwndSplotch, view.nSplotchWidth, view.nSplotchHeight);
    }
    view.nLinePitch =
        (WORD)fnLinePitch(g_mainState.settings.nSpacing, g_mainState.screenFont.nLineHeight);
    fnSyncScroll(nClientWidth, nClientHeight, view.nLinePitch);
}

// ---- Frame controls -------------------------------------------------------------------------

void fnCreateFrameControls(HWND hwnd) {
    g_mainState.hwndToolBar = fnCreateMainToolbar(hwnd);
    FrameBars bars = fnCreateFrameBars(hwnd);
    g_mainState.hwndVertBar = bars.hwndVertBar;
    g_mainState.hwndHorzBar = bars.hwndHorzBar;
    g_mainState.hwndSplotch = bars.hwndSplotch;
    g_mainState.hwndOneLiner = CreateOneLiner(hwnd);
}

void fnFreeRatioBars() {
    if (g_mainState.hwndVertBar)
        FreeRatioBar(g_mainState.hwndVertBar);
    if (g_mainState.hwndHorzBar)
        FreeRatioBar(g_mainState.hwndHorzBar);
}
