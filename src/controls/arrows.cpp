// Our own arrow pictures, drawn in code at the system's scroll-bar arrow size: a framed button
// face with a solid triangle, raised (normal), sunk with the triangle shifted down and right
// (pressed), or raised with an engraved gray triangle (inactive).
#include "controls/arrows.h"

#include <algorithm>

namespace {

enum Direction { DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT };
enum Look { LOOK_NORMAL, LOOK_PRESSED, LOOK_INACTIVE };

struct ArrowPicture {
    int nObmId;
    Direction dir;
    Look look;
};

const ArrowPicture s_arrowPictures[] = {
    {OBM_UPARROW, DIR_UP, LOOK_NORMAL},      {OBM_DNARROW, DIR_DOWN, LOOK_NORMAL},
    {OBM_LFARROW, DIR_LEFT, LOOK_NORMAL},    {OBM_RGARROW, DIR_RIGHT, LOOK_NORMAL},
    {OBM_UPARROWD, DIR_UP, LOOK_PRESSED},    {OBM_DNARROWD, DIR_DOWN, LOOK_PRESSED},
    {OBM_LFARROWD, DIR_LEFT, LOOK_PRESSED},  {OBM_RGARROWD, DIR_RIGHT, LOOK_PRESSED},
    {OBM_UPARROWI, DIR_UP, LOOK_INACTIVE},   {OBM_DNARROWI, DIR_DOWN, LOOK_INACTIVE},
    {OBM_LFARROWI, DIR_LEFT, LOOK_INACTIVE}, {OBM_RGARROWI, DIR_RIGHT, LOOK_INACTIVE},
};

const ArrowPicture *findPicture(int nObmId) {
    for (const ArrowPicture &picture : s_arrowPictures)
        if (picture.nObmId == nObmId)
            return &picture;
    return nullptr;
}

bool isVertical(Direction dir) {
    return dir == DIR_UP || dir == DIR_DOWN;
}

// System colour brushes belong to the system: they are used here, never deleted.
void fill(HDC hdc, int left, int top, int right, int bottom, int nSysColor) {
    RECT rc{left, top, right, bottom};
    FillRect(hdc, &rc, GetSysColorBrush(nSysColor));
}

void drawFace(HDC hdc, int w, int h, Look look) {
    fill(hdc, 0, 0, w, h, COLOR_BTNFACE);
    RECT rc{0, 0, w, h};
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (look == LOOK_PRESSED) {
        fill(hdc, 1, 1, w - 1, 2, COLOR_BTNSHADOW);
        fill(hdc, 1, 1, 2, h - 1, COLOR_BTNSHADOW);
        return;
    }
    fill(hdc, 1, 1, w - 2, 2, COLOR_BTNHIGHLIGHT);
    fill(hdc, 1, 1, 2, h - 2, COLOR_BTNHIGHLIGHT);
    // Two pixels of shadow below and to the right, as the system's raised buttons have.
    fill(hdc, 1, h - 2, w - 1, h - 1, COLOR_BTNSHADOW);
    fill(hdc, 2, h - 3, w - 1, h - 2, COLOR_BTNSHADOW);
    fill(hdc, w - 2, 1, w - 1, h - 1, COLOR_BTNSHADOW);
    fill(hdc, w - 3, 2, w - 2, h - 1, COLOR_BTNSHADOW);
}

// A solid triangle pointing dir, centred on the face above its shadow, moved by dx, dy.
void drawTriangle(HDC hdc, int w, int h, Direction dir, int dx, int dy, int nSysColor) {
    int nSide = std::min(w, h);
    int nDepth = std::max(1, (nSide - 4) / 3); // rows from the tip to the base
    int xMid = (w - 2) / 2 + dx;
    int yMid = (h - 2) / 2 + dy;
    int xFirst = (w - 1 - nDepth) / 2 + dx;
    int yFirst = (h - 1 - nDepth) / 2 + dy;
    for (int i = 0; i < nDepth; i++) {
        bool bTipFirst = dir == DIR_UP || dir == DIR_LEFT;
        int nHalf = bTipFirst ? i : nDepth - 1 - i;
        if (isVertical(dir))
            fill(hdc, xMid - nHalf, yFirst + i, xMid + nHalf + 1, yFirst + i + 1, nSysColor);
        else
            fill(hdc, xFirst + i, yMid - nHalf, xFirst + i + 1, yMid + nHalf + 1, nSysColor);
    }
}

void drawPicture(HDC hdc, int w, int h, const ArrowPicture &picture) {
    drawFace(hdc, w, h, picture.look);
    switch (picture.look) {
    case LOOK_NORMAL:
        drawTriangle(hdc, w, h, picture.dir, 0, 0, COLOR_BTNTEXT);
        break;
    case LOOK_PRESSED:
        drawTriangle(hdc, w, h, picture.dir, 1, 1, COLOR_BTNTEXT);
        break;
    case LOOK_INACTIVE:
        drawTriangle(hdc, w, h, picture.dir, 1, 1, COLOR_BTNHIGHLIGHT);
        drawTriangle(hdc, w, h, picture.dir, 0, 0, COLOR_BTNSHADOW);
        break;
    }
}

} // namespace

SIZE fnArrowSize(int nObmId) {
    const ArrowPicture *pPicture = findPicture(nObmId);
    if (!pPicture)
        return SIZE{0, 0};
    if (isVertical(pPicture->dir))
        return SIZE{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL)};
    return SIZE{GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

HBITMAP fnCreateArrowBitmap(HDC hdc, int nObmId) {
    const ArrowPicture *pPicture = findPicture(nObmId);
    SIZE size = fnArrowSize(nObmId);
    if (!pPicture || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HBITMAP hbm = CreateCompatibleBitmap(hdc, size.cx, size.cy);
    HDC hdcPicture = CreateCompatibleDC(hdc);
    if (!hbm || !hdcPicture) {
        if (hbm)
            DeleteObject(hbm);
        if (hdcPicture)
            DeleteDC(hdcPicture);
        return nullptr;
    }
    HGDIOBJ hbmOld = SelectObject(hdcPicture, hbm);
    drawPicture(hdcPicture, size.cx, size.cy, *pPicture);
    SelectObject(hdcPicture, hbmOld);
    DeleteDC(hdcPicture);
    return hbm;
}
