// Runs the program's messages for a while on the real clock, for the tests that watch a real
// display.
#pragma once

#include "platform/win.h"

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
