// Masking lines with the mouse: the press, the drag loop with its preview and automatic
// scrolling, and the commit on release.
#include "shell/mousemask.h"

#include "model/loadedfile.h"
#include "shell/state.h"

#include <algorithm>

static LONG lastLine() {
    return fnLineCount(fnMainFile()) - 1;
}

static bool leftButtonDown() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

// LI_SHOWN_MASKED of every line from lEnd to the anchor: the inverse of LI_MASKED for the
// preview, LI_MASKED itself to undo it.
static void showRange(LONG lEnd, bool bInverse) {
    LONG lFrom = std::min(lEnd, g_mainState.dragState.lDragAnchor);
    LONG lTo = std::max(lEnd, g_mainState.dragState.lDragAnchor);
    WORD *pInfo = fnMainFile()->lineStore.lhpLineInfoArr;
    WORD wFlip = bInverse ? LI_MASKED : 0;
    for (LONG l = lFrom; l <= lTo; l++) {
        WORD wShown = (WORD)(((pInfo[l] & LI_MASKED) ^ wFlip) << 1);
        pInfo[l] = (WORD)((pInfo[l] & ~LI_SHOWN_MASKED) | wShown);
    }
}

static void scrollView(HWND hwnd, WORD nCode) {
    SendMessage(hwnd, WM_VSCROLL, nCode, 0);
}

// Page Up and Page Down scroll a page; every other key pressed during a drag is dropped.
static void takeKeys(HWND hwnd, bool bPaging) {
    MSG msg;
    while (PeekMessage(&msg, hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        if (!bPaging || (msg.wParam != VK_PRIOR && msg.wParam != VK_NEXT))
            continue;
        scrollView(hwnd, msg.wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
        g_mainState.dragState.bDragPaged = 1;
    }
}

static void dragOverView(HWND hwnd, int py, WORD nClientHeight, int nPitch) {
    takeKeys(hwnd, true);
    LONG lRow = std::max(std::min(py / nPitch, nClientHeight / nPitch), 0);
    g_mainState.dragState.lDragEnd = std::min(g_mainState.fileView.lTopLine + lRow, lastLine());
}

static void dragAboveView(HWND hwnd) {
    DragState &drag = g_mainState.dragState;
    drag.lDragEnd = g_mainState.fileView.lTopLine;
    if (g_mainState.fileView.lTopLine > 0) {
        scrollView(hwnd, SB_LINEUP);
        drag.lDragEnd--;
    }
    takeKeys(hwnd, false);
}

static void dragBelowView(HWND hwnd, WORD nClientHeight, int nPitch) {
    DragState &drag = g_mainState.dragState;
    drag.lDragEnd = std::min(g_mainState.fileView.lTopLine + nClientHeight / nPitch, lastLine());
    scrollView(hwnd, SB_LINEDOWN);
    drag.lDragEnd = std::min(drag.lDragEnd + 1, lastLine());
    takeKeys(hwnd, false);
}

static void updatePreview(HWND hwnd) {
    DragState &drag = g_mainState.dragState;
    showRange(drag.lDragPrev, false);
    showRange(drag.lDragEnd, true);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    drag.lDragPrev = drag.lDragEnd;
    drag.bDragPaged = 0;
    if (!leftButtonDown())
        drag.bDragLoop = 0;
}

// Beyond the view every pass scrolls a line, so the pass is paced by time alone and the view
// moves at a readable speed; over the view the loop sleeps until the pointer, a button or a
// key has something new.
static void rest(bool bBeyondView) {
    if (bBeyondView)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DRAG_SCROLL_REST_MS, 0);
    else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DRAG_IDLE_REST_MS, QS_INPUT);
}

void fnDragLoop(HWND hwnd, WORD nClientHeight, WORD nLinePitch) {
    DragState &drag = g_mainState.dragState;
    int nPitch = std::max<int>(nLinePitch, 1);
    while (drag.bDragLoop == 1) {
        if (!leftButtonDown())
            drag.bDragLoop = 0; // this pass still completes
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        bool bBeyondView = pt.y < 0 || pt.y > nClientHeight;
        if (pt.y < 0)
            dragAboveView(hwnd);
        else if (pt.y > nClientHeight)
            dragBelowView(hwnd, nClientHeight, nPitch);
        else
            dragOverView(hwnd, pt.y, nClientHeight, nPitch);
        if (drag.lDragEnd != drag.lDragPrev)
            updatePreview(hwnd);
        if (drag.bDragLoop == 1)
            rest(bBeyondView);
    }
}

void fnMaskButtonDown(HWND hwnd, int, int y) {
    MainWindowState &st = g_mainState;
    if (!st.szFileName[0] || st.bDragging || fnLineCount(fnMainFile()) <= 0)
        return;
    st.bDragging = 1;
    SetCapture(hwnd);
    DragState &drag = g_mainState.dragState;
    long long lLine = (WORD)y / std::max<int>(g_mainState.fileView.nLinePitch, 1) +
                      (long long)g_mainState.fileView.lTopLine;
    drag.lDragAnchor = (LONG)std::min(lLine, (long long)lastLine());
    drag.lDragPrev = drag.lDragAnchor;
    drag.lDragEnd = drag.lDragAnchor;
    drag.bDragPaged = 0;
    // Nothing is repainted yet: the first change of the drag end, or the release, shows it.
    showRange(drag.lDragAnchor, true);
    drag.bDragLoop = 1;
    fnDragLoop(hwnd, g_mainState.fileView.nClientHeight, g_mainState.fileView.nLinePitch);
}

void fnMaskButtonUp(HWND hwnd) {
    MainWindowState &st = g_mainState;
    if (!st.bDragging)
        return;
    DragState &drag = g_mainState.dragState;
    drag.bDragLoop = 0;
    ReleaseCapture();
    LONG lFrom = std::min(drag.lDragEnd, drag.lDragAnchor);
    LONG lTo = std::max(drag.lDragEnd, drag.lDragAnchor);
    WORD *pInfo = fnMainFile()->lineStore.lhpLineInfoArr;
    for (LONG l = lFrom; l <= lTo && l < fnLineCount(fnMainFile()); l++)
        pInfo[l] = (WORD)((pInfo[l] & ~LI_MASKED) | ((pInfo[l] & LI_SHOWN_MASKED) >> 1));
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    st.bDragging = 0;
}

bool fnDragPaintRange(LONG *plFirst, LONG *plLast) {
    const DragState &drag = g_mainState.dragState;
    if (!g_mainState.bDragging || drag.bDragPaged)
        return false;
    *plFirst = std::min(drag.lDragPrev, drag.lDragEnd);
    *plLast = std::max(drag.lDragPrev, drag.lDragEnd);
    return true;
}
