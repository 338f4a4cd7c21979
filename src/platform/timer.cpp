// Timers, and the millisecond clock the desktop keeps (real, or in tests virtual).
#include "platform/wnd.h"

#include <algorithm>

namespace platform {

namespace {

// A timer is identified by hwnd and uId together. nDue is an absolute time on the now() clock, so
// it wraps with it and must be compared through until().
struct Timer {
    HWND hwnd;
    UINT uId;
    UINT uElapse;
    TIMERPROC pfn;
    DWORD nDue;
};

struct Timers {
    std::vector<Timer> list;
    UINT uNextTaskId = 0x7F00; // ids for timers that belong to no window
};

Timers &t() {
    static Timers *p = new Timers;
    return *p;
}

bool matches(const Timer &timer, HWND hwndFilter) {
    return !hwndFilter || timer.hwnd == hwndFilter;
}

// Signed distance on the wrapping 32-bit clock, so that a due time just past the wrap is due.
long until(DWORD nDue, DWORD nNow) {
    // The cast to 32 bits matters where long is 64 bits wide. With nDue 5 and nNow 0xFFFFFFFB the
    // result is 10, not a huge negative number. It holds while the two times are less than 2^31 ms
    // apart.
    return (long)(int32_t)(nDue - nNow);
}

} // namespace

DWORD now() {
    return desktop().now();
}

bool virtualClock() {
    return desktop().virtualClock();
}

bool takeTimer(MSG *pMsg, HWND hwndFilter, bool bRemove) {
    DWORD nNow = now();
    Timer *pBest = nullptr;
    for (Timer &timer : t().list) {
        if (!matches(timer, hwndFilter) || until(timer.nDue, nNow) > 0)
            continue;
        // The most overdue timer wins; on a tie, the one earlier in the list.
        if (!pBest || until(timer.nDue, pBest->nDue) < 0)
            pBest = &timer;
    }
    if (!pBest)
        return false;
    *pMsg = MSG{pBest->hwnd, WM_TIMER, pBest->uId, (LPARAM)pBest->pfn, nNow, cursorNow()};
    // Counted from now, not from the old due time, so missed periods merge into one message:
    // period 100, due at 1000, taken at 1350, next due at 1450. When only peeking, the timer stays
    // due.
    if (bRemove)
        pBest->nDue = nNow + pBest->uElapse;
    return true;
}

// Returns 0 when a timer is already due and -1 when none matches, so callers must tell the two
// apart.
long msToNextTimer(HWND hwndFilter) {
    DWORD nNow = now();
    long nBest = -1;
    for (const Timer &timer : t().list) {
        if (!matches(timer, hwndFilter))
            continue;
        long n = std::max(until(timer.nDue, nNow), 0L);
        if (nBest < 0 || n < nBest)
            nBest = n;
    }
    return nBest;
}

void advanceToNextTimer(HWND hwndFilter) {
    long n = msToNextTimer(hwndFilter);
    if (n > 0)
        desktop().advanceClock((DWORD)n);
}

void killTimersOf(HWND hwnd) {
    std::vector<Timer> &v = t().list;
    v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const Timer &x) { return x.hwnd == hwnd; }),
            v.end());
}

void resetTimers() {
    t().list.clear();
}

} // namespace platform

using namespace platform;

UINT SetTimer(HWND hwnd, UINT uIdEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hwnd && !isLive(hwnd))
        return 0;
    if (!PlatformAllocOk("SetTimer"))
        return 0;
    // A period below 10 ms would only spin; the system's own floor was coarser still.
    UINT uPeriod = std::max(uElapse, 10u);
    Timers &timers = t();
    // The caller's id is ignored without a window; KillTimer needs the id returned here.
    if (!hwnd)
        uIdEvent = ++timers.uNextTaskId;
    for (Timer &timer : timers.list)
        if (timer.hwnd == hwnd && timer.uId == uIdEvent) {
            timer.uElapse = uPeriod;
            timer.pfn = lpTimerFunc;
            timer.nDue = now() + uPeriod;
            // Zero would read as failure, so a timer with id 0 reports 1 but stays stored, and is
            // killed, under 0.
            return uIdEvent ? uIdEvent : 1;
        }
    timers.list.push_back(Timer{hwnd, uIdEvent, uPeriod, lpTimerFunc, now() + uPeriod});
    return uIdEvent ? uIdEvent : 1;
}

BOOL KillTimer(HWND hwnd, UINT uIdEvent) {
    std::vector<Timer> &v = t().list;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->hwnd == hwnd && it->uId == uIdEvent) {
            v.erase(it);
            return TRUE;
        }
    return FALSE;
}

DWORD GetTickCount() {
    return now();
}

DWORD GetCurrentTime() {
    return now();
}

LONG GetMessageTime() {
    return (LONG)messageTime();
}
