// Runs the program's messages for a while on the real clock, for the tests that watch a real
// display.
#pragma once

#include "platform/win.h"

#include <functional>
#include <unistd.h>

inline void fnTestPumpFor(DWORD nMs, useconds_t nRestMicroseconds = 10000) {
    DWORD nEnd = GetTickCount() + nMs;
    MSG msg;
    while (GetTickCount() < nEnd) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        usleep(nRestMicroseconds);
    }
}

// Serves the program's messages until the condition holds or nMs have gone by; whether it held.
inline bool fnPumpUntil(const std::function<bool()> &fnDone, DWORD nMs) {
    DWORD nEnd = GetTickCount() + nMs;
    while (!fnDone()) {
        if (GetTickCount() > nEnd)
            return false;
        fnTestPumpFor(20);
    }
    return true;
}
