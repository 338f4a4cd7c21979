// Where windows are: outer and client rectangles, the non-client layout, moving, sizing,
// showing, minimizing; and the Qt widgets kept where the records say.
#include "platform/widgets.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TQ_WATCH_XCB 1
#endif

namespace platform {

namespace {

bool hasDesktopFrame(HWND hwnd) {
    return hwnd->pFrame && (hwnd->dwStyle & WS_CAPTION) == WS_CAPTION;
}

int frameKind(DWORD dwStyle) {
    return (dwStyle & WS_THICKFRAME) ? 1 : 0;
}

// Asks Qt what the desktop's frame around a shown window is. Until the window manager has
// reparented the window and published its extents, Qt finds no frame at all; a measurement
// of nothing is therefore no news, and the window keeps the frame it was placed with.
void learnFrame(HWND hwnd) {
    FrameWidget *pFrame = hwnd->pFrame;
    QWindow *pWindow = pFrame->windowHandle();
    if (!pWindow || !pFrame->isVisible() || pFrame->isMinimized())
        return;
    QMargins m = desktop().frameOf(hwnd, pWindow);
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return;
    hwnd->mFrame = m;
    hwnd->bFrameKnown = true;
    seenFrames().aKind[frameKind(hwnd->dwStyle)] = m;
}

// The parent-relative top-left corner of a window's outer rectangle for its widget.
QPoint widgetPos(HWND hwnd) {
    if (hwnd->dwStyle & WS_CHILD)
        return QPoint(hwnd->rcWindow.left, hwnd->rcWindow.top);
    if (hwnd->bEmbedded) {
        const QMargins &m = hwnd->hwndOwner->mPlaced;
        return hwnd->ptEmbed - QPoint(m.left(), m.top());
    }
    return QPoint(hwnd->rcWindow.left, hwnd->rcWindow.top);
}

bool liesOver(const RECT &rcInner, const RECT &rcOuter) {
    return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top &&
           rcInner.right <= rcOuter.right && rcInner.bottom <= rcOuter.bottom &&
           rcInner.right > rcInner.left && rcInner.bottom > rcInner.top;
}

// An owned plain popup lying over its owner's window goes inside the owner's Qt window, so that
// it moves and stacks with it; anywhere else it is a Qt window of its own.
void decideEmbedding(HWND hwnd) {
    if (!hwnd->pSurface || hwnd->pFrame || (hwnd->dwStyle & WS_CHILD))
        return;
    // A popup of no size shows nothing wherever it is: it stays where it was, so that a tip
    // hidden at 0 x 0 off the screen is not taken out of its owner and put back at every tip.
    if (hwnd->bEmbedded && (width(hwnd->rcWindow) <= 0 || height(hwnd->rcWindow) <= 0))
        return;
    HWND hwndOwner = hwnd->hwndOwner;
    bool bEmbed =
        isLive(hwndOwner) && hwndOwner->pFrame && liesOver(hwnd->rcWindow, hwndOwner->rcWindow);
    if (bEmbed)
        hwnd->ptEmbed = QPoint(hwnd->rcWindow.left - hwndOwner->rcWindow.left,
                               hwnd->rcWindow.top - hwndOwner->rcWindow.top);
    if (bEmbed == hwnd->bEmbedded)
        return;
    hwnd->bEmbedded = bEmbed;
    if (bEmbed)
        hwnd->pSurface->setParent(hwndOwner->pFrame, Qt::Widget);
    else
        hwnd->pSurface->setParent(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
}

void placeFrameParts(HWND hwnd) {
    FrameWidget *pFrame = hwnd->pFrame;
    const QMargins &m = hwnd->mPlaced;
    QRect rcClient = toQRect(hwnd->rcClient).translated(-m.left(), -m.top());
    if (pFrame->m_pMenuBar) {
        int nMenu = GetSystemMetrics(SM_CYMENU);
        pFrame->m_pMenuBar->setGeometry(
            pFrame->m_nOwnBorder, pFrame->m_nOwnBorder,
            width(hwnd->rcWindow) - m.left() - m.right() - 2 * pFrame->m_nOwnBorder, nMenu);
    }
    layoutScrollBars(hwnd, rcClient);
    if (hwnd->dwStyle & WS_MINIMIZE)
        return;
    hwnd->pSurface->setGeometry(rcClient);
}

void placeFrame(HWND hwnd) {
    FrameWidget *pFrame = hwnd->pFrame;
    QMargins m = frameMargins(hwnd);
    bool bNewFrame = m != hwnd->mPlaced;
    hwnd->mPlaced = m;
    QRect rc = toQRect(hwnd->rcWindow).marginsRemoved(m);
    if (!(hwnd->dwStyle & WS_MINIMIZE)) {
        if (!(hwnd->dwStyle & WS_THICKFRAME))
            pFrame->setFixedSize(std::max(rc.width(), 1), std::max(rc.height(), 1));
        else {
            pFrame->setMinimumSize(1, 1);
            pFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        if (pFrame->geometry() != rc)
            pFrame->setGeometry(rc);
    }
    placeFrameParts(hwnd);
    // The popups inside lie where they are on the screen, which is now elsewhere in the Qt
    // window; they may have been placed before it moved (the program moves them while the frame
    // is being calculated).
    if (bNewFrame)
        for (HWND w : allWindows())
            if (w->hwndOwner == hwnd && w->bEmbedded)
                placeWidgets(w);
}

void shiftEmbedded(HWND hwndOwner) {
    for (HWND w : allWindows()) {
        if (w->hwndOwner != hwndOwner || !w->bEmbedded)
            continue;
        int nWidth = width(w->rcWindow), nHeight = height(w->rcWindow);
        w->rcWindow.left = hwndOwner->rcWindow.left + w->ptEmbed.x();
        w->rcWindow.top = hwndOwner->rcWindow.top + w->ptEmbed.y();
        w->rcWindow.right = w->rcWindow.left + nWidth;
        w->rcWindow.bottom = w->rcWindow.top + nHeight;
    }
}

void setZOrder(HWND hwnd, HWND hwndAfter) {
    QWidget *pWidget = hwnd->pWidget;
    if (!pWidget)
        return;
    if (hwndAfter == HWND_TOP || hwndAfter == HWND_TOPMOST) {
        pWidget->raise();
        return;
    }
    if (hwndAfter == HWND_BOTTOM) {
        pWidget->lower();
        return;
    }
    if (isLive(hwndAfter) && hwndAfter->pWidget &&
        hwndAfter->pWidget->parentWidget() == pWidget->parentWidget() && pWidget->parentWidget())
        pWidget->stackUnder(hwndAfter->pWidget);
}

void minimize(HWND hwnd) {
    if (hwnd->dwStyle & WS_MINIMIZE)
        return;
    hwnd->rcNormal = hwnd->rcWindow;
    hwnd->dwStyle |= WS_MINIMIZE;
    hwnd->rcClient = RECT{0, 0, 0, 0};
    if (hwnd->pFrame && (hwnd->dwStyle & WS_VISIBLE) && !hwnd->pFrame->isMinimized())
        hwnd->pFrame->showMinimized();
    hwnd->bSizeMoveSent = true;
    callProc(hwnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
}

void restore(HWND hwnd) {
    if (!(hwnd->dwStyle & WS_MINIMIZE))
        return;
    hwnd->dwStyle &= ~WS_MINIMIZE;
    if (hwnd->pFrame && hwnd->pFrame->isMinimized())
        hwnd->pFrame->showNormal();
    recalcFrame(hwnd, true, false);
    invalidate(hwnd, nullptr, TRUE);
}

} // namespace

// The window that takes the activation when the active one goes away or hides.
void passActivation(HWND hwnd) {
    if (GetActiveWindow() != hwnd)
        return;
    HWND hwndOwner = hwnd->hwndOwner;
    if (isLive(hwndOwner) && (hwndOwner->dwStyle & WS_VISIBLE) && IsWindowEnabled(hwndOwner) &&
        !hwndOwner->bDestroying) {
        activate(hwndOwner, WA_ACTIVE);
        return;
    }
    const std::vector<HWND> &v = allWindows();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        HWND w = *it;
        if (w != hwnd && isTopLevel(w) && w->pFrame && (w->dwStyle & WS_VISIBLE) &&
            !(w->dwStyle & (WS_DISABLED | WS_MINIMIZE)) && !w->bDestroying) {
            activate(w, WA_ACTIVE);
            return;
        }
    }
    activate(nullptr, WA_ACTIVE);
}

namespace {

void invalidateTree(HWND hwnd) {
    invalidate(hwnd, nullptr, TRUE);
    for (HWND w : allWindows())
        if (w->hwndParent == hwnd && (w->dwStyle & WS_CHILD) && (w->dwStyle & WS_VISIBLE))
            invalidateTree(w);
}

void reveal(HWND hwnd) {
    if (hwnd->dwStyle & WS_VISIBLE)
        return;
    callProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!isLive(hwnd))
        return;
    hwnd->dwStyle |= WS_VISIBLE;
    if (!hwnd->bSizeMoveSent)
        sendSizeMove(hwnd);
    if (!isLive(hwnd))
        return;
    placeWidgets(hwnd);
    invalidateTree(hwnd);
}

void conceal(HWND hwnd) {
    if (!(hwnd->dwStyle & WS_VISIBLE))
        return;
    callProc(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!isLive(hwnd))
        return;
    hwnd->dwStyle &= ~WS_VISIBLE;
    windowGone(hwnd);
    // The activation is passed on while the window is still shown: the desktop moves its focus
    // before the window goes, rather than choosing a window of its own when it finds the focus
    // gone with it.
    if (isTopLevel(hwnd))
        passActivation(hwnd);
    if (isLive(hwnd) && hwnd->pWidget && !(hwnd->dwStyle & WS_VISIBLE))
        hwnd->pWidget->hide();
}

} // namespace

int width(const RECT &rc) {
    return rc.right - rc.left;
}
int height(const RECT &rc) {
    return rc.bottom - rc.top;
}

QRect toQRect(const RECT &rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

RECT toRECT(const QRect &rc) {
    return RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

QRect screenRect() {
    return desktop().screen();
}

QMargins frameMargins(HWND hwnd) {
    if (!hasDesktopFrame(hwnd)) {
        int n = hwnd->pFrame ? hwnd->pFrame->m_nOwnBorder : 0;
        return QMargins(n, n, n, n);
    }
    learnFrame(hwnd);
    return hwnd->bFrameKnown ? hwnd->mFrame : expectedFrame(hwnd->dwStyle);
}

// Window managers often frame fixed-size and sizable windows differently (a sizing handle),
// and the same way for every window of a kind.
SeenFrames &seenFrames() {
    static SeenFrames s_seen;
    return s_seen;
}

QMargins expectedFrame(DWORD dwStyle) {
    const QMargins *aKind = seenFrames().aKind;
    const QMargins &m = aKind[frameKind(dwStyle)];
    return m.isNull() ? aKind[1 - frameKind(dwStyle)] : m;
}

POINT clientOrigin(HWND hwnd) {
    POINT pt{0, 0};
    while (isLive(hwnd)) {
        pt.x += hwnd->rcWindow.left + hwnd->rcClient.left;
        pt.y += hwnd->rcWindow.top + hwnd->rcClient.top;
        if (!(hwnd->dwStyle & WS_CHILD))
            break;
        hwnd = hwnd->hwndParent;
    }
    return pt;
}

void defaultNcCalcSize(HWND hwnd, RECT *prc) {
    if (!hwnd->pFrame)
        return;
    QMargins m = frameMargins(hwnd);
    prc->left += m.left();
    prc->top += m.top();
    prc->right -= m.right();
    prc->bottom -= m.bottom();
    if (hwnd->pFrame->m_pMenuBar)
        prc->top += GetSystemMetrics(SM_CYMENU);
    if (hwnd->dwStyle & WS_VSCROLL)
        prc->right -= GetSystemMetrics(SM_CXVSCROLL);
    if (hwnd->dwStyle & WS_HSCROLL)
        prc->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    prc->right = std::max(prc->right, prc->left);
    prc->bottom = std::max(prc->bottom, prc->top);
}

void placeWidgets(HWND hwnd) {
    if (!isLive(hwnd) || !hwnd->pWidget)
        return;
    if (hwnd->pFrame) {
        placeFrame(hwnd);
        return;
    }
    decideEmbedding(hwnd);
    QWidget *pWidget = hwnd->pWidget;
    QRect rc(widgetPos(hwnd), QSize(width(hwnd->rcWindow), height(hwnd->rcWindow)));
    if (pWidget->geometry() != rc)
        pWidget->setGeometry(rc);
    bool bShow = (hwnd->dwStyle & WS_VISIBLE) && !rc.isEmpty();
    if (bShow != pWidget->isVisible() || (bShow && pWidget->isHidden())) {
        pWidget->setVisible(bShow);
        if (bShow && hwnd->bEmbedded)
            pWidget->raise();
    }
}

void sendSizeMove(HWND hwnd) {
    hwnd->bSizeMoveSent = true;
    WPARAM wType = (hwnd->dwStyle & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    callProc(hwnd, WM_SIZE, wType, MAKELPARAM(width(hwnd->rcClient), height(hwnd->rcClient)));
    if (!isLive(hwnd))
        return;
    POINT pt{hwnd->rcWindow.left + hwnd->rcClient.left, hwnd->rcWindow.top + hwnd->rcClient.top};
    callProc(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
}

void recalcFrame(HWND hwnd, bool bForceSize, bool bForceMove) {
    if (!isLive(hwnd) || (hwnd->dwStyle & WS_MINIMIZE))
        return;
    RECT rcOld = hwnd->rcClient;
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = params.rgrc[1] = params.rgrc[2] = hwnd->rcWindow;
    callProc(hwnd, WM_NCCALCSIZE, hwnd->bCreated, (LPARAM)&params);
    if (!isLive(hwnd))
        return;
    RECT rc = params.rgrc[0];
    const RECT &rcOuter = hwnd->rcWindow;
    rc.left = std::clamp(rc.left, rcOuter.left, rcOuter.right);
    rc.top = std::clamp(rc.top, rcOuter.top, rcOuter.bottom);
    rc.right = std::clamp(rc.right, rc.left, rcOuter.right);
    rc.bottom = std::clamp(rc.bottom, rc.top, rcOuter.bottom);
    hwnd->rcClient = RECT{rc.left - rcOuter.left, rc.top - rcOuter.top, rc.right - rcOuter.left,
                          rc.bottom - rcOuter.top};
    bool bSized = width(rcOld) != width(hwnd->rcClient) || height(rcOld) != height(hwnd->rcClient);
    bool bMoved = rcOld.left != hwnd->rcClient.left || rcOld.top != hwnd->rcClient.top;
    UINT uStyle = hwnd->pClass->style;
    resizeImage(hwnd, uStyle & CS_HREDRAW, uStyle & CS_VREDRAW);
    placeWidgets(hwnd);
    if (!hwnd->bCreated)
        return;

    if (bSized || bForceSize) {
        hwnd->bSizeMoveSent = true;
        callProc(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(width(hwnd->rcClient), height(hwnd->rcClient)));
    }
    if (isLive(hwnd) && (bMoved || bForceMove)) {
        POINT pt{hwnd->rcWindow.left + hwnd->rcClient.left,
                 hwnd->rcWindow.top + hwnd->rcClient.top};
        callProc(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
    }
    // The frame was laid out anew: it is painted again, and the window hears of it.
    if (isLive(hwnd) && hwnd->pFrame && IsWindowVisible(hwnd))
        callProc(hwnd, WM_NCPAINT, 1, 0);
}

void frameChangedBySystem(HWND hwnd) {
    if (!isLive(hwnd) || !hwnd->pFrame || !(hwnd->dwStyle & WS_VISIBLE))
        return;
    FrameWidget *pFrame = hwnd->pFrame;
    bool bQtMinimized = pFrame->isMinimized();
    if (bQtMinimized != ((hwnd->dwStyle & WS_MINIMIZE) != 0)) {
        if (bQtMinimized)
            minimize(hwnd);
        else
            restore(hwnd);
        return;
    }
    if (bQtMinimized)
        return;
    // Window managers put a maximize button on frames whose window has no maximize box; such a
    // maximize is taken back at once, before its frame and size are taken for the window's own.
    if (pFrame->isMaximized() && !(hwnd->dwStyle & WS_MAXIMIZEBOX)) {
        pFrame->showNormal();
        return;
    }
    // The desktop's frame is known only once a window is shown: the outer rectangle stays as
    // the program set it, and the client area is what the frame leaves.
    QMargins m = frameMargins(hwnd);
    if (m != hwnd->mPlaced) {
        // A dialog's template gives its client area: its outer rectangle was only the frame
        // the layer expected around it.
        if (hwnd->pDialog) {
            const QMargins &mOld = hwnd->mPlaced;
            hwnd->rcWindow.left -= m.left() - mOld.left();
            hwnd->rcWindow.top -= m.top() - mOld.top();
            hwnd->rcWindow.right += m.right() - mOld.right();
            hwnd->rcWindow.bottom += m.bottom() - mOld.bottom();
        }
        recalcFrame(hwnd, false, false);
        return;
    }
    RECT rc = toRECT(pFrame->geometry().marginsAdded(m));
    bool bSettles = hwnd->bSizeUnsettled && !hwnd->bPlaceUnsure;
    if (EqualRect(&rc, &hwnd->rcWindow)) {
        if (bSettles)
            hwnd->bSizeUnsettled = false;
        return;
    }
    bool bSized = width(rc) != width(hwnd->rcWindow) || height(rc) != height(hwnd->rcWindow);
    hwnd->rcWindow = rc;
    shiftEmbedded(hwnd);
    // A resize from the top or left edge ends with the window manager's word on the place that
    // went with the last size: the window hears of it as part of the resize, not as a move of its
    // own, so that what follows its size (the text windows under the main window) follows it.
    if (bSized || hwnd->bSizeUnsettled) {
        hwnd->bSizeUnsettled = hwnd->bPlaceUnsure;
        recalcFrame(hwnd, !bSized, true);
        return;
    }
    placeFrameParts(hwnd);
    POINT pt = clientOrigin(hwnd);
    callProc(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
}

namespace {

HWND frameWithId(WId id) {
    for (HWND w : allWindows())
        if (w->pFrame && w->pFrame->internalWinId() == id)
            return w;
    return nullptr;
}

#ifdef TQ_WATCH_XCB
// A framed window learns its new size from the server when the window manager resizes it, and
// Qt asks for its place right then, while the frame may not have moved yet; the window manager's
// own event (a synthetic one) says where the window is once it is done. Without a frame the
// server's word is the whole news.
void notePlaceNews(HWND hwnd, bool bFromWindowManager) {
    if (!hwnd)
        return;
    bool bFramed = hwnd->bFrameKnown && !hwnd->mFrame.isNull();
    hwnd->bPlaceUnsure = bFramed && !bFromWindowManager;
}

// The window manager frames a window after it is mapped, and publishes the frame's extents
// later still, in a property; Qt reads them only when asked and tells the widget nothing. A
// window placed before that would keep a wrong frame, so every reparenting, configuring,
// mapping and property change of one of our frames has the layer look again, once Qt has
// taken the event in.
class FrameWatch : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray &eventType, void *pMessage, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const xcb_generic_event_t *pEvent = static_cast<const xcb_generic_event_t *>(pMessage);
        xcb_window_t window = XCB_WINDOW_NONE;
        switch (pEvent->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            window = reinterpret_cast<const xcb_property_notify_event_t *>(pEvent)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t *>(pEvent)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t *>(pEvent)->window;
            notePlaceNews(frameWithId((WId)window), (pEvent->response_type & 0x80) != 0);
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t *>(pEvent)->window;
            break;
        default:
            return false;
        }
        HWND hwnd = frameWithId((WId)window);
        if (hwnd && !hwnd->bFrameCheckDue) {
            hwnd->bFrameCheckDue = true;
            deferSystem([hwnd] {
                if (isLive(hwnd))
                    hwnd->bFrameCheckDue = false;
                frameChangedBySystem(hwnd);
            });
        }
        return false;
    }
};
#endif

} // namespace

void watchDesktopFrames() {
#ifdef TQ_WATCH_XCB
    static FrameWatch *s_pWatch = nullptr;
    if (s_pWatch || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    s_pWatch = new FrameWatch;
    QCoreApplication::instance()->installNativeEventFilter(s_pWatch);
#endif
}

void keepInFrontOf(QWidget *pWindow, HWND hwndOwner) {
    hwndOwner = topLevelOf(hwndOwner);
    if (!pWindow || !isLive(hwndOwner) || !hwndOwner->pFrame)
        return;
    pWindow->winId();
    hwndOwner->pFrame->winId();
    if (pWindow->windowHandle() && hwndOwner->pFrame->windowHandle())
        pWindow->windowHandle()->setTransientParent(hwndOwner->pFrame->windowHandle());
}

void showInternal(HWND hwnd, int nCmdShow) {
    switch (nCmdShow) {
    case SW_HIDE:
        conceal(hwnd);
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        reveal(hwnd);
        if (!isLive(hwnd) || !isTopLevel(hwnd))
            return;
        minimize(hwnd);
        if (nCmdShow == SW_SHOWMINIMIZED)
            activate(hwnd, WA_ACTIVE);
        else
            passActivation(hwnd);
        return;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWMAXIMIZED:
        reveal(hwnd);
        if (isLive(hwnd) && isTopLevel(hwnd))
            restore(hwnd);
        break;
    default:
        reveal(hwnd);
        break;
    }
    if (!isLive(hwnd) || !isTopLevel(hwnd))
        return;
    bool bActivate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && hwnd->pFrame;
    if (hwnd->pFrame && !hwnd->pFrame->isVisible()) {
        keepInFrontOf(hwnd->pFrame, hwnd->hwndOwner);
        // A window manager activates the windows it maps unless told they come without it.
        // Where the layer hears the focus itself, it asks for the activation once the window
        // is mapped, if it still wants it then: the window manager's own choice at the mapping
        // would come between the layer's requests.
        hwnd->pFrame->setAttribute(Qt::WA_ShowWithoutActivating, !bActivate || focusWatched());
        if (hwnd->dwStyle & WS_MINIMIZE)
            hwnd->pFrame->showMinimized();
        else
            hwnd->pFrame->show();
        // Activated before it was shown (a dialog's focus is set first): the desktop is asked now.
        requestQtActivation(hwnd);
    }
    if (bActivate)
        activate(hwnd, WA_ACTIVE);
}

} // namespace platform

using namespace platform;

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    desktop().windowCall("ShowWindow", hwnd, nCmdShow, 0);
    if (!isLive(hwnd))
        return FALSE;
    BOOL bWasVisible = (hwnd->dwStyle & WS_VISIBLE) != 0;
    showInternal(hwnd, nCmdShow);
    return bWasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (!isLive(hwnd))
        return FALSE;
    for (HWND w = hwnd; isLive(w); w = w->hwndParent) {
        if (!(w->dwStyle & WS_VISIBLE))
            return FALSE;
        if (!(w->dwStyle & WS_CHILD))
            break;
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    return isLive(hwnd) && (hwnd->dwStyle & WS_MINIMIZE);
}

BOOL IsZoomed(HWND) {
    return FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT *prc) {
    if (!prc)
        return FALSE;
    *prc = RECT{0, 0, 0, 0};
    if (!isLive(hwnd))
        return FALSE;
    *prc = hwnd->rcWindow;
    if (hwnd->dwStyle & WS_CHILD) {
        POINT pt = clientOrigin(hwnd->hwndParent);
        OffsetRect(prc, pt.x, pt.y);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT *prc) {
    if (!prc)
        return FALSE;
    *prc = RECT{0, 0, 0, 0};
    if (!isLive(hwnd))
        return FALSE;
    prc->right = width(hwnd->rcClient);
    prc->bottom = height(hwnd->rcClient);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT *ppt) {
    if (!isLive(hwnd) || !ppt)
        return FALSE;
    POINT pt = clientOrigin(hwnd);
    ppt->x += pt.x;
    ppt->y += pt.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT *ppt) {
    if (!isLive(hwnd) || !ppt)
        return FALSE;
    POINT pt = clientOrigin(hwnd);
    ppt->x -= pt.x;
    ppt->y -= pt.y;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    if (!isLive(hwnd))
        return FALSE;
    if (!(uFlags & SWP_NOZORDER))
        setZOrder(hwnd, hwndInsertAfter);
    RECT rc = (hwnd->dwStyle & WS_MINIMIZE) ? hwnd->rcNormal : hwnd->rcWindow;
    if (!(uFlags & SWP_NOMOVE))
        OffsetRect(&rc, x - rc.left, y - rc.top);
    if (!(uFlags & SWP_NOSIZE)) {
        rc.right = rc.left + std::max(cx, 0);
        rc.bottom = rc.top + std::max(cy, 0);
    }
    if (hwnd->dwStyle & WS_MINIMIZE) {
        // A minimized window keeps its place; the change waits for the restore.
        hwnd->rcNormal = rc;
    } else {
        bool bMoved = rc.left != hwnd->rcWindow.left || rc.top != hwnd->rcWindow.top;
        bool bSized = width(rc) != width(hwnd->rcWindow) || height(rc) != height(hwnd->rcWindow);
        bool bFirst = !hwnd->bSizeMoveSent && (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE));
        hwnd->rcWindow = rc;
        if (isTopLevel(hwnd))
            shiftEmbedded(hwnd);
        if (bSized || (uFlags & SWP_FRAMECHANGED) || bFirst)
            recalcFrame(hwnd, bSized || bFirst, bMoved || bFirst);
        else if (bMoved) {
            placeWidgets(hwnd);
            POINT pt{rc.left + hwnd->rcClient.left, rc.top + hwnd->rcClient.top};
            callProc(hwnd, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
        }
        if (!isLive(hwnd))
            return TRUE;
        if (bMoved || bSized || bFirst)
            hwnd->bSizeMoveSent = true;
        for (HWND w : allWindows())
            if (w->hwndOwner == hwnd && w->bEmbedded)
                placeWidgets(w);
    }
    if (uFlags & SWP_SHOWWINDOW)
        showInternal(hwnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (uFlags & SWP_HIDEWINDOW)
        showInternal(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!isLive(hwnd))
        return FALSE;
    BOOL bOk = SetWindowPos(hwnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (bRepaint && isLive(hwnd) && (hwnd->pClass->style & (CS_HREDRAW | CS_VREDRAW)))
        invalidate(hwnd, nullptr, TRUE);
    return bOk;
}
