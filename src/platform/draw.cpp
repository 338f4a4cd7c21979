// Lines, rectangles, fills and single pixels.
#include "platform/gdi.h"

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// A one-pixel line leaves out its end point, as the system's do. A level or upright one is the
// row or column of pixels it covers, filled: the text engine's line drawing cost many times a
// fill of the same pixels, and controls draw their frames and faces from such lines. Diagonal
// lines are stepped here so that the end point can be left out too.
void thinLine(QPainter *p, const QColor &c, QPoint a, QPoint b) {
    int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dx == 0 && dy == 0)
        return;
    // The fill starts at the leftmost pixel drawn, whichever way the line runs. From x = 10 to x =
    // 4 it starts at 5 and is 6 wide, covering 5 to 10 and leaving out 4.
    if (dy == 0) {
        p->fillRect(QRect(dx > 0 ? a.x() : b.x() + 1, a.y(), std::abs(dx), 1), c);
        return;
    }
    if (dx == 0) {
        p->fillRect(QRect(a.x(), dy > 0 ? a.y() : b.y() + 1, 1, std::abs(dy)), c);
        return;
    }
    p->setPen(QPen(c, 0));
    // One point is drawn for each step along the longer axis, so there are no gaps, and stopping
    // before nSteps omits the end point. From (0,0) to (4,2) the points are (0,0), (1,1), (2,1)
    // and (3,2).
    int nSteps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < nSteps; i++)
        p->drawPoint(a.x() + (int)std::lround((double)dx * i / nSteps),
                     a.y() + (int)std::lround((double)dy * i / nSteps));
}

QPen qpen(PenImpl *pPen) {
    if (pPen->nStyle == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(toQColor(pPen->cr));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform. Wider pens get a flat cap
    // because Qt's default square cap would run past both ends by half the width.
    pen.setWidth(pPen->nWidth <= 1 ? 0 : pPen->nWidth);
    if (pPen->nWidth > 1)
        pen.setCapStyle(Qt::FlatCap);
    if (pPen->nStyle == PS_DASH)
        pen.setStyle(Qt::DashLine);
    else if (pPen->nStyle == PS_DOT)
        pen.setStyle(Qt::DotLine);
    return pen;
}

void drawLine(HDC hdc, QPoint a, QPoint b) {
    // Reported before the tests below, so a line counts as drawn even with a null pen or no
    // painter.
    drawn("LineTo", hdc, a.x(), a.y(), b.x(), b.y());
    QPainter *p = painterOf(hdc);
    PenImpl *pPen = penOf(hdc);
    if (!p || pPen->nStyle == PS_NULL)
        return;
    if (pPen->nWidth <= 1 && pPen->nStyle == PS_SOLID) {
        thinLine(p, toQColor(pPen->cr), a, b);
    } else {
        p->setPen(qpen(pPen));
        p->drawLine(a, b);
    }
    // A wide pen covers pixels on both sides of the line, so the dirty area grows by the full pen
    // width, and by at least one pixel.
    int n = std::max(pPen->nWidth, 1);
    markDirty(hdc, QRect(a, b).normalized().adjusted(-n, -n, n, n));
}

} // namespace

} // namespace platform

using namespace platform;

BOOL MoveToEx(HDC hdc, int x, int y, POINT *pptOld) {
    if (!isLiveDC(hdc))
        return FALSE;
    if (pptOld)
        *pptOld = hdc->ptCur;
    hdc->ptCur = POINT{x, y};
    return TRUE;
}

// Returns the old position packed into two 16-bit halves, or 0 for a dead DC.
DWORD MoveTo(HDC hdc, int x, int y) {
    POINT pt{0, 0};
    MoveToEx(hdc, x, y, &pt);
    return (DWORD)MAKELONG(pt.x, pt.y);
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!isLiveDC(hdc))
        return FALSE;
    drawLine(hdc, QPoint(hdc->ptCur.x, hdc->ptCur.y), QPoint(x, y));
    // The position moves on even when the pen draws nothing, so a chain of LineTo calls keeps its
    // shape.
    hdc->ptCur = POINT{x, y};
    return TRUE;
}

// Draws from point to point without using or changing the current position. With a thin solid pen
// each segment omits its end, which the next one draws as its start; the very last point stays
// undrawn.
BOOL Polyline(HDC hdc, const POINT *ppt, int nCount) {
    if (!isLiveDC(hdc) || !ppt || nCount < 2)
        return FALSE;
    for (int i = 1; i < nCount; i++)
        drawLine(hdc, QPoint(ppt[i - 1].x, ppt[i - 1].y), QPoint(ppt[i].x, ppt[i].y));
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!isLiveDC(hdc))
        return FALSE;
    drawn("Rectangle", hdc, left, top, right, bottom, nullptr, hdc->hBrush);
    QPainter *p = painterOf(hdc);
    // An empty or inverted rectangle draws nothing, yet the call succeeds.
    if (!p || right <= left || bottom <= top)
        return TRUE;
    PenImpl *pPen = penOf(hdc);
    QColor c;
    bool bFill = brushColor(hdc->hBrush, &c);
    if (pPen->nStyle == PS_NULL) {
        // Without a pen the system fills one pixel less on the right and at the bottom.
        if (bFill)
            p->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), c);
    } else {
        // The right and bottom edges are exclusive, and the fill leaves a one-pixel border for the
        // frame: (0,0,10,6) is filled from (1,1), 8 wide and 4 high.
        if (bFill)
            p->fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), c);
        if (pPen->nWidth <= 1 && pPen->nStyle == PS_SOLID) {
            // The frame's four sides, filled, as thinLine fills its lines.
            QColor cPen = toQColor(pPen->cr);
            int w = right - left, h = bottom - top;
            p->fillRect(QRect(left, top, w, 1), cPen);
            p->fillRect(QRect(left, bottom - 1, w, 1), cPen);
            p->fillRect(QRect(left, top, 1, h), cPen);
            p->fillRect(QRect(right - 1, top, 1, h), cPen);
        } else {
            p->setPen(qpen(pPen));
            p->setBrush(Qt::NoBrush);
            // Qt's drawRect with a one-pixel pen covers one pixel more than the rectangle's size
            // each way, so the size is reduced by one.
            p->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        }
    }
    markDirty(hdc, QRect(left, top, right - left, bottom - top));
    return TRUE;
}

int FillRect(HDC hdc, const RECT *prc, HBRUSH hbr) {
    if (!isLiveDC(hdc) || !prc)
        return 0;
    drawn("FillRect", hdc, prc->left, prc->top, prc->right, prc->bottom, nullptr, hbr);
    QColor c;
    // A printer DC has its fills passed to printerFill and does not go through the painter or the
    // dirty area.
    if (hdc->kind == DC::PRINTER) {
        if (brushColor(hbr, &c))
            printerFill(hdc, toQRect(*prc), fromQColor(c));
        return 1;
    }
    QPainter *p = painterOf(hdc);
    if (!p || !brushColor(hbr, &c))
        return 1;
    QRect rc = toQRect(*prc);
    p->fillRect(rc, c);
    markDirty(hdc, rc);
    return 1;
}

int FrameRect(HDC hdc, const RECT *prc, HBRUSH hbr) {
    if (!isLiveDC(hdc) || !prc)
        return 0;
    QColor c;
    QPainter *p = painterOf(hdc);
    if (!p || !brushColor(hbr, &c))
        return 1;
    QRect rc = toQRect(*prc);
    // Without this test an empty rectangle could still leave bars, since each side is filled with
    // a thickness of one.
    if (rc.isEmpty())
        return 1;
    p->fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), c);
    // QRect's bottom() and right() are the last row and column inside the rectangle, so all four
    // sides lie within it.
    p->fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), c);
    p->fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), c);
    p->fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), c);
    markDirty(hdc, rc);
    return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF crColor) {
    if (!isLiveDC(hdc))
        return CLR_INVALID;
    drawn("SetPixel", hdc, x, y, 0, 0);
    QPainter *p = painterOf(hdc);
    if (!p)
        return CLR_INVALID;
    p->fillRect(QRect(x, y, 1, 1), toQColor(crColor));
    markDirty(hdc, QRect(x, y, 1, 1));
    // The top byte is dropped, so the result is a plain colour that cannot be mistaken for
    // CLR_INVALID.
    return crColor & 0x00FFFFFF;
}

// Reads the device's image directly. A point outside the image or the clip region gives
// CLR_INVALID.
COLORREF GetPixel(HDC hdc, int x, int y) {
    QImage *pImage = deviceOf(hdc);
    if (!pImage || !pImage->valid(x, y))
        return CLR_INVALID;
    if (hdc->bClip && !hdc->rgnClip.contains(QPoint(x, y)))
        return CLR_INVALID;
    return fromQColor(QColor(pImage->pixel(x, y)));
}
