// Windows as the tests look at them: their backing images and invalid regions, the recording
// DC, the layer's shortcuts, the GDI objects that exist, the screen; and the window manager's
// own changes (moves, sizes, minimizing, maximizing, the frames it gives).
#include "platform/testing/desktops.h"

#include "platform/gdi.h"
#include "platform/widgets.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

using namespace platform;

namespace {

bool s_bFramesMadeUp = false; // a test made up frames since the last reset
SeenFrames s_realFrames;      // what the real desktop had taught until then

} // namespace

void platform::forgetMadeUpFrames() {
    if (s_bFramesMadeUp)
        seenFrames() = s_realFrames;
    s_bFramesMadeUp = false;
}

// ---- Painting and drawing ----

COLORREF TestWindowPixel(HWND hwnd, int x, int y) {
    if (!isLive(hwnd) || !hwnd->img.valid(x, y))
        return CLR_INVALID;
    endPaintersOn(&hwnd->img);
    return fromQColor(QColor(hwnd->img.pixel(x, y)));
}

RECT TestInvalidRect(HWND hwnd) {
    RECT rc{0, 0, 0, 0};
    GetUpdateRect(hwnd, &rc, FALSE);
    return rc;
}

void TestRecordDrawing(bool bOn) {
    if (bOn)
        script().draws.clear();
    script().bRecordDrawing = bOn;
}

const std::vector<TestDrawCall> &TestDrawLog() {
    return script().draws;
}

void TestShapeAllText(bool bOn) {
    watched().bShapeAllText = bOn;
}

void TestCopyScrolledPixels(bool bOn) {
    watched().bCopyScrolledPixels = bOn;
}

int TestGdiObjectCount() {
    return (int)(liveDCs().size() + madeObjects().size());
}

void TestSetScreenSize(int nWidth, int nHeight) {
    script().rcScreen = QRect(0, 0, nWidth, nHeight);
}

void TestSetDisplayBits(int nBits) {
    g_nDisplayBits = nBits;
}

// ---- The desktop's own changes ----

void TestDesktopMoveWindow(HWND hwnd, int x, int y, int cx, int cy) {
    if (!isLive(hwnd) || !hwnd->pFrame)
        return;
    QRect rc = QRect(x, y, cx, cy).marginsRemoved(frameMargins(hwnd));
    if (!(hwnd->dwStyle & WS_THICKFRAME))
        hwnd->pFrame->setFixedSize(rc.size());
    hwnd->pFrame->setGeometry(rc);
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

void TestDesktopMinimize(HWND hwnd, bool bMinimized) {
    if (!isLive(hwnd) || !hwnd->pFrame)
        return;
    if (bMinimized)
        hwnd->pFrame->showMinimized();
    else
        hwnd->pFrame->showNormal();
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

void TestDesktopMaximize(HWND hwnd) {
    if (!isLive(hwnd) || !hwnd->pFrame)
        return;
    hwnd->pFrame->showMaximized();
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

bool TestEmbedded(HWND hwnd) {
    return isLive(hwnd) && hwnd->bEmbedded;
}

void TestDesktopFrame(HWND hwnd, int nLeft, int nTop, int nRight, int nBottom) {
    if (!isLive(hwnd) || !hwnd->pFrame)
        return;
    if (!s_bFramesMadeUp) {
        s_bFramesMadeUp = true;
        s_realFrames = seenFrames();
    }
    std::vector<std::pair<HWND, QMargins>> &frames = script().frames;
    QMargins m(nLeft, nTop, nRight, nBottom);
    auto it =
        std::find_if(frames.begin(), frames.end(), [hwnd](auto &f) { return f.first == hwnd; });
    if (it != frames.end())
        it->second = m;
    else
        frames.push_back({hwnd, m});
    deferSystem([hwnd] { frameChangedBySystem(hwnd); });
}

RECT TestQtRect(HWND hwnd) {
    if (!isLive(hwnd) || !hwnd->pWidget)
        return RECT{0, 0, 0, 0};
    QWidget *pWidget = hwnd->pWidget;
    QRect rc = pWidget->isWindow() ? pWidget->geometry()
                                   : QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
    return toRECT(rc);
}

int TestQtWindowCount() {
    return QGuiApplication::instance() ? (int)QGuiApplication::allWindows().size() : 0;
}
