// The splotch in the corner between the bars, and the frame that command 300 makes.
#include "controls_fixture.h"

#include "controls/splotch.h"
#include "support/failing_memory.h"

using SplotchTest = ControlsTest;

TEST_F(SplotchTest, CreationMakesAHiddenEmptyPopupWithItsProperties) {
    HWND hwnd = CreateSplotch(hwndOwner);
    ASSERT_NE(hwnd, nullptr);
    char sz[16] = "";
    GetWindowText(hwnd, sz, sizeof sz);
    EXPECT_STREQ(sz, "LRSplotch");
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), hwndOwner);
    EXPECT_EQ((HWND)GetProp(hwnd, "PARENT"), hwndOwner);
    // GetProp gives null both for a property that is absent and for one that holds 0, so these two
    // checks accept either.
    EXPECT_EQ(GetProp(hwnd, "WIDTH"), nullptr);
    EXPECT_EQ(GetProp(hwnd, "HEIGHT"), nullptr);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(PlatformInstance(), "SplotchClass", &wc));
    EXPECT_EQ(wc.style, (UINT)(CS_VREDRAW | CS_HREDRAW));
    EXPECT_EQ(wc.cbWndExtra, 0);
    // A class names a system colour by its index plus one, which keeps index 0 apart from a null
    // brush; COLOR_SCROLLBAR is 0, so the field holds 1.
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)(intptr_t)(COLOR_SCROLLBAR + 1));

    // The window's end takes its properties away.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // WM_DESTROY was sent by itself, without DestroyWindow, so the handle still names a window and
    // GetProp can be asked about it here.
    EXPECT_EQ(GetProp(hwnd, "PARENT"), nullptr);
}

TEST_F(SplotchTest, ANonSquareSplotchIsFramedAlongItsWholeLeftAndTopEdges) {
    useTestColors();
    HWND hwnd = CreateSplotch(hwndOwner);
    POINT pt{100, 100};
    ClientToScreen(hwndOwner, &pt);
    MoveWindow(hwnd, pt.x, pt.y, 16, 12, TRUE);
    ShowWindow(hwnd, SW_SHOWNA);
    TestDispatchPending();
    // Mismatches are counted and checked once, so a bad frame gives one failure and not up to 192.
    // The frame is 27 of those pixels: 16 along the top and 12 down the left, sharing the corner.
    int nWrong = 0;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            COLORREF cr = (x == 0 || y == 0) ? TEST_FRAME : TEST_SCROLLBAR;
            nWrong += TestWindowPixel(hwnd, x, y) != cr;
        }
    EXPECT_EQ(nWrong, 0);

    // A new size is painted whole again.
    MoveWindow(hwnd, pt.x, pt.y, 10, 20, TRUE);
    TestDispatchPending();
    // Row 19 lies below the 12 rows of the old size, so the left edge must have been drawn anew
    // down to the new bottom.
    EXPECT_EQ(TestWindowPixel(hwnd, 0, 19), TEST_FRAME);
    EXPECT_EQ(TestWindowPixel(hwnd, 9, 0), TEST_FRAME);
    EXPECT_EQ(TestWindowPixel(hwnd, 9, 19), TEST_SCROLLBAR);
}

TEST_F(SplotchTest, ClickingTheSplotchLeavesFocusAndActivationWithTheOwner) {
    HWND hwnd = CreateSplotch(hwndOwner);
    POINT pt{100, 100};
    ClientToScreen(hwndOwner, &pt);
    MoveWindow(hwnd, pt.x, pt.y, 16, 16, TRUE);
    ShowWindow(hwnd, SW_SHOWNA);
    HWND hwndOther = CreateWindow("ControlsTestOwner", "other", WS_OVERLAPPEDWINDOW, 500, 40, 200,
                                  100, nullptr, nullptr, PlatformInstance(), nullptr);
    ShowWindow(hwndOther, SW_SHOWNORMAL);
    // The other window has to hold the activation and the focus before the click; otherwise the
    // checks below would pass even if the click did nothing.
    SetActiveWindow(hwndOther);
    SetFocus(hwndOther);
    TestDispatchPending();
    TestMouse(hwnd, WM_LBUTTONDOWN, 4, 4);
    TestMouse(hwnd, WM_LBUTTONUP, 4, 4);
    TestDispatchPending();
    EXPECT_EQ(GetFocus(), hwndOwner);
    EXPECT_EQ(GetActiveWindow(), hwndOwner);
    EXPECT_EQ(SendMessage(hwnd, WM_MOUSEACTIVATE, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, 0)),
              MA_NOACTIVATE);
    SetFocus(hwnd);
    EXPECT_EQ(GetFocus(), hwndOwner);
}

TEST_F(SplotchTest, TheFrameBarsAreTwoRatioBarsAndASplotchOwnedByTheMainWindow) {
    FrameBars bars = fnCreateFrameBars(hwndOwner);
    ASSERT_NE(bars.hwndVertBar, nullptr);
    ASSERT_NE(bars.hwndHorzBar, nullptr);
    ASSERT_NE(bars.hwndSplotch, nullptr);
    const RatioBarData *pVert = dataOf(bars.hwndVertBar);
    const RatioBarData *pHorz = dataOf(bars.hwndHorzBar);
    EXPECT_EQ(pVert->nOrientation, RB_VERT);
    EXPECT_EQ(pHorz->nOrientation, RB_HORZ);
    for (const RatioBarData *p : {pVert, pHorz}) {
        EXPECT_EQ(p->hwndOwner, hwndOwner);
        EXPECT_EQ(p->nDelay, 300);
        EXPECT_EQ(p->nRepeat, 35);
    }
    EXPECT_EQ((HWND)GetProp(bars.hwndSplotch, "PARENT"), hwndOwner);
    FreeRatioBar(bars.hwndVertBar);
    FreeRatioBar(bars.hwndHorzBar);
    // The splotch has no free call of its own: as a window owned by hwndOwner it goes when the
    // owner is destroyed.
    DestroyWindow(hwndOwner);
    EXPECT_FALSE(IsWindow(bars.hwndVertBar));
    EXPECT_FALSE(IsWindow(bars.hwndHorzBar));
    EXPECT_FALSE(IsWindow(bars.hwndSplotch));
}

TEST_F(SplotchTest, ABarThatCannotBeMadeLeavesItsHandleEmpty) {
    FrameBars bars;
    {
        // The second bar's record.
        FailingMemory fail(1, 1,
                           FailingMemory::exactly(FailingMemory::MALLOC, sizeof(RatioBarData)));
        // The failure lasts for this block alone, so the checks and FreeRatioBar run with memory
        // working again. bars is declared outside to survive it.
        bars = fnCreateFrameBars(hwndOwner);
    }
    EXPECT_NE(bars.hwndVertBar, nullptr);
    // One bar's failure does not stop the sequence: the splotch is still made after it.
    EXPECT_EQ(bars.hwndHorzBar, nullptr);
    EXPECT_NE(bars.hwndSplotch, nullptr);
    FreeRatioBar(bars.hwndVertBar);
}
