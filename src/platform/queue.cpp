// The task's message queue: posted and input messages, the quit request, WM_PAINT made from
// invalid regions and WM_TIMER from due timers, and the wait that pumps Qt's event loop.
#include "platform/wnd.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <deque>

namespace platform {

namespace {

struct Queue {
    std::deque<QueuedMessage> messages;
    std::deque<std::function<void()>> system; // desktop work, run as sent messages are
    bool bQuit = false;
    int nQuitCode = 0;
    DWORD nTime = 0;   // time of the message last taken
    MSG lastKey{};     // the key-down message last taken, for TranslateMessage
    QString szLastKey; // and the text it types
    QTimer *pWake = nullptr;
};

Queue &q() {
    static Queue *p = new Queue;
    return *p;
}

bool inRange(UINT uMsg, UINT uMin, UINT uMax) {
    return (uMin == 0 && uMax == 0) || (uMsg >= uMin && uMsg <= uMax);
}

void runSystem() {
    Queue &queue = q();
    while (!queue.system.empty()) {
        std::function<void()> fn = std::move(queue.system.front());
        queue.system.pop_front();
        fn();
    }
}

bool inputStillWanted(const QueuedMessage &qm) {
    HWND hwnd = qm.msg.hwnd;
    if (!isLive(hwnd))
        return false;
    for (HWND w = hwnd; isLive(w); w = w->hwndParent) {
        if (w->dwStyle & WS_DISABLED)
            return false;
        if (!(w->dwStyle & WS_CHILD))
            break;
    }
    return true;
}

// The first posted or input message that matches; input to a window that went away or was
// disabled meanwhile is dropped, and a click that only activates its window is eaten.
bool takePosted(MSG *pMsg, HWND hwnd, UINT uMin, UINT uMax, bool bRemove) {
    Queue &queue = q();
    for (size_t i = 0; i < queue.messages.size();) {
        QueuedMessage &entry = queue.messages[i];
        if ((hwnd && entry.msg.hwnd != hwnd) || !inRange(entry.msg.message, uMin, uMax)) {
            i++;
            continue;
        }
        QueuedMessage qm = entry;
        if (qm.bInput && !inputStillWanted(qm)) {
            queue.messages.erase(queue.messages.begin() + (long)i);
            continue;
        }
        if (!bRemove) {
            *pMsg = qm.msg;
            return true;
        }
        queue.messages.erase(queue.messages.begin() + (long)i);
        if (qm.bActivating && !mouseActivate(qm.msg.hwnd, qm.msg.message)) {
            i = 0;
            continue;
        }
        if (qm.msg.message == WM_KEYDOWN || qm.msg.message == WM_SYSKEYDOWN) {
            queue.lastKey = qm.msg;
            queue.szLastKey = qm.szText;
        }
        if (qm.bInput)
            noteInputTaken(qm.keys);
        *pMsg = qm.msg;
        return true;
    }
    return false;
}

bool takePaint(MSG *pMsg, HWND hwnd) {
    for (HWND w : allWindows()) {
        if (hwnd && w != hwnd)
            continue;
        if (needsPaint(w)) {
            *pMsg = MSG{w, WM_PAINT, 0, 0, now(), {0, 0}};
            return true;
        }
    }
    return false;
}

bool peekInternal(MSG *pMsg, HWND hwnd, UINT uMin, UINT uMax, UINT uRemove) {
    pumpQt();
    runSystem();
    bool bRemove = (uRemove & PM_REMOVE) != 0;
    Queue &queue = q();
    if (takePosted(pMsg, hwnd, uMin, uMax, bRemove)) {
        if (bRemove)
            queue.nTime = pMsg->time;
        return true;
    }
    if (queue.bQuit && !hwnd) {
        *pMsg = MSG{nullptr, WM_QUIT, (WPARAM)queue.nQuitCode, 0, now(), {0, 0}};
        if (bRemove)
            queue.bQuit = false;
        return true;
    }
    if (inRange(WM_PAINT, uMin, uMax) && takePaint(pMsg, hwnd))
        return true;
    if (inRange(WM_TIMER, uMin, uMax) && takeTimer(pMsg, hwnd, bRemove))
        return true;
    return false;
}

// Waits for something to happen. On the virtual clock nothing happens by itself: the clock
// jumps to the next timer the filter can take, or the test's idle hook acts; false when nothing
// ever could.
bool waitForMore(HWND hwnd, UINT uMin, UINT uMax) {
    Queue &queue = q();
    if (virtualClock()) {
        pumpQt();
        if (!queue.system.empty())
            return true;
        if (inRange(WM_TIMER, uMin, uMax) && msToNextTimer(hwnd) >= 0) {
            advanceToNextTimer(hwnd);
            return true;
        }
        if (desktop().idle())
            return true;
        std::fprintf(stderr, "platform: nothing left that could end the wait for a message\n");
        return false;
    }
    long nMs = msToNextTimer(nullptr);
    if (nMs >= 0) {
        if (!queue.pWake) {
            queue.pWake = new QTimer;
            queue.pWake->setSingleShot(true);
        }
        queue.pWake->start((int)std::min(nMs + 1, 1000000L));
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

} // namespace

void postInput(const QueuedMessage &qmIn) {
    Queue &queue = q();
    QueuedMessage qm = qmIn;
    qm.keys = keysDown();
    // Moves are merged as the system merges them: only the latest position is kept.
    if (qm.msg.message == WM_MOUSEMOVE && !queue.messages.empty()) {
        QueuedMessage &last = queue.messages.back();
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == qm.msg.hwnd && last.bInput) {
            last = qm;
            return;
        }
    }
    queue.messages.push_back(qm);
}

void deferSystem(std::function<void()> fn) {
    q().system.push_back(std::move(fn));
}

void removeMessagesFor(HWND hwnd) {
    std::deque<QueuedMessage> &v = q().messages;
    for (size_t i = 0; i < v.size();) {
        if (v[i].msg.hwnd == hwnd)
            v.erase(v.begin() + (long)i);
        else
            i++;
    }
}

void resetQueue() {
    Queue &queue = q();
    queue.messages.clear();
    queue.system.clear();
    queue.bQuit = false;
    queue.nQuitCode = 0;
    queue.lastKey = MSG{};
    queue.szLastKey.clear();
}

void pumpQt() {
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The program runs no Qt event loop, which is where Qt deletes what deleteLater left (the
    // widgets of destroyed windows); without this every dialog would leave its Qt window behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

DWORD messageTime() {
    return q().nTime;
}

int dispatchPending() {
    int n = 0;
    MSG msg;
    while (peekInternal(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        n++;
    }
    return n;
}

} // namespace platform

using namespace platform;

BOOL GetMessage(MSG *pMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
    ensureApp();
    for (;;) {
        if (peekInternal(pMsg, hwnd, uMsgFilterMin, uMsgFilterMax, PM_REMOVE))
            return pMsg->message != WM_QUIT;
        if (!waitForMore(hwnd, uMsgFilterMin, uMsgFilterMax)) {
            *pMsg = MSG{nullptr, WM_QUIT, 0, 0, now(), {0, 0}};
            return FALSE;
        }
    }
}

BOOL PeekMessage(MSG *pMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT uRemove) {
    if (!pMsg)
        return FALSE;
    return peekInternal(pMsg, hwnd, uMsgFilterMin, uMsgFilterMax, uRemove);
}

BOOL WaitMessage() {
    ensureApp();
    MSG msg;
    for (;;) {
        if (peekInternal(&msg, nullptr, 0, 0, PM_NOREMOVE))
            return TRUE;
        if (!waitForMore(nullptr, 0, 0))
            return FALSE;
    }
}

BOOL TranslateMessage(const MSG *pMsg) {
    if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    Queue &queue = q();
    const MSG &last = queue.lastKey;
    if (last.hwnd != pMsg->hwnd || last.message != pMsg->message || last.wParam != pMsg->wParam ||
        last.time != pMsg->time || queue.szLastKey.isEmpty())
        return FALSE;
    UINT uChar = pMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    QByteArray bytes = queue.szLastKey.toLatin1();
    // The characters come next, before anything queued after the key.
    for (int i = bytes.size() - 1; i >= 0; i--) {
        QueuedMessage qm;
        qm.msg = MSG{pMsg->hwnd, uChar, (WPARAM)(BYTE)bytes[i], pMsg->lParam, pMsg->time, pMsg->pt};
        qm.bInput = true;
        queue.messages.push_front(qm);
    }
    queue.szLastKey.clear();
    return TRUE;
}

LRESULT DispatchMessage(const MSG *pMsg) {
    if (!pMsg)
        return 0;
    // A timer of no window has only its procedure.
    if (pMsg->message == WM_TIMER && pMsg->lParam && (!pMsg->hwnd || isLive(pMsg->hwnd))) {
        TIMERPROC pfn = (TIMERPROC)pMsg->lParam;
        pfn(pMsg->hwnd, WM_TIMER, (UINT)pMsg->wParam, now());
        return 0;
    }
    if (!isLive(pMsg->hwnd))
        return 0;
    return callProc(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    desktop().windowCall("SendMessage", hwnd, (long)uMsg, (long)wParam);
    return callProc(hwnd, uMsg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !isLive(hwnd))
        return FALSE;
    QueuedMessage qm;
    qm.msg = MSG{hwnd, uMsg, wParam, lParam, now(), cursorNow()};
    q().messages.push_back(qm);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    q().bQuit = true;
    q().nQuitCode = nExitCode;
}
