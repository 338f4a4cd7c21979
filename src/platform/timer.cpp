// Timers, and the millisecond clock the desktop keeps (real, or in tests virtual).
#include "platform/seam.h"
#include "platform/wnd.h"

#include <algorithm>

namespace platform {

namespace {

// An entry is the allocation SetTimer can be refused; the list is in the order they were set.
struct Timer {
    HWND hwnd;
    UINT uId;
    UINT uElapse;
    TIMERPROC pfn;
    DWORD nDue;
    Timer *pNext;
};

struct Timers {
    Timer *pFirst = nullptr;
    UINT uNextTaskId = 0x7F00; // ids for timers that belong to no window
};

Timers &t() {
    static Timers *p = new Timers;
    return *p;
}

// Frees every entry fnGone picks; returns how many.
template <class F> int removeTimers(F fnGone) {
    int nGone = 0;
    for (Timer **pp = &t().pFirst; *pp;) {
        Timer *p = *pp;
        if (!fnGone(*p)) {
            pp = &p->pNext;
            continue;
        }
        *pp = p->pNext;
        seamDelete(p);
        nGone++;
    }
    return nGone;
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
    for (Timer *p = t().pFirst; p; p = p->pNext) {
        if (!matches(*p, hwndFilter) || until(p->nDue, nNow) > 0)
            continue;
        if (!pBest || until(p->nDue, pBest->nDue) < 0)
            pBest = p;
    }
    if (!pBest)
        return false;
    *pMsg = MSG{pBest->hwnd, WM_TIMER, pBest->uId, (LPARAM)pBest->pfn, nNow, cursorNow()};
    if (bRemove)
        pBest->nDue = nNow + pBest->uElapse;
    return true;
}

long msToNextTimer(HWND hwndFilter) {
    DWORD nNow = now();
    long nBest = -1;
    for (const Timer *p = t().pFirst; p; p = p->pNext) {
        if (!matches(*p, hwndFilter))
            continue;
        long n = std::max(until(p->nDue, nNow), 0L);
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
    removeTimers([hwnd](const Timer &x) { return x.hwnd == hwnd; });
}

void resetTimers() {
    removeTimers([](const Timer &) { return true; });
}

} // namespace platform

using namespace platform;

UINT SetTimer(HWND hwnd, UINT uIdEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hwnd && !isLive(hwnd))
        return 0;
    // A period below 10 ms would only spin; the system's own floor was coarser still.
    UINT uPeriod = std::max(uElapse, 10u);
    Timers &timers = t();
    if (!hwnd)
        uIdEvent = ++timers.uNextTaskId;
    Timer **ppLast = &timers.pFirst;
    for (; *ppLast; ppLast = &(*ppLast)->pNext) {
        Timer *p = *ppLast;
        if (p->hwnd == hwnd && p->uId == uIdEvent) {
            p->uElapse = uPeriod;
            p->pfn = lpTimerFunc;
            p->nDue = now() + uPeriod;
            return uIdEvent ? uIdEvent : 1;
        }
    }
    *ppLast = seamNew<Timer>(Timer{hwnd, uIdEvent, uPeriod, lpTimerFunc, now() + uPeriod, nullptr});
    if (!*ppLast)
        return 0;
    return uIdEvent ? uIdEvent : 1;
}

// SetTimer keeps one entry for a window and id.
BOOL KillTimer(HWND hwnd, UINT uIdEvent) {
    return removeTimers([=](const Timer &x) { return x.hwnd == hwnd && x.uId == uIdEvent; }) != 0;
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
