// Rectangle arithmetic, MulDiv and the system metrics.
#include "platform/widgets.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

using namespace platform;

namespace {

// Measures a throwaway bar once and keeps the result. The application object must exist before a
// widget is created.
int menuBarHeight() {
    static int nHeight = 0;
    if (nHeight == 0) {
        ensureApp();
        QMenuBar bar;
        bar.setNativeMenuBar(false);
        // One entry makes the size hint that of a bar with text in it.
        bar.addMenu(QStringLiteral("&File"));
        // At least 1, because 0 means not yet measured.
        nHeight = std::max(bar.sizeHint().height(), 1);
    }
    return nHeight;
}

// Asks the style on each call, so the value follows a change of style.
int captionHeight() {
    ensureApp();
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

} // namespace

BOOL SetRect(RECT *prc, int left, int top, int right, int bottom) {
    if (!prc)
        return FALSE;
    *prc = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT *prc) {
    return SetRect(prc, 0, 0, 0, 0);
}

BOOL CopyRect(RECT *prcDst, const RECT *prcSrc) {
    if (!prcDst || !prcSrc)
        return FALSE;
    *prcDst = *prcSrc;
    return TRUE;
}

// Moves each edge outwards, so {10,10,20,20} with 2 and 3 becomes {8,7,22,23}; negative amounts
// shrink it.
BOOL InflateRect(RECT *prc, int dx, int dy) {
    if (!prc)
        return FALSE;
    prc->left -= dx;
    prc->top -= dy;
    prc->right += dx;
    prc->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(RECT *prc, int dx, int dy) {
    if (!prc)
        return FALSE;
    prc->left += dx;
    prc->right += dx;
    prc->top += dy;
    prc->bottom += dy;
    return TRUE;
}

// Null, zero-sized and inverted rectangles all count as empty.
BOOL IsRectEmpty(const RECT *prc) {
    return !prc || prc->right <= prc->left || prc->bottom <= prc->top;
}

// Compares edges only, so two empty rectangles at different places differ, and null equals
// nothing, not even null.
BOOL EqualRect(const RECT *prc1, const RECT *prc2) {
    return prc1 && prc2 && prc1->left == prc2->left && prc1->top == prc2->top &&
           prc1->right == prc2->right && prc1->bottom == prc2->bottom;
}

// Right and bottom are exclusive: {0,0,10,10} contains (9,9) but not (10,10).
BOOL PtInRect(const RECT *prc, POINT pt) {
    return prc && pt.x >= prc->left && pt.x < prc->right && pt.y >= prc->top && pt.y < prc->bottom;
}

BOOL IntersectRect(RECT *prcDst, const RECT *prc1, const RECT *prc2) {
    if (!prcDst || !prc1 || !prc2)
        return FALSE;
    // Built in a local so that prcDst may be one of the sources. Rectangles that only touch, such
    // as {0,0,10,10} and {10,0,20,10}, give zero width and count as disjoint.
    RECT rc{std::max(prc1->left, prc2->left), std::max(prc1->top, prc2->top),
            std::min(prc1->right, prc2->right), std::min(prc1->bottom, prc2->bottom)};
    if (IsRectEmpty(&rc)) {
        SetRectEmpty(prcDst);
        return FALSE;
    }
    *prcDst = rc;
    return TRUE;
}

BOOL UnionRect(RECT *prcDst, const RECT *prc1, const RECT *prc2) {
    if (!prcDst || !prc1 || !prc2)
        return FALSE;
    // An empty rectangle is ignored; otherwise its coordinates would stretch the union.
    if (IsRectEmpty(prc1))
        *prcDst = *prc2;
    else if (IsRectEmpty(prc2))
        *prcDst = *prc1;
    else
        *prcDst = RECT{std::min(prc1->left, prc2->left), std::min(prc1->top, prc2->top),
                       std::max(prc1->right, prc2->right), std::max(prc1->bottom, prc2->bottom)};
    return !IsRectEmpty(prcDst);
}

// Cuts only when the rest is still one rectangle, meaning the overlap spans the full width or
// height and touches an edge. {0,0,10,10} minus {0,0,10,4} gives {0,4,10,10}, while minus
// {0,0,5,5} leaves it unchanged. When prc2 covers prc1 entirely, the first branch leaves zero
// height and the result is FALSE.
BOOL SubtractRect(RECT *prcDst, const RECT *prc1, const RECT *prc2) {
    if (!prcDst || !prc1 || !prc2)
        return FALSE;
    RECT rc = *prc1;
    RECT rcCut;
    if (IntersectRect(&rcCut, prc1, prc2)) {
        bool bFullWidth = rcCut.left == rc.left && rcCut.right == rc.right;
        bool bFullHeight = rcCut.top == rc.top && rcCut.bottom == rc.bottom;
        if (bFullWidth && rcCut.top == rc.top)
            rc.top = rcCut.bottom;
        else if (bFullWidth && rcCut.bottom == rc.bottom)
            rc.bottom = rcCut.top;
        else if (bFullHeight && rcCut.left == rc.left)
            rc.left = rcCut.right;
        else if (bFullHeight && rcCut.right == rc.right)
            rc.right = rcCut.left;
    }
    *prcDst = rc;
    return !IsRectEmpty(&rc);
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    // The product is taken in 64 bits, as it can exceed an int even when the quotient fits.
    long long n = (long long)nNumber * nNumerator;
    long long d = nDenominator;
    bool bNegative = (n < 0) != (d < 0);
    // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 3 / 2 is (21 + 1)
    // / 2 = 11, and -7 gives -11.
    long long q = ((n < 0 ? -n : n) + (d < 0 ? -d : d) / 2) / (d < 0 ? -d : d);
    long long r = bNegative ? -q : q;
    // A result outside the int range returns -1, as does a zero divisor; a true quotient of -1
    // looks the same to the caller.
    if (r > 0x7FFFFFFFLL || r < -0x7FFFFFFFLL - 1)
        return -1;
    return (int)r;
}

int GetSystemMetrics(int nIndex) {
    QRect rc = screenRect();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return rc.width();
    case SM_CYSCREEN:
        return rc.height();
    case SM_CYFULLSCREEN:
        // Only the caption is taken off; a menu bar is not accounted for.
        return rc.height() - captionHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return scrollBarExtent();
    case SM_CYCAPTION:
        return captionHeight();
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return menuBarHeight();
    }
    // An index not listed above yields 0.
    return 0;
}
