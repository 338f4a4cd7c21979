#include "controls/ratiobar.h"

#include "controls/arrows.h"
#include "controls/splotch.h"
#include "platform/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#define RATIOBAR_CLASS "RatioBarClass"
#define RB_WORD_RECORD 0

static bool s_bClassRegistered; // "RatioBarClass" exists for the rest of the process

static RatioBarData *recordOf(HWND hwnd) {
    return (RatioBarData *)GetWindowLongPtr(hwnd, RB_WORD_RECORD);
}

static bool isVertical(const RatioBarData *p) {
    return p->nOrientation == RB_VERT;
}

static short saturate(int n) {
    return (short)(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
}

static const RECT s_rcNoThumb = {-1, -1, -1, -1};

static bool hasThumb(const RatioBarData *p) {
    return !EqualRect(&p->rcThumb, &s_rcNoThumb);
}

// ---- Creation and the owner's calls ---------------------------------------------------------

static bool registerClass() {
    if (s_bClassRegistered)
        return true;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC;
    wc.lpfnWndProc = RATIOBARWNDWPROC;
    wc.cbWndExtra = sizeof(RatioBarData *);
    wc.hInstance = PlatformInstance();
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A track the colour of the frame around it would vanish; the paint then lightens it, and
    // an erase in the frame's colour would only flicker.
    if (GetSysColor(COLOR_SCROLLBAR) == GetSysColor(COLOR_ACTIVEBORDER))
        wc.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
    else
        wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_SCROLLBAR + 1);
    wc.lpszClassName = RATIOBAR_CLASS;
    s_bClassRegistered = RegisterClass(&wc) != 0;
    return s_bClassRegistered;
}

HWND CreateRatioBar(HWND hwndOwner, short nOrientation, short nDelay, short nRepeat) {
    if (!registerClass())
        return nullptr;
    HWND hwnd = CreateWindow(RATIOBAR_CLASS, "RBar", WS_POPUP, 0, 0, 0, 0, hwndOwner, nullptr,
                             PlatformInstance(), nullptr);
    if (!hwnd)
        return nullptr;
    void *pMemory = PlatformAlloc(sizeof(RatioBarData));
    RatioBarData *p = pMemory ? new (pMemory) RatioBarData{} : nullptr;
    if (!p) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    p->hwndOwner = hwndOwner;
    p->nOrientation = nOrientation;
    p->nDelay = nDelay;
    p->nRepeat = nRepeat;
    p->wFlags = RB_FIRSTUP | RB_SECONDUP;
    SetWindowLongPtr(hwnd, RB_WORD_RECORD, (LONG_PTR)p);
    return hwnd;
}

void SetRatioBarRange(HWND hwndBar, short, int nMin, int nMax, int nPage, BOOL bRedraw) {
    RatioBarData *p = recordOf(hwndBar);
    if (!p)
        return;
    p->nMin = saturate(nMin);
    p->nMax = saturate(nMax);
    p->nPage = saturate(nPage);
    p->wFlags &= ~RB_INERT;
    if (bRedraw)
        InvalidateRect(hwndBar, nullptr, FALSE);
}

int SetRatioBarPos(HWND hwndBar, short, short nPos, BOOL bRedraw) {
    RatioBarData *p = recordOf(hwndBar);
    if (!p)
        return 0;
    p->nPos = nPos;
    // A long file's view moves many lines before its bar's position changes, and every scroll
    // sets it: an unchanged bar is not drawn again. A new range given without redrawing (the
    // view sets the range, then the position with redrawing) is a change all the same.
    bool bChanged = !p->bDrawn || p->nDrawnMin != p->nMin || p->nDrawnMax != p->nMax ||
                    p->nDrawnPage != p->nPage || p->nDrawnPos != p->nPos;
    if (bRedraw && bChanged)
        InvalidateRect(hwndBar, nullptr, FALSE);
    return 0;
}

short GetRatioBarPos(HWND hwndBar) {
    RatioBarData *p = recordOf(hwndBar);
    return p ? p->nPos : 0;
}

short GetRatioBarInfo(HWND hwndBar, short *pnPos, short *pnMin, short *pnMax, short *pnPage) {
    RatioBarData *p = recordOf(hwndBar);
    if (!p)
        return 0;
    if (pnPos)
        *pnPos = p->nPos;
    if (pnMin)
        *pnMin = p->nMin;
    if (pnMax)
        *pnMax = p->nMax;
    if (pnPage)
        *pnPage = p->nPage;
    return p->nPage;
}

// The word is cleared first, so that a message the bar still gets finds no record rather than
// a released one.
BOOL FreeRatioBar(HWND hwndBar) {
    RatioBarData *p = recordOf(hwndBar);
    SetWindowLongPtr(hwndBar, RB_WORD_RECORD, 0);
    std::free(p);
    return TRUE;
}

FrameBars fnCreateFrameBars(HWND hwndOwner) {
    FrameBars bars;
    bars.hwndVertBar = CreateRatioBar(hwndOwner, RB_VERT, RB_DELAY_MS, RB_REPEAT_MS);
    bars.hwndHorzBar = CreateRatioBar(hwndOwner, RB_HORZ, RB_DELAY_MS, RB_REPEAT_MS);
    bars.hwndSplotch = CreateSplotch(hwndOwner);
    return bars;
}

// ---- Geometry -------------------------------------------------------------------------------

// What one paint works out; the record keeps the rectangles for hit tests between paints.
struct BarLayout {
    int nFirstObm, nSecondObm; // the arrow pictures
    SIZE sizeArrow;            // the first picture's own size, bw x bh
    int nTrack;                // T: pixels between the arrows
    int nThumbLength;          // L
    int nThumbThickness;       // across the bar: the picture's unsqueezed size
    int nFree;                 // F = T - L
};

static int arrowPicture(WORD wFlags, WORD wUpFlag, int nNormal, int nPressed, int nInactive) {
    if (wFlags & RB_INERT)
        return nInactive;
    return (wFlags & wUpFlag) ? nNormal : nPressed;
}

static void choosePictures(const RatioBarData *p, BarLayout *pLayout) {
    if (isVertical(p)) {
        pLayout->nFirstObm =
            arrowPicture(p->wFlags, RB_FIRSTUP, OBM_UPARROW, OBM_UPARROWD, OBM_UPARROWI);
        pLayout->nSecondObm =
            arrowPicture(p->wFlags, RB_SECONDUP, OBM_DNARROW, OBM_DNARROWD, OBM_DNARROWI);
    } else {
        pLayout->nFirstObm =
            arrowPicture(p->wFlags, RB_FIRSTUP, OBM_LFARROW, OBM_LFARROWD, OBM_LFARROWI);
        pLayout->nSecondObm =
            arrowPicture(p->wFlags, RB_SECONDUP, OBM_RGARROW, OBM_RGARROWD, OBM_RGARROWI);
    }
    pLayout->sizeArrow = fnArrowSize(pLayout->nFirstObm);
}

// Arrows of the picture's size, or shrunk to 5/11 of the bar when two of them and 16 pixels
// of track do not fit.
static void placeArrows(RatioBarData *p, int w, int h, BarLayout *pLayout) {
    int bw = pLayout->sizeArrow.cx;
    int bh = pLayout->sizeArrow.cy;
    int cx = bw;
    int cy = bh;
    p->wFlags &= ~RB_SQUEEZED;
    if (isVertical(p) && 2 * (bh + 8) > h) {
        cy = std::min(bh, h * 5 / 11);
        p->wFlags |= RB_SQUEEZED;
    } else if (!isVertical(p) && 2 * (bw + 8) > w) {
        cx = std::min(bw, w * 5 / 11);
        p->wFlags |= RB_SQUEEZED;
    }
    SetRect(&p->rcFirstArrow, 0, 0, cx, cy);
    if (isVertical(p)) {
        SetRect(&p->rcSecondArrow, 0, h - cy, cx, h);
        pLayout->nTrack = p->rcSecondArrow.top - p->rcFirstArrow.bottom;
    } else {
        SetRect(&p->rcSecondArrow, w - cx, h - cy, w, h);
        pLayout->nTrack = p->rcSecondArrow.left - p->rcFirstArrow.right;
    }
}

static void sizeThumb(const RatioBarData *p, BarLayout *pLayout) {
    double r = (double)p->nPage / ((double)p->nMax - p->nMin + p->nPage);
    if (std::isnan(r))
        r = 1.0;
    r = r < 0.0 ? 0.0 : r > 1.0 ? 1.0 : r;
    pLayout->nThumbLength = std::max(8, (int)(pLayout->nTrack * r));
    pLayout->nThumbThickness = isVertical(p) ? pLayout->sizeArrow.cx : pLayout->sizeArrow.cy;
    pLayout->nFree = pLayout->nTrack - pLayout->nThumbLength;
}

// Decided before the pictures are chosen, so that the paint that finds the bar inert already
// shows the inactive arrows: a bar given a range it cannot scroll never shows active arrows
// without a thumb, however long it waits for its next paint.
static void testInert(RatioBarData *p, const BarLayout &layout) {
    if (p->wFlags & RB_INERT)
        return;
    bool bInert =
        (p->wFlags & RB_SQUEEZED) ? (int)p->nMax - p->nMin <= p->nPage : layout.nFree <= 0;
    if (bInert)
        p->wFlags |= RB_INERT;
}

static void placeThumb(RatioBarData *p, const BarLayout &layout) {
    if (p->wFlags & (RB_INERT | RB_SQUEEZED)) {
        p->rcThumb = s_rcNoThumb;
        return;
    }
    int nPos = p->nPos < p->nMin ? p->nMin : p->nPos > p->nMax ? p->nMax : p->nPos;
    int nRange = (int)p->nMax - p->nMin;
    if (!(p->wFlags & RB_DRAGGING))
        p->nThumbOffset =
            nRange > 0 ? (short)std::floor((double)(nPos - p->nMin) * layout.nFree / nRange + 0.5)
                       : 0;
    if (isVertical(p)) {
        int y = p->rcFirstArrow.bottom + p->nThumbOffset;
        SetRect(&p->rcThumb, p->rcFirstArrow.left, y, p->rcFirstArrow.left + layout.nThumbThickness,
                y + layout.nThumbLength);
    } else {
        int x = p->rcFirstArrow.right + p->nThumbOffset;
        SetRect(&p->rcThumb, x, p->rcFirstArrow.top, x + layout.nThumbLength,
                p->rcFirstArrow.top + layout.nThumbThickness);
    }
}

// F as the thumb was last drawn.
static int freeTrack(const RatioBarData *p) {
    if (isVertical(p))
        return (p->rcSecondArrow.top - p->rcFirstArrow.bottom) -
               (hasThumb(p) ? p->rcThumb.bottom - p->rcThumb.top : 0);
    return (p->rcSecondArrow.left - p->rcFirstArrow.right) -
           (hasThumb(p) ? p->rcThumb.right - p->rcThumb.left : 0);
}

// The position a thumb offset stands for. A bar without free track has no offset to speak of:
// its position is the low end.
static short positionForOffset(const RatioBarData *p, int nOffset) {
    int nFree = freeTrack(p);
    if (nFree <= 0)
        return p->nMin;
    double d = ((double)p->nMax - p->nMin) / nFree * nOffset;
    return saturate(p->nMin + (int)std::floor(d + 0.5));
}

static RECT boundingRect(const RECT &a, const RECT &b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

int fnRatioBarHitTest(const RatioBarData *p, POINT pt) {
    if (PtInRect(&p->rcFirstArrow, pt))
        return HIT_FIRSTARROW;
    if (PtInRect(&p->rcSecondArrow, pt))
        return HIT_SECONDARROW;
    if (!hasThumb(p))
        return HIT_NONE;
    if (PtInRect(&p->rcThumb, pt))
        return HIT_THUMB;
    RECT rcBack = boundingRect(p->rcFirstArrow, p->rcThumb);
    if (PtInRect(&rcBack, pt))
        return HIT_PAGEBACK;
    RECT rcForward = boundingRect(p->rcSecondArrow, p->rcThumb);
    if (PtInRect(&rcForward, pt))
        return HIT_PAGEFORWARD;
    return HIT_NONE;
}

// The track between an arrow and the thumb: the pair's bounding rectangle less both.
static RECT litRegion(const RatioBarData *p, bool bBack) {
    const RECT &rcArrow = bBack ? p->rcFirstArrow : p->rcSecondArrow;
    RECT rc = boundingRect(rcArrow, p->rcThumb);
    if (isVertical(p)) {
        rc.top = bBack ? rcArrow.bottom : p->rcThumb.bottom;
        rc.bottom = bBack ? p->rcThumb.top : rcArrow.top;
    } else {
        rc.left = bBack ? rcArrow.right : p->rcThumb.right;
        rc.right = bBack ? p->rcThumb.left : rcArrow.left;
    }
    return rc;
}

// ---- Painting -------------------------------------------------------------------------------

static COLORREF trackColor() {
    COLORREF cr = GetSysColor(COLOR_SCROLLBAR);
    if (cr != GetSysColor(COLOR_ACTIVEBORDER))
        return cr;
    return RGB((GetRValue(cr) + 255) / 2, (GetGValue(cr) + 255) / 2, (GetBValue(cr) + 255) / 2);
}

static void fillSolid(HDC hdc, const RECT &rc, COLORREF cr) {
    HBRUSH hbr = CreateSolidBrush(cr);
    FillRect(hdc, &rc, hbr);
    DeleteObject(hbr);
}

static void drawArrow(HDC hdcBar, HDC hdcWork, int nObm, const RECT &rc, SIZE sizePicture) {
    HBITMAP hbm = fnCreateArrowBitmap(hdcBar, nObm);
    if (!hbm)
        return;
    HGDIOBJ hbmOld = SelectObject(hdcWork, hbm);
    StretchBlt(hdcBar, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hdcWork, 0, 0,
               sizePicture.cx, sizePicture.cy, SRCCOPY);
    SelectObject(hdcWork, hbmOld);
    DeleteObject(hbm);
}

// Lines in one colour, each given as (x1, y1) to (x2, y2) and leaving out its end point, as
// all lines do.
static void drawLines(HDC hdc, int nSysColor, std::initializer_list<RECT> lines) {
    HPEN hpen = CreatePen(PS_SOLID, 1, GetSysColor(nSysColor));
    if (!hpen)
        return;
    HGDIOBJ hpenOld = SelectObject(hdc, hpen);
    for (const RECT &rc : lines) {
        MoveToEx(hdc, rc.left, rc.top, nullptr);
        LineTo(hdc, rc.right, rc.bottom);
    }
    SelectObject(hdc, hpenOld);
    DeleteObject(hpen);
}

static void drawThumbFace(HDC hdc, int w, int h) {
    HPEN hpenFrame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH hbrFace = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ hpenOld = hpenFrame ? SelectObject(hdc, hpenFrame) : nullptr;
    HGDIOBJ hbrOld = hbrFace ? SelectObject(hdc, hbrFace) : nullptr;
    Rectangle(hdc, 0, 0, w, h);
    if (hbrOld)
        SelectObject(hdc, hbrOld);
    if (hpenOld)
        SelectObject(hdc, hpenOld);
    DeleteObject(hbrFace);
    DeleteObject(hpenFrame);
    drawLines(hdc, COLOR_BTNFACE, {{0, 0, w - 1, 0}, {0, 0, 0, h - 1}});
    drawLines(hdc, COLOR_BTNHIGHLIGHT, {{1, 1, w - 2, 1}, {1, 1, 1, h - 2}});
    drawLines(hdc, COLOR_BTNSHADOW,
              {{w - 2, h - 2, 0, h - 2},
               {w - 2, h - 2, w - 2, 0},
               {w - 3, h - 3, 1, h - 3},
               {w - 3, h - 3, w - 3, 1}});
}

static void drawThumb(HDC hdcBar, HDC hdcWork, const RECT &rcThumb) {
    int w = rcThumb.right - rcThumb.left;
    int h = rcThumb.bottom - rcThumb.top;
    HBITMAP hbm = CreateCompatibleBitmap(hdcBar, w, h);
    if (!hbm)
        return;
    HGDIOBJ hbmOld = SelectObject(hdcWork, hbm);
    drawThumbFace(hdcWork, w, h);
    BitBlt(hdcBar, rcThumb.left, rcThumb.top, w, h, hdcWork, 0, 0, SRCCOPY);
    SelectObject(hdcWork, hbmOld);
    DeleteObject(hbm);
}

static void compose(HDC hdcBar, const RatioBarData *p, const BarLayout &layout, int w, int h) {
    HDC hdcWork = CreateCompatibleDC(hdcBar);
    if (!hdcWork)
        return;
    fillSolid(hdcBar, RECT{0, 0, w, h}, trackColor());
    drawArrow(hdcBar, hdcWork, layout.nFirstObm, p->rcFirstArrow, layout.sizeArrow);
    drawArrow(hdcBar, hdcWork, layout.nSecondObm, p->rcSecondArrow, fnArrowSize(layout.nSecondObm));
    if (hasThumb(p)) {
        drawThumb(hdcBar, hdcWork, p->rcThumb);
        COLORREF crLit = GetSysColor(COLOR_BTNSHADOW);
        if (p->wFlags & RB_PAGEBACKLIT)
            fillSolid(hdcBar, litRegion(p, true), crLit);
        if (p->wFlags & RB_PAGEFWDLIT)
            fillSolid(hdcBar, litRegion(p, false), crLit);
    }
    DeleteDC(hdcWork);
}

// Everything is composed off-screen and reaches the window in one transfer, so that the
// auto-repeat's many paints do not flicker.
static void onPaint(HWND hwnd, RatioBarData *p) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rcClient;
    GetClientRect(hwnd, &rcClient);
    int w = rcClient.right;
    int h = rcClient.bottom;
    BarLayout layout{};
    choosePictures(p, &layout);
    placeArrows(p, w, h, &layout);
    sizeThumb(p, &layout);
    testInert(p, layout);
    // The inactive pictures have the active ones' size: only which ones are drawn changes.
    choosePictures(p, &layout);
    placeThumb(p, layout);
    p->bDrawn = true;
    p->nDrawnMin = p->nMin;
    p->nDrawnMax = p->nMax;
    p->nDrawnPage = p->nPage;
    p->nDrawnPos = p->nPos;
    HDC hdcBar = w > 0 && h > 0 ? CreateCompatibleDC(hdc) : nullptr;
    HBITMAP hbmBar = hdcBar ? CreateCompatibleBitmap(hdc, w, h) : nullptr;
    if (hbmBar) {
        HGDIOBJ hbmOld = SelectObject(hdcBar, hbmBar);
        compose(hdcBar, p, layout, w, h);
        BitBlt(hdc, 0, 0, w, h, hdcBar, 0, 0, SRCCOPY);
        SelectObject(hdcBar, hbmOld);
        DeleteObject(hbmBar);
    }
    if (hdcBar)
        DeleteDC(hdcBar);
    EndPaint(hwnd, &ps);
}

// ---- Press tracking -------------------------------------------------------------------------

static UINT scrollMessage(const RatioBarData *p) {
    return isVertical(p) ? WM_VSCROLL : WM_HSCROLL;
}

static void notify(const RatioBarData *p, WPARAM nCode, short nPos) {
    LPARAM lParam = (nCode == SB_THUMBTRACK || nCode == SB_THUMBPOSITION) ? MAKELPARAM(nPos, 0) : 0;
    SendMessage(p->hwndOwner, scrollMessage(p), nCode, lParam);
}

static void repaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// The dark page region stays on screen until the next paint, which the next action or the
// release makes.
static void flashPage(HWND hwnd, RatioBarData *p, WPARAM nCode, WORD wLitFlag) {
    notify(p, nCode, 0);
    p->wFlags |= wLitFlag;
    repaintNow(hwnd);
    p->wFlags &= ~wLitFlag;
    InvalidateRect(hwnd, nullptr, FALSE);
}

static void partAction(HWND hwnd, RatioBarData *p, int nHit) {
    switch (nHit) {
    case HIT_FIRSTARROW:
        notify(p, SB_LINEUP, 0);
        p->wFlags &= ~RB_FIRSTUP;
        repaintNow(hwnd);
        break;
    case HIT_SECONDARROW:
        notify(p, SB_LINEDOWN, 0);
        p->wFlags &= ~RB_SECONDUP;
        repaintNow(hwnd);
        break;
    case HIT_PAGEBACK:
        flashPage(hwnd, p, SB_PAGEUP, RB_PAGEBACKLIT);
        break;
    case HIT_PAGEFORWARD:
        flashPage(hwnd, p, SB_PAGEDOWN, RB_PAGEFWDLIT);
        break;
    }
}

// What one press remembers while it is tracked.
struct PressTrack {
    int nHit;        // the part pressed
    DWORD nT0;       // when the part last acted (or the pointer last left it)
    DWORD nWait;     // ms from nT0 to the next action
    short nStartPos; // pos at the press, for the jump back of a thumb drag
    int nLastOffset; // the thumb offset last reported
    int nGrab;       // for a thumb press: pixels from the thumb's inner edge to the press
};

static bool inDragZone(HWND hwnd, const RatioBarData *p, POINT pt) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (isVertical(p))
        InflateRect(&rc, 7 * rc.right / 4, 0);
    else
        InflateRect(&rc, 0, 7 * rc.bottom / 4);
    return PtInRect(&rc, pt);
}

static void trackThumb(HWND hwnd, RatioBarData *p, PressTrack *pTrack, POINT pt) {
    if (!inDragZone(hwnd, p, pt)) {
        if (!(p->wFlags & RB_DRAGGING))
            return;
        p->wFlags &= ~RB_DRAGGING;
        notify(p, SB_THUMBTRACK, pTrack->nStartPos);
        repaintNow(hwnd);
        return;
    }
    int nOffset = isVertical(p) ? pt.y - p->rcFirstArrow.bottom - pTrack->nGrab
                                : pt.x - p->rcFirstArrow.right - pTrack->nGrab;
    int nFree = freeTrack(p);
    nOffset = nOffset > nFree ? nFree : nOffset;
    nOffset = nOffset < 0 ? 0 : nOffset;
    if ((p->wFlags & RB_DRAGGING) && nOffset == pTrack->nLastOffset)
        return;
    p->wFlags |= RB_DRAGGING;
    p->nThumbOffset = (short)nOffset;
    pTrack->nLastOffset = nOffset;
    notify(p, SB_THUMBTRACK, positionForOffset(p, nOffset));
    repaintNow(hwnd);
}

static void trackPart(HWND hwnd, RatioBarData *p, PressTrack *pTrack, POINT pt) {
    DWORD nNow = GetTickCount();
    if (fnRatioBarHitTest(p, pt) == pTrack->nHit) {
        if (nNow - pTrack->nT0 > pTrack->nWait) {
            pTrack->nT0 = nNow;
            pTrack->nWait = (DWORD)p->nRepeat;
            partAction(hwnd, p, pTrack->nHit);
        }
        return;
    }
    pTrack->nT0 = nNow;
    pTrack->nWait = (DWORD)p->nRepeat;
    WORD wUp = RB_FIRSTUP | RB_SECONDUP;
    RECT rcPending;
    // Off the part nothing changes from one pass to the next: the bar is repainted only when
    // the arrows rise or a flashed page region is still on screen.
    if ((p->wFlags & wUp) != wUp || GetUpdateRect(hwnd, &rcPending, FALSE)) {
        p->wFlags |= wUp;
        repaintNow(hwnd);
    }
}

// How long a pass may rest before the next: until the pressed part is due to act again, or
// for a while when only the pointer or the button can change anything.
static DWORD restFor(const RatioBarData *p, const PressTrack &track, POINT pt) {
    const DWORD nIdleMs = 50;
    if (track.nHit == HIT_THUMB || fnRatioBarHitTest(p, pt) != track.nHit)
        return nIdleMs;
    DWORD nElapsed = GetTickCount() - track.nT0;
    DWORD nLeft = nElapsed > track.nWait ? 0 : track.nWait - nElapsed + 1;
    return nLeft < nIdleMs ? nLeft : nIdleMs;
}

// The loop takes no messages: the button-up stays queued for WM_LBUTTONUP. It rests until the
// mouse moves or its buttons change, or the next repetition is due, so that a held button costs
// no processor time. Only new mouse input wakes it: what waits in the queue already does not.
static void rest(DWORD nMs) {
    if (nMs > 0)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, nMs, QS_MOUSE);
}

static POINT cursorInClient(HWND hwnd) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    return pt;
}

// A notification may lead the owner to free or destroy the bar; tracking then stops.
static bool stillTracked(HWND hwnd, const RatioBarData *p) {
    return IsWindow(hwnd) && recordOf(hwnd) == p;
}

static void trackPress(HWND hwnd, RatioBarData *p, POINT ptPress) {
    PressTrack track{};
    track.nT0 = GetTickCount();
    track.nWait = (DWORD)p->nDelay;
    track.nStartPos = p->nPos;
    track.nLastOffset = p->nThumbOffset;
    track.nHit = fnRatioBarHitTest(p, ptPress);
    if (track.nHit == HIT_THUMB)
        track.nGrab = isVertical(p) ? ptPress.y - p->rcThumb.top : ptPress.x - p->rcThumb.left;
    else
        partAction(hwnd, p, track.nHit);
    bool bDown = true;
    while (bDown && stillTracked(hwnd, p)) {
        bDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
        POINT pt = cursorInClient(hwnd);
        if (track.nHit == HIT_THUMB)
            trackThumb(hwnd, p, &track, pt);
        else
            trackPart(hwnd, p, &track, pt);
        if (bDown && stillTracked(hwnd, p))
            rest(restFor(p, track, pt));
    }
    if (track.nHit == HIT_THUMB && stillTracked(hwnd, p)) {
        notify(p, SB_THUMBPOSITION, positionForOffset(p, p->nThumbOffset));
        repaintNow(hwnd);
    }
}

// ---- Messages -------------------------------------------------------------------------------

static LRESULT onLButtonDown(HWND hwnd, RatioBarData *p, LPARAM lParam) {
    if (p->wFlags & (RB_INERT | RB_TRACKING))
        return 0;
    p->wFlags |= RB_TRACKING;
    SetCapture(hwnd);
    trackPress(hwnd, p, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

static LRESULT onLButtonUp(HWND hwnd, RatioBarData *p) {
    p->wFlags |= RB_FIRSTUP | RB_SECONDUP;
    p->wFlags &= ~RB_DRAGGING;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (p->wFlags & RB_TRACKING) {
        p->wFlags &= ~RB_TRACKING;
        ReleaseCapture();
    }
    return 0;
}

LRESULT RATIOBARWNDWPROC(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    RatioBarData *p = recordOf(hwnd);
    if (!p)
        return DefWindowProc(hwnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_PAINT:
        onPaint(hwnd, p);
        return 0;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(p->hwndOwner);
        return 0;
    case WM_MOUSEACTIVATE:
        SetFocus(p->hwndOwner);
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        return onLButtonDown(hwnd, p, lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(hwnd, p);
    case WM_NCDESTROY:
        // A bar destroyed before its owner freed it, as when start-up fails after the frame
        // controls were made, takes its record along.
        FreeRatioBar(hwnd);
        break;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}
