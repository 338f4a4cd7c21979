// Input: mouse and keyboard messages made from Qt's events, capture, focus, activation with
// WM_MOUSEACTIVATE, enable and disable, and the polled key and pointer state.
#include "platform/widgets.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

struct Input {
    HWND hwndActive = nullptr;
    HWND hwndFocus = nullptr;
    HWND hwndCapture = nullptr;
    bool abDown[256] = {};  // keys and buttons down right now
    bool abAtMsg[256] = {}; // as of the input message last taken
    long nInputSerial = 0;  // input messages made so far
    // The desktop activated this window and no input has been made since: its first press is
    // the click that activated it (the window manager activates on the press, then lets the
    // press through), even though the activation came first.
    HWND hwndSystemActivated = nullptr;
    // The Qt windows the layer asked the desktop to activate, oldest first, until the desktop
    // has answered: while one is due, what the desktop activates is its way there (a window it
    // chose as one was mapped or hidden), not the user's choice. Qt's activation of a requested
    // window answers that request and every older one.
    std::vector<QPointer<QWidget>> requests;
};

Input &in() {
    static Input *p = new Input;
    return *p;
}

bool enabledChain(HWND hwnd) {
    for (HWND w = hwnd; isLive(w); w = w->hwndParent) {
        if (w->dwStyle & WS_DISABLED)
            return false;
        if (!(w->dwStyle & WS_CHILD))
            break;
    }
    return isLive(hwnd);
}

WPARAM mouseKeys() {
    const bool *ab = in().abDown;
    WPARAM w = 0;
    if (ab[VK_LBUTTON])
        w |= MK_LBUTTON;
    if (ab[VK_RBUTTON])
        w |= MK_RBUTTON;
    if (ab[VK_MBUTTON])
        w |= MK_MBUTTON;
    if (ab[VK_SHIFT])
        w |= MK_SHIFT;
    if (ab[VK_CONTROL])
        w |= MK_CONTROL;
    return w;
}

bool isButtonDown(UINT uMsg) {
    return uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN || uMsg == WM_MBUTTONDOWN ||
           uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDBLCLK || uMsg == WM_MBUTTONDBLCLK;
}

// The Qt window the desktop has active as far as the layer has heard.
QWidget *activeNow() {
    return focusWatched() ? desktopFocus() : QApplication::activeWindow();
}

bool needsActivation(HWND hwnd) {
    Input &input = in();
    HWND hwndTop = topLevelOf(hwnd);
    return hwndTop != input.hwndActive || input.hwndSystemActivated == hwndTop;
}

// The user's own input: the desktop's activation of a window is no longer the latest news, and
// a request the desktop never answered (a window manager that refuses to hand the activation
// over) is not waited for any more.
void noteInputMade(bool bPress) {
    Input &input = in();
    input.nInputSerial++;
    input.hwndSystemActivated = nullptr;
    if (bPress) {
        input.requests.clear();
        stopAwaitingActivation();
    }
}

HWND focusTarget(HWND hwnd) {
    Input &input = in();
    if (isLive(input.hwndFocus))
        return input.hwndFocus;
    if (isLive(input.hwndActive))
        return input.hwndActive;
    return hwnd;
}

LPARAM keyData(UINT uMsg, UINT uVk) {
    LPARAM l = 1;
    bool bUp = uMsg == WM_KEYUP || uMsg == WM_SYSKEYUP;
    if (in().abDown[VK_MENU])
        l |= (LPARAM)1 << 29;
    if (bUp)
        l |= ((LPARAM)1 << 30) | ((LPARAM)1 << 31);
    else if (in().abDown[uVk & 0xFF])
        l |= (LPARAM)1 << 30; // the key was already down: a repeat
    return l;
}

} // namespace

void setButtonState(UINT uVk, bool bDown) {
    in().abDown[uVk & 0xFF] = bDown;
}

POINT cursorNow() {
    return desktop().cursor();
}

// Keys queued before they are handled keep the state they were made in: Shift+Tab is a
// backward Tab even when the Shift key is up again by the time the Tab is taken.
void noteInputTaken(const std::bitset<256> &keys) {
    for (size_t i = 0; i < 256; i++)
        in().abAtMsg[i] = keys[i];
}

std::bitset<256> keysDown() {
    std::bitset<256> keys;
    for (size_t i = 0; i < 256; i++)
        keys[i] = in().abDown[i];
    return keys;
}

void enqueueMouse(HWND hwndHit, UINT uMsg, POINT ptScreen) {
    Input &input = in();
    HWND hwnd = isLive(input.hwndCapture) ? input.hwndCapture : hwndHit;
    if (!isLive(hwnd) || !enabledChain(hwnd))
        return;
    bool bActivating = !isLive(input.hwndCapture) && isButtonDown(uMsg) && needsActivation(hwnd);
    noteInputMade(isButtonDown(uMsg));
    if ((uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDBLCLK || uMsg == WM_MBUTTONDBLCLK) &&
        !(hwnd->pClass->style & CS_DBLCLKS))
        uMsg -= 2; // a second press, for a class that asked for no double clicks
    POINT pt = ptScreen;
    ScreenToClient(hwnd, &pt);
    QueuedMessage qm;
    qm.msg = MSG{hwnd, uMsg, mouseKeys(), MAKELPARAM(pt.x, pt.y), now(), ptScreen};
    qm.bInput = true;
    qm.bActivating = bActivating;
    postInput(qm);
}

void enqueueKey(HWND hwnd, UINT uMsg, UINT uVk, const QString &szText) {
    hwnd = focusTarget(hwnd);
    if (!isLive(hwnd) || !enabledChain(hwnd))
        return;
    bool bDown = uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN;
    noteInputMade(bDown);
    // Alt held (or F10) makes system keys, which the menus and the close request listen to.
    bool bSystem = (in().abDown[VK_MENU] && uVk != VK_MENU) || uVk == VK_F10;
    if (uVk == VK_MENU)
        bSystem = true;
    if (bSystem)
        uMsg = bDown ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    QueuedMessage qm;
    qm.msg = MSG{hwnd, uMsg, uVk, keyData(uMsg, uVk), now(), cursorNow()};
    qm.bInput = true;
    qm.szText = szText;
    setButtonState(uVk, bDown);
    postInput(qm);
}

bool mouseActivate(HWND hwnd, UINT uMsg) {
    if (!isLive(hwnd))
        return true;
    HWND hwndTop = topLevelOf(hwnd);
    Input &input = in();
    input.hwndSystemActivated = nullptr;
    LRESULT r = callProc(hwnd, WM_MOUSEACTIVATE, (WPARAM)hwndTop, MAKELPARAM(HTCLIENT, uMsg));
    if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && isLive(hwndTop) &&
        !(hwndTop->dwStyle & WS_DISABLED))
        activate(hwndTop, WA_CLICKACTIVE);
    return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

void activate(HWND hwnd, int nCode) {
    Input &input = in();
    hwnd = topLevelOf(hwnd);
    if (hwnd == input.hwndActive)
        return;
    HWND hwndOld = input.hwndActive;
    input.hwndActive = hwnd;
    if (isLive(hwndOld))
        callProc(hwndOld, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(hwndOld)), (LPARAM)hwnd);
    if (!isLive(hwnd)) {
        askDesktopActivation(nullptr);
        if (input.hwndFocus)
            SetFocus(nullptr);
        return;
    }
    requestQtActivation(hwnd);
    callProc(hwnd, WM_ACTIVATE, MAKEWPARAM(nCode, IsIconic(hwnd)), (LPARAM)hwndOld);
}

void requestQtActivation(HWND hwnd) {
    Input &input = in();
    if (!isLive(hwnd) || hwnd != input.hwndActive || !hwnd->pFrame || !hwnd->pFrame->isVisible())
        return;
    if (focusWatched()) {
        askDesktopActivation(hwnd->pFrame);
        return;
    }
    std::vector<QPointer<QWidget>> &v = input.requests;
    QPointer<QWidget> pFrame = hwnd->pFrame;
    // Active already, and no older request will take the activation away; or asked for
    // already, and the answer is on its way.
    if ((QApplication::activeWindow() == hwnd->pFrame && v.empty()) ||
        std::find(v.begin(), v.end(), pFrame) != v.end())
        return;
    v.push_back(pFrame);
    hwnd->pFrame->activateWindow();
}

long inputSerial() {
    return in().nInputSerial;
}

// Qt's word on activations, where the layer cannot hear the desktop's focus itself.
void systemActivated(QWidget *pNews, long nInputAtNews) {
    if (!desktop().reportsNews() || focusWatched())
        return; // a scripted desktop makes every activation itself
    Input &input = in();
    std::vector<QPointer<QWidget>> &v = input.requests;
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    // The desktop answers the layer's requests, though not always in the order they were made
    // (Qt sends a request for a window not mapped yet once it is mapped): each request is
    // answered by its own window's activation, however soon another follows it.
    auto itRequest = pNews ? std::find(v.begin(), v.end(), pNews) : v.end();
    bool bAnswer = itRequest != v.end();
    if (bAnswer)
        v.erase(itRequest);
    // Only what still holds is news: the desktop may have gone on since (the window manager
    // carries out a request after Qt has already seen it), and the later news comes as well.
    if (QApplication::activeWindow() != pNews)
        return;
    if (!pNews) {
        // No window of the task is active: another program has the activation, and the
        // layer's requests are past.
        v.clear();
        desktopActivated(nullptr, nInputAtNews);
        return;
    }
    // While the desktop is on its way to a window the layer asked for, what it activates is
    // not for the layer to follow: a window it chose as one was mapped or hidden.
    if (!v.empty())
        return;
    FrameWidget *pFrame = dynamic_cast<FrameWidget *>(pNews);
    HWND hwnd = pFrame ? pFrame->m_hwnd : nullptr;
    // Every request answered, the last one not by the layer's own active window (it was active
    // already when the layer chose it, and an older answer took the activation away): the
    // layer asks for it again.
    if (bAnswer) {
        if (hwnd != input.hwndActive && isLive(input.hwndActive))
            requestQtActivation(input.hwndActive);
        return;
    }
    desktopActivated(pNews, nInputAtNews);
}

void desktopActivated(QWidget *pNews, long nInputAtNews) {
    Input &input = in();
    if (activeNow() != pNews)
        return; // the desktop has gone on since; the later news comes as well
    if (!pNews) {
        // No window of the task is active: another program has the activation.
        activate(nullptr, WA_INACTIVE);
        return;
    }
    FrameWidget *pFrame = dynamic_cast<FrameWidget *>(pNews);
    HWND hwnd = pFrame ? pFrame->m_hwnd : nullptr;
    // A disabled window is left to its owner's modal step, which activates it again at its end
    // (EnableWindow looks at what the desktop did meanwhile).
    if (!isLive(hwnd) || hwnd == input.hwndActive || (hwnd->dwStyle & WS_DISABLED))
        return;
    // A click on a frame or in a window, a taskbar, another program giving the activation
    // back. Its first press is the activating click, unless input has been made since the
    // desktop activated the window.
    activate(hwnd, WA_ACTIVE);
    input.hwndSystemActivated = input.nInputSerial == nInputAtNews ? hwnd : nullptr;
}

// A window disabled for a modal step (the companion's dialog, which is another program's) may
// have been activated by the desktop meanwhile, when the step's own window went away: that
// activation was not followed then, and is now. Without it the layer would take the window for
// inactive and eat the user's next click as the one that activates it.
static void takeActivationWhileDisabled(HWND hwnd, BOOL bEnable) {
    Input &input = in();
    if (!bEnable || !isLive(hwnd) || !isTopLevel(hwnd) || !hwnd->pFrame ||
        !desktop().reportsNews() || hwnd == input.hwndActive || !input.requests.empty() ||
        desktopActivationAwaited() || activeNow() != hwnd->pFrame)
        return;
    activate(hwnd, WA_ACTIVE);
}

void windowGone(HWND hwnd) {
    Input &input = in();
    if (isLive(input.hwndCapture) &&
        (input.hwndCapture == hwnd || IsChild(hwnd, input.hwndCapture)))
        ReleaseCapture();
    if (isLive(input.hwndFocus) && (input.hwndFocus == hwnd || IsChild(hwnd, input.hwndFocus)))
        input.hwndFocus = nullptr;
    if (input.hwndSystemActivated == hwnd)
        input.hwndSystemActivated = nullptr;
}

void requestClose(HWND hwnd) {
    if (!isLive(hwnd) || !closeAllowed(hwnd))
        return;
    QueuedMessage qm;
    qm.msg = MSG{hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, now(), cursorNow()};
    qm.bInput = true; // a disabled window does not hear it
    postInput(qm);
}

void noteQtFocus(HWND hwnd) {
    // The layer's SetFocus, with its messages, as soon as window procedures may run.
    deferSystem([hwnd] {
        if (isLive(hwnd) && GetFocus() != hwnd && enabledChain(hwnd))
            SetFocus(hwnd);
    });
}

void pointerLeft() {
    // Leaving the task's widgets, the pointer still tells the capture window where it went.
    Input &input = in();
    if (isLive(input.hwndCapture) && desktop().reportsNews())
        enqueueMouse(input.hwndCapture, WM_MOUSEMOVE, cursorNow());
}

void resetInput() {
    in() = Input();
}

} // namespace platform

using namespace platform;

short GetAsyncKeyState(int nVirtKey) {
    desktop().pollPointer(false);
    return in().abDown[nVirtKey & 0xFF] ? (short)0x8000 : 0;
}

short GetKeyState(int nVirtKey) {
    return in().abAtMsg[nVirtKey & 0xFF] ? (short)0x8000 : 0;
}

BOOL GetCursorPos(POINT *ppt) {
    if (!ppt)
        return FALSE;
    desktop().pollPointer(true);
    *ppt = cursorNow();
    return TRUE;
}

// Qt's own grab is left alone: while a button is held Qt sends the moves and the release to the
// widget pressed, and every other move over the task's widgets comes here and goes to the
// capture window; a grab of the pointer would stop Qt delivering them at all.
HWND SetCapture(HWND hwnd) {
    Input &input = in();
    HWND hwndOld = input.hwndCapture;
    if (isLive(hwnd))
        input.hwndCapture = hwnd;
    return hwndOld;
}

BOOL ReleaseCapture() {
    in().hwndCapture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return isLive(in().hwndCapture) ? in().hwndCapture : nullptr;
}

HWND SetFocus(HWND hwnd) {
    Input &input = in();
    HWND hwndOld = isLive(input.hwndFocus) ? input.hwndFocus : nullptr;
    if (hwnd && !isLive(hwnd))
        return nullptr;
    if (hwnd == hwndOld)
        return hwndOld;
    if (hwnd && topLevelOf(hwnd) != input.hwndActive) {
        activate(hwnd, WA_ACTIVE);
        if (input.hwndFocus == hwnd)
            return hwndOld; // the activation already gave it the focus
        hwndOld = isLive(input.hwndFocus) ? input.hwndFocus : nullptr;
    }
    input.hwndFocus = hwnd;
    noteDialogFocus(hwnd);
    if (hwndOld)
        callProc(hwndOld, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (isLive(hwnd) && input.hwndFocus == hwnd) {
        QWidget *pWidget = hwnd->pSurface ? (QWidget *)hwnd->pSurface : hwnd->pWidget;
        if (pWidget) {
            // The control with the focus shows its mark however the focus came to it, as the
            // program's dialogs always did: Qt's styles draw it only once the window is told
            // that the keyboard moves the focus.
            pWidget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            pWidget->setFocus(Qt::OtherFocusReason);
        }
        callProc(hwnd, WM_SETFOCUS, (WPARAM)hwndOld, 0);
    }
    return hwndOld;
}

HWND GetFocus() {
    return isLive(in().hwndFocus) ? in().hwndFocus : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND hwndOld = GetActiveWindow();
    if (isLive(hwnd))
        activate(hwnd, WA_ACTIVE);
    return hwndOld;
}

HWND GetActiveWindow() {
    return isLive(in().hwndActive) ? in().hwndActive : nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
    if (!isLive(hwnd))
        return FALSE;
    BOOL bWasDisabled = (hwnd->dwStyle & WS_DISABLED) != 0;
    if (bWasDisabled == !bEnable)
        return bWasDisabled;
    if (bEnable)
        hwnd->dwStyle &= ~WS_DISABLED;
    else
        hwnd->dwStyle |= WS_DISABLED;
    if (!bEnable) {
        Input &input = in();
        if (isLive(input.hwndFocus) && (input.hwndFocus == hwnd || IsChild(hwnd, input.hwndFocus)))
            SetFocus(nullptr);
        if (input.hwndCapture == hwnd)
            ReleaseCapture();
    }
    if (hwnd->pWidget)
        hwnd->pWidget->setEnabled(bEnable);
    callProc(hwnd, WM_ENABLE, bEnable, 0);
    takeActivationWhileDisabled(hwnd, bEnable);
    return bWasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    return isLive(hwnd) && !(hwnd->dwStyle & WS_DISABLED);
}
