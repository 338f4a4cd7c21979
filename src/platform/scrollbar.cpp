// The standard scroll bars of a top-level window, on Qt scroll bars that never move by
// themselves: they report the user's actions, and the program sets the position.
#include "platform/widgets.h"

#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

bool s_bSetting = false; // the layer itself is changing a bar, not the user
int s_nDepth = 0;        // bars shown or hidden from inside the WM_SIZE that showing one sent

ScrollBarState &barState(HWND hwnd, int nBar) {
    return nBar == SB_VERT ? hwnd->sbVert : hwnd->sbHorz;
}

DWORD styleBit(int nBar) {
    return nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// Actions with no scroll code give -1, for which the handler in makeBar posts nothing.
int codeOf(int nAction) {
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    }
    return -1;
}

// Copies the stored state into the Qt bar. A range may be given backwards, so 100 to 0 reaches Qt
// as 0 to 100. The flag stays up throughout because setRange and setValue can emit valueChanged,
// whose handler would otherwise call back in here.
void setQtValue(QScrollBar *pBar, const ScrollBarState &st) {
    s_bSetting = true;
    pBar->setRange(std::min(st.nMin, st.nMax), std::max(st.nMin, st.nMax));
    pBar->setValue(st.nPos);
    pBar->setSliderPosition(st.nPos);
    s_bSetting = false;
}

// The frame widget is the bar's parent and so deletes it. The handlers capture the bare window
// handle, which is why each one checks isLive before touching the state.
QScrollBar *makeBar(HWND hwnd, int nBar) {
    Qt::Orientation o = nBar == SB_VERT ? Qt::Vertical : Qt::Horizontal;
    QScrollBar *pBar = new QScrollBar(o, hwnd->pFrame);
    pBar->setFocusPolicy(Qt::NoFocus);
    UINT uMsg = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    QObject::connect(pBar, &QAbstractSlider::actionTriggered, pBar,
                     [hwnd, nBar, pBar, uMsg](int a) {
                         if (!isLive(hwnd) || s_bSetting)
                             return;
                         int nCode = codeOf(a);
                         // A drag reports where the thumb is now; every other action reports the
                         // stored position, since the program works out the step itself.
                         int nPos = a == QAbstractSlider::SliderMove ? pBar->sliderPosition()
                                                                     : barState(hwnd, nBar).nPos;
                         if (nCode >= 0)
                             PostMessage(hwnd, uMsg, (WPARAM)nCode, MAKELPARAM(nPos, 0));
                         // Qt emits actionTriggered after moving the slider position but before
                         // taking it over as the value, so putting it back here cancels the step.
                         // With 10 stored, a line down moves the slider to 11, posts SB_LINEDOWN
                         // with 10 and returns to 10 until the program calls SetScrollPos.
                         if (a != QAbstractSlider::SliderMove)
                             pBar->setSliderPosition(barState(hwnd, nBar).nPos);
                     });
    QObject::connect(pBar, &QAbstractSlider::sliderReleased, pBar, [hwnd, nBar, pBar, uMsg] {
        if (!isLive(hwnd))
            return;
        // The dragged position must be read before setQtValue below puts the thumb back to the
        // stored one. The messages are only posted, so the program answers them later.
        PostMessage(hwnd, uMsg, SB_THUMBPOSITION, MAKELPARAM(pBar->sliderPosition(), 0));
        PostMessage(hwnd, uMsg, SB_ENDSCROLL, 0);
        setQtValue(pBar, barState(hwnd, nBar));
    });
    // Undoes a value change that came without the thumb being held. During a drag the thumb may
    // follow the pointer, and the release handler settles it.
    QObject::connect(pBar, &QAbstractSlider::valueChanged, pBar, [hwnd, nBar, pBar](int) {
        if (isLive(hwnd) && !s_bSetting && !pBar->isSliderDown())
            setQtValue(pBar, barState(hwnd, nBar));
    });
    return pBar;
}

QScrollBar *qtBar(HWND hwnd, int nBar) {
    if (!hwnd->pFrame)
        return nullptr;
    // A reference to the frame's own pointer, so that the bar made on first use is remembered
    // there.
    QScrollBar *&pBar = nBar == SB_VERT ? hwnd->pFrame->m_pVScroll : hwnd->pFrame->m_pHScroll;
    if (!pBar)
        pBar = makeBar(hwnd, nBar);
    return pBar;
}

// The style bit is the record of whether a bar is shown, and it changes before recalcFrame so that
// nested calls see the new state. Depths 0 to 4 go through; a sixth nested call returns at once.
// The program may run inside recalcFrame, so callers check isLive again afterwards.
void setShown(HWND hwnd, int nBar, bool bShow) {
    DWORD dwBit = styleBit(nBar);
    // A window whose ranges depend on its size can make its bars come and go in turn; after a
    // few rounds the bars stay as they are rather than the calls nesting without end.
    if (((hwnd->dwStyle & dwBit) != 0) == bShow || s_nDepth > 4)
        return;
    if (bShow)
        hwnd->dwStyle |= dwBit;
    else
        hwnd->dwStyle &= ~dwBit;
    s_nDepth++;
    recalcFrame(hwnd, false, false);
    s_nDepth--;
}

// SB_BOTH is refused here; only ShowScrollBar takes it, by splitting it in two.
bool validBar(HWND hwnd, int nBar) {
    return isLive(hwnd) && (nBar == SB_VERT || nBar == SB_HORZ);
}

} // namespace

int scrollBarExtent() {
    ensureApp();
    static QScrollBar *pProbe = nullptr;
    if (!pProbe)
        pProbe = new QScrollBar(Qt::Vertical);
    return pProbe->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pProbe);
}

// The bars lie just outside the client area. For a client at 0,0 of 300 by 200, the vertical bar
// starts at x 300 and the horizontal one at y 200; QRect::right() would give 299. A minimized
// window hides its bars but keeps their style bits.
void layoutScrollBars(HWND hwnd, const QRect &rcClient) {
    FrameWidget *pFrame = hwnd->pFrame;
    if (!pFrame)
        return;
    int n = scrollBarExtent();
    bool bMinimized = (hwnd->dwStyle & WS_MINIMIZE) != 0;
    bool bVert = (hwnd->dwStyle & WS_VSCROLL) && !bMinimized;
    bool bHorz = (hwnd->dwStyle & WS_HSCROLL) && !bMinimized;
    if (bVert) {
        QScrollBar *pBar = qtBar(hwnd, SB_VERT);
        pBar->setGeometry(rcClient.left() + rcClient.width(), rcClient.top(), n, rcClient.height());
        setQtValue(pBar, hwnd->sbVert);
        pBar->show();
    } else if (pFrame->m_pVScroll)
        pFrame->m_pVScroll->hide();
    if (bHorz) {
        QScrollBar *pBar = qtBar(hwnd, SB_HORZ);
        pBar->setGeometry(rcClient.left(), rcClient.top() + rcClient.height(), rcClient.width(), n);
        setQtValue(pBar, hwnd->sbHorz);
        pBar->show();
    } else if (pFrame->m_pHScroll)
        pFrame->m_pHScroll->hide();
}

} // namespace platform

using namespace platform;

BOOL SetScrollRange(HWND hwnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (!validBar(hwnd, nBar))
        return FALSE;
    ScrollBarState &st = barState(hwnd, nBar);
    st.nMin = nMinPos;
    st.nMax = nMaxPos;
    // Pulls the position into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
    // std::clamp needs its bounds in order, hence the min and max.
    st.nPos = std::clamp(st.nPos, std::min(nMinPos, nMaxPos), std::max(nMinPos, nMaxPos));
    // An empty range, both ends equal, hides the bar.
    setShown(hwnd, nBar, nMinPos != nMaxPos);
    // The window may have been destroyed while its frame was recalculated, and st refers into it.
    if (!isLive(hwnd))
        return TRUE;
    if (hwnd->pFrame && (hwnd->dwStyle & styleBit(nBar)))
        setQtValue(qtBar(hwnd, nBar), st);
    (void)bRedraw;
    return TRUE;
}

// For an invalid window or bar both results are set to 0 and FALSE is returned. Either pointer may
// be null.
BOOL GetScrollRange(HWND hwnd, int nBar, int *pnMinPos, int *pnMaxPos) {
    int nMin = 0, nMax = 0;
    if (validBar(hwnd, nBar)) {
        nMin = barState(hwnd, nBar).nMin;
        nMax = barState(hwnd, nBar).nMax;
    }
    if (pnMinPos)
        *pnMinPos = nMin;
    if (pnMaxPos)
        *pnMaxPos = nMax;
    return validBar(hwnd, nBar);
}

// Returns the previous position, or 0 for an invalid bar. The new one is clamped, so 120 in a
// range of 0 to 100 is stored as 100. A hidden bar only has its state updated; layoutScrollBars
// copies that to Qt when the bar is shown.
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL) {
    if (!validBar(hwnd, nBar))
        return 0;
    ScrollBarState &st = barState(hwnd, nBar);
    int nOld = st.nPos;
    st.nPos = std::clamp(nPos, std::min(st.nMin, st.nMax), std::max(st.nMin, st.nMax));
    if (hwnd->pFrame && (hwnd->dwStyle & styleBit(nBar)))
        setQtValue(qtBar(hwnd, nBar), st);
    return nOld;
}

int GetScrollPos(HWND hwnd, int nBar) {
    return validBar(hwnd, nBar) ? barState(hwnd, nBar).nPos : 0;
}

BOOL ShowScrollBar(HWND hwnd, int nBar, BOOL bShow) {
    if (!isLive(hwnd))
        return FALSE;
    if (nBar == SB_VERT || nBar == SB_BOTH)
        setShown(hwnd, SB_VERT, bShow);
    // Changing the vertical bar can let the program destroy the window, so it is checked again.
    if (isLive(hwnd) && (nBar == SB_HORZ || nBar == SB_BOTH))
        setShown(hwnd, SB_HORZ, bShow);
    return TRUE;
}
