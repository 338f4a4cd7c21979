// A ratio bar on a real display, pressed by a real pointer: holding an arrow for a second
// repeats as it should and leaves the processor alone between the passes of the polling loop.
// Runs on a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_controls --gtest_filter='RatioBarScreen*'
#include "controls/ratiobar.h"
#include "support/desktop.h"
#include "support/pump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

static HWND s_hwndScreenBar;
static int s_nLineDowns;
static DWORD s_nLastNote;

static LRESULT screenOwnerProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_VSCROLL) {
        if (wParam == SB_LINEDOWN)
            s_nLineDowns++;
        s_nLastNote = GetTickCount();
        SetRatioBarPos(s_hwndScreenBar, RB_VERT, (short)(GetRatioBarPos(s_hwndScreenBar) + 1),
                       TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

// The test hooks would drive the layer themselves; this test sets itself up without them.
TEST(RatioBarScreenTest, AHeldArrowRepeatsAndLeavesTheProcessorAlone) {
    TQ_NEED_DESKTOP();
    WNDCLASS wc{};
    wc.lpfnWndProc = screenOwnerProc;
    wc.hInstance = PlatformInstance();
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "RatioBarScreenOwner";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwndOwner = CreateWindow("RatioBarScreenOwner", "ratio bar", WS_OVERLAPPEDWINDOW, 40, 40,
                                  300, 300, nullptr, nullptr, PlatformInstance(), nullptr);
    ShowWindow(hwndOwner, SW_SHOWNORMAL);
    s_hwndScreenBar = CreateRatioBar(hwndOwner, RB_VERT, RB_DELAY_MS, RB_REPEAT_MS);
    POINT pt{200, 0};
    ClientToScreen(hwndOwner, &pt);
    int w = GetSystemMetrics(SM_CXVSCROLL) - 1;
    MoveWindow(s_hwndScreenBar, pt.x, pt.y, w, 240, TRUE);
    SetRatioBarRange(s_hwndScreenBar, RB_VERT, 0, 1600, 400, FALSE);
    ShowWindow(s_hwndScreenBar, SW_SHOWNA);
    fnTestPumpFor(800);

    RECT rc;
    GetWindowRect(s_hwndScreenBar, &rc);
    std::string szPress = "xdotool mousemove " + std::to_string((rc.left + rc.right) / 2) + " " +
                          std::to_string(rc.bottom - 4) +
                          " mousedown 1 sleep 1 mouseup 1 >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(szPress.c_str()), 0);
    std::clock_t nCpuStart = std::clock();
    DWORD nStart = GetTickCount();
    fnTestPumpFor(1800); // the hold, its loop inside the press message, the release
    double dCpuMs = 1000.0 * (double)(std::clock() - nCpuStart) / CLOCKS_PER_SEC;
    DWORD nWallMs = GetTickCount() - nStart;

    // At once, after 300 ms, then every 35 ms for the rest of the second: about 21.
    EXPECT_GE(s_nLineDowns, 15);
    EXPECT_LE(s_nLineDowns, 25);
    EXPECT_GT(s_nLastNote - nStart, 900u);
    // Polling flat out took some 650 ms of processor time here, resting about 15.
    EXPECT_LT(dCpuMs, 0.1 * nWallMs) << dCpuMs << " ms of processor time in " << nWallMs << " ms";
    FreeRatioBar(s_hwndScreenBar);
    DestroyWindow(hwndOwner);
}
