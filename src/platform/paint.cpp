// Painting: invalid regions, WM_PAINT's BeginPaint and EndPaint, window DCs, and scrolling
// the pixels of a backing image.
#include "platform/gdi.h"
#include "platform/widgets.h"

namespace platform {

namespace {

// Keeps each window's picture in an image and records which parts of it are out of date.
// Invalidating only adds to the window's region and erase flag; painting happens later, when
// UpdateWindow or another caller finds needsPaint true and WM_PAINT is delivered. BeginPaint takes
// over the region and flag and clears them, and EndPaint frees the DC it made. Resizing and
// scrolling keep the pixels that remain valid and invalidate only what was uncovered, unless the
// class asks for a full redraw.
QRect clientQRect(HWND hwnd) {
    return QRect(0, 0, width(hwnd->rcClient), height(hwnd->rcClient));
}

QRect requested(HWND hwnd, const RECT *prc) {
    QRect rcClient = clientQRect(hwnd);
    return prc ? toQRect(*prc).intersected(rcClient) : rcClient;
}

// Pixels of rc move by (dx, dy); only those landing in rcClip change. A scroll moves most of a
// window's pixels: they are moved row by row within the image, since a copy of them drawn back
// cost more than the drawing of the line the scroll uncovers.
void movePixels(QImage &img, const QRect &rc, int dx, int dy, const QRect &rcClip) {
    if (rc.isEmpty())
        return;
    // The target is clipped first and the source worked back from it. Moving 100 rows up by 10
    // makes the target rows 0 to 89 and the source rows 10 to 99.
    QRect rcTo = rc.translated(dx, dy) & rcClip & img.rect();
    QRect rcFrom = rcTo.translated(-dx, -dy);
    if (rcTo.isEmpty())
        return;
    // The row copy counts four bytes to a pixel and reads memory directly, so it needs a 32-bit
    // image and a source wholly inside it.
    if (img.depth() == 32 && img.rect().contains(rcFrom) && desktop().movesScrolledPixels()) {
        qsizetype nStride = img.bytesPerLine();
        uchar *pBits = img.bits();
        size_t nBytes = (size_t)rcTo.width() * 4;
        int nRows = rcTo.height();
        // Rows moving down are taken from the bottom up, so that none is overwritten first.
        for (int k = 0; k < nRows; k++) {
            int yTo = dy > 0 ? rcTo.bottom() - k : rcTo.top() + k;
            // In a purely sideways scroll the source and target overlap within one row, which
            // memmove allows and memcpy does not.
            std::memmove(pBits + yTo * nStride + rcTo.left() * 4,
                         pBits + (yTo - dy) * nStride + (rcTo.left() - dx) * 4, nBytes);
        }
        return;
    }
    QImage part = img.copy(rc);
    QPainter p(&img);
    p.setClipRect(rcClip);
    // Source mode replaces the pixels instead of blending them with what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rc.topLeft() + QPoint(dx, dy), part);
}

} // namespace

void resizeImage(HWND hwnd, bool bHRedraw, bool bVRedraw) {
    QSize size(width(hwnd->rcClient), height(hwnd->rcClient));
    if (hwnd->pClass->nControl != CONTROL_NONE && hwnd->pClass->nControl != CONTROL_DIALOG)
        return;
    if (hwnd->img.size() == size)
        return;
    // A painter must not stay active on an image that is about to be replaced.
    endPaintersOn(&hwnd->img);
    QImage img(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Qt wants dots per metre: 96 dpi / 0.0254 + 0.5 gives 3780.
    int nDpm = (int)(displayDpi() / 0.0254 + 0.5);
    img.setDotsPerMeterX(nDpm);
    img.setDotsPerMeterY(nDpm);
    QSize old = hwnd->img.size();
    if (!hwnd->img.isNull() && !img.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, hwnd->img);
    }
    hwnd->img = img;
    hwnd->rgnInvalid &= QRect(QPoint(0, 0), size);
    // A full repaint is due only if the dimension the class cares about has changed, or there was
    // no picture to keep.
    bool bWhole = (bHRedraw && size.width() != old.width()) ||
                  (bVRedraw && size.height() != old.height()) || old.isEmpty();
    if (bWhole) {
        invalidate(hwnd, nullptr, TRUE);
        return;
    }
    // Growing from 100x50 to 120x60 leaves a strip 20 wide at the right and one 10 high at the
    // bottom. Shrinking leaves nothing to paint.
    QRegion rgnNew = QRegion(QRect(QPoint(0, 0), size)) - QRegion(QRect(QPoint(0, 0), old));
    if (!rgnNew.isEmpty()) {
        hwnd->rgnInvalid += rgnNew;
        hwnd->bErase = true;
    }
}

// A hidden or minimized window keeps its invalid region, so the painting is put off and not lost.
bool needsPaint(HWND hwnd) {
    return hwnd->pSurface && !hwnd->rgnInvalid.isEmpty() && IsWindowVisible(hwnd) &&
           !(hwnd->dwStyle & WS_MINIMIZE);
}

void flushToScreen(HWND hwnd, const QRect &rc) {
    if (isLive(hwnd) && hwnd->pSurface && !rc.isEmpty())
        hwnd->pSurface->update(rc);
}

} // namespace platform

using namespace platform;

BOOL InvalidateRect(HWND hwnd, const RECT *prc, BOOL bErase) {
    // Only this public call is reported to the desktop; invalidations from within the platform go
    // straight to invalidate.
    desktop().windowCall("InvalidateRect", hwnd, bErase, 0);
    return invalidate(hwnd, prc, bErase);
}

namespace platform {

BOOL invalidate(HWND hwnd, const RECT *prc, BOOL bErase) {
    if (!isLive(hwnd))
        return FALSE;
    // Without a surface there is no region to keep, so a Qt widget is asked to repaint itself.
    if (!hwnd->pSurface) {
        if (hwnd->pWidget)
            hwnd->pWidget->update();
        return TRUE;
    }
    QRect rc = requested(hwnd, prc);
    if (!rc.isEmpty()) {
        hwnd->rgnInvalid += rc;
        // The flag only accumulates: a later call with bErase FALSE does not take back an erase
        // already asked for.
        if (bErase)
            hwnd->bErase = true;
    }
    return TRUE;
}

} // namespace platform

BOOL ValidateRect(HWND hwnd, const RECT *prc) {
    if (!isLive(hwnd))
        return FALSE;
    if (!prc) {
        hwnd->rgnInvalid = QRegion();
        hwnd->bErase = false;
        return TRUE;
    }
    hwnd->rgnInvalid -= toQRect(*prc);
    // While some part is still invalid, a pending erase stays pending.
    if (hwnd->rgnInvalid.isEmpty())
        hwnd->bErase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT *prc, BOOL) {
    RECT rc{0, 0, 0, 0};
    BOOL bAny = isLive(hwnd) && !hwnd->rgnInvalid.isEmpty();
    if (bAny)
        rc = toRECT(hwnd->rgnInvalid.boundingRect());
    if (prc)
        *prc = rc;
    return bAny;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!isLive(hwnd))
        return FALSE;
    // Calls the procedure directly, so the painting is done before this returns.
    if (needsPaint(hwnd))
        callProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *pPaint) {
    if (!pPaint)
        return nullptr;
    *pPaint = PAINTSTRUCT{};
    if (!isLive(hwnd))
        return nullptr;
    QRegion rgn = hwnd->rgnInvalid & clientQRect(hwnd);
    HDC hdc = makeWindowDC(hwnd, true, rgn);
    pPaint->hdc = hdc;
    pPaint->rcPaint = toRECT(rgn.boundingRect());
    if (rgn.isEmpty())
        pPaint->rcPaint = RECT{0, 0, 0, 0};
    // Region and flag are cleared before WM_ERASEBKGND is sent, so whatever the handler
    // invalidates is kept for the next paint.
    bool bErase = hwnd->bErase;
    hwnd->rgnInvalid = QRegion();
    hwnd->bErase = false;
    // A zero answer means the background was not erased, and fErase leaves that to the painter.
    if (bErase)
        pPaint->fErase = callProc(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) == 0;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *pPaint) {
    if (!pPaint)
        return FALSE;
    // A DC that has already been freed is left alone.
    if (isLiveDC(pPaint->hdc))
        freeDC(pPaint->hdc);
    (void)hwnd;
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    ensureApp();
    // No window means the whole display, for which an information context is returned.
    if (!hwnd)
        return CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!isLive(hwnd))
        return nullptr;
    return makeWindowDC(hwnd, false, QRegion());
}

int ReleaseDC(HWND, HDC hdc) {
    if (!isLiveDC(hdc))
        return 0;
    freeDC(hdc);
    return 1;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT *prcScroll, const RECT *prcClip) {
    if (!isLive(hwnd) || !hwnd->pSurface)
        return FALSE;
    if (dx == 0 && dy == 0)
        return TRUE;
    QRect rcClient = clientQRect(hwnd);
    QRect rcScroll = requested(hwnd, prcScroll);
    QRect rcClip = requested(hwnd, prcClip);
    // Pixels from outside the clip that land inside it are drawn; nothing lands outside it.
    QRect rcSource = rcScroll;
    endPaintersOn(&hwnd->img);
    movePixels(hwnd->img, rcSource, dx, dy, rcClip);
    // What was invalid moves with its pixels; the band nothing moved into needs painting.
    QRegion rgnInside = hwnd->rgnInvalid & rcSource;
    QRegion rgnMoved = (rgnInside.translated(dx, dy) & rcClip);
    hwnd->rgnInvalid = (hwnd->rgnInvalid - (QRegion(rcSource) & rcClip)) + rgnMoved;
    QRegion rgnUncovered = (QRegion(rcSource) & rcClip) - QRegion(rcSource.translated(dx, dy));
    if (!rgnUncovered.isEmpty()) {
        hwnd->rgnInvalid += rgnUncovered;
        hwnd->bErase = true;
    }
    hwnd->rgnInvalid &= rcClient;
    // Child windows move along only when the whole client area scrolls, not when a rectangle was
    // given.
    if (!prcScroll) {
        for (HWND w : allWindows())
            if (w->hwndParent == hwnd && (w->dwStyle & WS_CHILD))
                SetWindowPos(w, nullptr, w->rcWindow.left + dx, w->rcWindow.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Only pixels inside the clip can have changed, so no more than that is refreshed.
    flushToScreen(hwnd, rcClip);
    return TRUE;
}
