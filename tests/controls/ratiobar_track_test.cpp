// Press tracking on the virtual clock with a scripted pointer: the arrows' repetition, sliding
// off and back, the page flash, the thumb drag with its drag zone, and the bar's hands-off
// manner with the focus and the activation.
#include "controls_fixture.h"

#include <string>
#include <vector>

class RatioBarTrackTest : public ControlsTest {
  protected:
    int bw = 0, bh = 0; // the vertical arrow picture
    int w = 0, h = 0;   // the vertical bar: the program's width, a 200-pixel track
    HWND hwndBar = nullptr;

    void SetUp() override {
        ControlsTest::SetUp();
        bw = GetSystemMetrics(SM_CXVSCROLL);
        bh = GetSystemMetrics(SM_CYVSCROLL);
        w = bw - 1;
        h = 2 * bh + 200;
    }

    void TearDown() override {
        if (hwndBar)
            FreeRatioBar(hwndBar);
        ControlsTest::TearDown();
    }

    // A fifth of the range visible: the thumb is 40 pixels, the free track 160.
    void makeVertBar(int nPos, int nMax = 1600, int nPage = 400) {
        hwndBar = makeBar(RB_VERT, 300, 0, w, h, 0, nMax, nPage, nPos);
        ASSERT_NE(hwndBar, nullptr);
    }

    TestPointerStep at(int x, int y, bool bDown = true, DWORD nMs = 1) const {
        return TestPointerStep{hwndBar, x, y, bDown, nMs};
    }
};

// ---- Arrows ---------------------------------------------------------------------------------

struct RepeatCase {
    const char *szName;
    int nSteps;
    DWORD nStepMs;
    std::vector<DWORD> times; // of the SB_LINEUP notifications
};

static const RepeatCase s_repeatCases[] = {
    {"1 ms passes: at once, after 300 ms, then every 35 ms", 400, 1, {0, 301, 337, 373}},
    {"5 ms passes", 80, 5, {0, 305, 345, 385}},
    {"35 ms passes", 12, 35, {0, 315, 385}},
    {"released before the delay", 300, 1, {0}},
};

TEST_F(RatioBarTrackTest, HoldingAnArrowRepeatsAfterTheDelayAndThenAtTheRepeatRate) {
    for (const RepeatCase &c : s_repeatCases) {
        SCOPED_TRACE(c.szName);
        TestReset();
        SetUp();
        makeVertBar(800);
        press(hwndBar, 2, 2, hold(hwndBar, 2, 2, c.nSteps, c.nStepMs));
        EXPECT_EQ(timesOf(SB_LINEUP), c.times);
        EXPECT_EQ(codes(), std::vector<int>(c.times.size(), SB_LINEUP));
        EXPECT_EQ(GetRatioBarPos(hwndBar), 800 - (int)c.times.size());
        FreeRatioBar(hwndBar);
        hwndBar = nullptr;
    }
}

TEST_F(RatioBarTrackTest, TheSecondArrowScrollsDownAndAHorizontalBarSendsHScroll) {
    makeVertBar(800);
    press(hwndBar, 2, h - 2, hold(hwndBar, 2, h - 2, 10, 1));
    ASSERT_EQ(s_notes.size(), 1u);
    EXPECT_EQ(s_notes[0].uMsg, (UINT)WM_VSCROLL);
    EXPECT_EQ(s_notes[0].nCode, SB_LINEDOWN);
    EXPECT_EQ(s_notes[0].nPos, 0);
    FreeRatioBar(hwndBar);

    s_notes.clear();
    int cx = GetSystemMetrics(SM_CXHSCROLL);
    hwndBar =
        makeBar(RB_HORZ, 0, 200, 2 * cx + 200, GetSystemMetrics(SM_CYHSCROLL) - 1, 0, 100, 25, 50);
    press(hwndBar, 2, 2, {});
    press(hwndBar, 2 * cx + 198, 2, {});
    ASSERT_EQ(s_notes.size(), 2u);
    EXPECT_EQ(s_notes[0].uMsg, (UINT)WM_HSCROLL);
    EXPECT_EQ(s_notes[0].nCode, SB_LINELEFT);
    EXPECT_EQ(s_notes[1].nCode, SB_LINERIGHT);
}

TEST_F(RatioBarTrackTest, SlidingOffAnArrowRaisesItAndSlidingBackResumesAfterTheRepeatRate) {
    useTestColors();
    makeVertBar(800);
    std::vector<TestPointerStep> steps = hold(hwndBar, 2, 2, 320, 1); // on the arrow to 320 ms
    append(&steps, hold(hwndBar, 2, bh + 40, 80, 1));                 // on the track to 400 ms
    append(&steps, hold(hwndBar, 2, 2, 80, 1));                       // back to 480 ms
    std::vector<std::string> looks;
    TestSetPollHook([this, &looks] {
        DWORD t = GetTickCount();
        if (t == 310 || t == 350 || t == 420)
            looks.push_back(std::to_string(t) +
                            ((dataOf(hwndBar)->wFlags & RB_FIRSTUP) ? " up" : " down") +
                            (TestWindowPixel(hwndBar, 1, 1) == TEST_LIGHT ? " raised" : " sunk"));
    });
    press(hwndBar, 2, 2, steps);
    TestSetPollHook(nullptr);
    EXPECT_EQ(timesOf(SB_LINEUP), (std::vector<DWORD>{0, 301, 436, 472}));
    // The hook sees each moment twice: once for the button, once for the pointer.
    EXPECT_EQ(looks, (std::vector<std::string>{"310 down sunk", "310 down sunk", "350 up raised",
                                               "350 up raised", "420 up raised", "420 up raised"}));
    // The release raises the arrow again.
    EXPECT_EQ(dataOf(hwndBar)->wFlags & (RB_FIRSTUP | RB_SECONDUP), RB_FIRSTUP | RB_SECONDUP);
    EXPECT_EQ(TestWindowPixel(hwndBar, 1, 1), TEST_LIGHT);
}

// ---- Page regions ---------------------------------------------------------------------------

TEST_F(RatioBarTrackTest, HoldingThePageRegionPagesUntilTheThumbReachesThePointer) {
    useTestColors();
    makeVertBar(0);
    // Pressed near the bottom of the track; each page moves the thumb 40 pixels down, and the
    // fourth brings it under the pointer.
    int y = bh + 190;
    std::vector<COLORREF> seen;
    s_fnOnNote = [this, &seen, y](const ScrollNote &) {
        seen.push_back(TestWindowPixel(hwndBar, 4, y));
    };
    TestRecordDrawing(true);
    press(hwndBar, 4, y, hold(hwndBar, 4, y, 400, 1));
    TestRecordDrawing(false);
    EXPECT_EQ(timesOf(SB_PAGEDOWN), (std::vector<DWORD>{0, 301, 337, 373}));
    EXPECT_EQ(codes(), std::vector<int>(4, SB_PAGEDOWN));
    EXPECT_EQ(GetRatioBarPos(hwndBar), 1600);
    // Each page flashes the region dark once, and the flash stays until the next paint.
    EXPECT_EQ(seen, (std::vector<COLORREF>{TEST_SCROLLBAR, TEST_SHADOW, TEST_SHADOW, TEST_SHADOW}));
    int nFlashes = 0;
    for (const TestDrawCall &call : TestDrawLog())
        nFlashes += call.szCall == "FillRect" && call.crFill == TEST_SHADOW && call.x == 0 &&
                    call.x2 - call.x == bw;
    EXPECT_EQ(nFlashes, 4);
}

TEST_F(RatioBarTrackTest, AQuickClickInThePageRegionLeavesItDarkUntilTheNextPaint) {
    useTestColors();
    makeVertBar(1600);
    int y = bh + 20;
    TestScriptPointer({at(4, y, false)});
    TestMouse(hwndBar, WM_LBUTTONDOWN, 4, y);
    TestDispatchPending(); // the press, its loop, and only then the queued messages
    EXPECT_EQ(codes(), std::vector<int>{SB_PAGEUP});
    EXPECT_EQ(GetRatioBarPos(hwndBar), 1200);
    // Once the queue is served the bar has been painted again.
    EXPECT_EQ(TestWindowPixel(hwndBar, 4, y), TEST_SCROLLBAR);
    TestMouse(hwndBar, WM_LBUTTONUP, 4, y);
    TestDispatchPending();
    s_notes.clear();

    // Dispatching the press alone: the region above the thumb is still dark, and invalid.

    TestScriptPointer({at(4, y, false)});
    TestMouse(hwndBar, WM_LBUTTONDOWN, 4, y);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwndBar, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(codes(), std::vector<int>{SB_PAGEUP});
    EXPECT_EQ(TestWindowPixel(hwndBar, 4, y), TEST_SHADOW);
    RECT rc = TestInvalidRect(hwndBar);
    EXPECT_FALSE(IsRectEmpty(&rc));
    TestMouse(hwndBar, WM_LBUTTONUP, 4, y);
    TestDispatchPending();
    EXPECT_EQ(TestWindowPixel(hwndBar, 4, y), TEST_SCROLLBAR);
}

// ---- The thumb ------------------------------------------------------------------------------

TEST_F(RatioBarTrackTest, DraggingTheThumbTracksJumpsBackOutsideTheZoneAndEndsWithOnePosition) {
    makeVertBar(800); // thumb from bh + 80 to bh + 120; the press grabs it 20 pixels down
    int d = 7 * w / 4;
    std::vector<TestPointerStep> steps = {
        at(3, bh + 100),         // no move yet: the first pass reports the thumb's place
        at(3, bh + 100),         // still no move: nothing
        at(3, bh + 110),         // 10 pixels down: 900
        at(3, h),                // past the end of the bar: back to 800
        at(3, h + 40),           // still outside: nothing
        at(3, bh + 111),         // back: 910
        at(w + d, bh + 111),     // just outside the zone to the right: 800
        at(w + d - 1, bh + 111), // just inside: 910
        at(-d, bh + 111),        // inside on the left, same place: nothing
        at(-d - 1, bh + 111),    // outside on the left: 800
        at(3, 5),                // over the first arrow: the top, 0
        at(3, h - 1),            // the last pixel: the bottom, 1600
        at(3, h - 1, false),     // released there
    };
    press(hwndBar, 3, bh + 100, steps);
    EXPECT_EQ(positionsOf(SB_THUMBTRACK),
              (std::vector<int>{800, 900, 800, 910, 800, 910, 800, 0, 1600}));
    EXPECT_EQ(positionsOf(SB_THUMBPOSITION), std::vector<int>{1600});
    EXPECT_EQ(s_notes.back().nCode, SB_THUMBPOSITION);
    RatioBarData *p = dataOf(hwndBar);
    EXPECT_EQ(p->wFlags & (RB_DRAGGING | RB_TRACKING), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(p->rcThumb.top, bh + 160);
}

TEST_F(RatioBarTrackTest, DraggingTheThumbFollowsThePointerWhileTheViewLagsBehind) {
    s_bOwnerMovesBar = false; // an owner that does not answer: the thumb still follows
    makeVertBar(800);
    std::vector<int> tops;
    s_fnOnNote = [this, &tops](const ScrollNote &) {
        tops.push_back(dataOf(hwndBar)->rcThumb.top);
    };
    press(hwndBar, 3, bh + 100, {at(3, bh + 100), at(3, bh + 130), at(3, bh + 130, false)});
    EXPECT_EQ(positionsOf(SB_THUMBTRACK), (std::vector<int>{800, 1100}));
    // Each notification comes before the repaint that shows the thumb at its new place.
    EXPECT_EQ(tops, (std::vector<int>{bh + 80, bh + 80, bh + 110}));
    EXPECT_EQ(positionsOf(SB_THUMBPOSITION), std::vector<int>{1100});
    // Released, the thumb shows the owner's position again.
    EXPECT_EQ(dataOf(hwndBar)->rcThumb.top, bh + 80);
}

TEST_F(RatioBarTrackTest, APressOnTheThumbThatNeverMovesReportsItsPlaceOnceEach) {
    makeVertBar(800);
    press(hwndBar, 3, bh + 90, hold(hwndBar, 3, bh + 90, 500, 1));
    EXPECT_EQ(codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION}));
    EXPECT_EQ(positionsOf(SB_THUMBTRACK), std::vector<int>{800});
    EXPECT_EQ(positionsOf(SB_THUMBPOSITION), std::vector<int>{800});
}

TEST_F(RatioBarTrackTest, AThumbOffsetStandsForTheNearestPositionRoundedHalfUp) {
    makeVertBar(0, 1000, 250); // 6.25 positions a pixel
    press(hwndBar, 3, bh + 10,
          {at(3, bh + 11), at(3, bh + 12), at(3, bh + 13), at(3, bh + 18), at(3, bh + 18, false)});
    EXPECT_EQ(positionsOf(SB_THUMBTRACK), (std::vector<int>{6, 13, 19, 50}));
    EXPECT_EQ(positionsOf(SB_THUMBPOSITION), std::vector<int>{50});
}

TEST_F(RatioBarTrackTest, AHorizontalThumbHasItsZoneAboveAndBelow) {
    int cx = GetSystemMetrics(SM_CXHSCROLL);
    int hh = GetSystemMetrics(SM_CYHSCROLL) - 1;
    hwndBar = makeBar(RB_HORZ, 0, 200, 2 * cx + 200, hh, 0, 100, 25, 50); // thumb at cx + 80
    int d = 7 * hh / 4;
    press(hwndBar, cx + 90, 3,
          {at(cx + 100, 3), at(cx + 100, hh + d), at(cx + 100, hh + d - 1), at(cx + 100, -d),
           at(cx + 100, -d - 1), at(cx + 100, -d - 1, false)});
    EXPECT_EQ(s_notes[0].uMsg, (UINT)WM_HSCROLL);
    // 10 pixels right of 80 is 90 pixels of 160: 56.25.
    EXPECT_EQ(positionsOf(SB_THUMBTRACK), (std::vector<int>{56, 50, 56, 50}));
    EXPECT_EQ(positionsOf(SB_THUMBPOSITION), std::vector<int>{50});
}

// ---- Buttons, capture, focus ----------------------------------------------------------------

TEST_F(RatioBarTrackTest, APressHoldsTheCaptureUntilTheButtonUpMessage) {
    makeVertBar(800);
    TestScriptPointer({at(2, 2, false)});
    TestMouse(hwndBar, WM_LBUTTONDOWN, 2, 2);
    TestDispatchPending();
    RatioBarData *p = dataOf(hwndBar);
    EXPECT_TRUE(p->wFlags & RB_TRACKING);
    EXPECT_EQ(GetCapture(), hwndBar);
    EXPECT_EQ(p->wFlags & RB_FIRSTUP, 0);
    // Another press before the release is ignored.
    SendMessage(hwndBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, h - 2));
    EXPECT_EQ(codes(), std::vector<int>{SB_LINEUP});

    TestMouse(hwndBar, WM_LBUTTONUP, 2, 2);
    TestDispatchPending();
    EXPECT_EQ(p->wFlags & RB_TRACKING, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(p->wFlags & (RB_FIRSTUP | RB_SECONDUP), RB_FIRSTUP | RB_SECONDUP);
    press(hwndBar, 2, h - 2, {});
    EXPECT_EQ(codes(), (std::vector<int>{SB_LINEUP, SB_LINEDOWN}));
}

TEST_F(RatioBarTrackTest, TheBarNeverKeepsTheFocusOrTheActivation) {
    makeVertBar(800);
    EXPECT_EQ(SendMessage(hwndBar, WM_MOUSEACTIVATE, (WPARAM)hwndBar,
                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    EXPECT_EQ(GetFocus(), hwndOwner);
    SetFocus(hwndBar);
    EXPECT_EQ(GetFocus(), hwndOwner);

    // A click on the bar while another window is active brings the focus to the owner.
    HWND hwndOther = CreateWindow("ControlsTestOwner", "other", WS_OVERLAPPEDWINDOW, 500, 40, 200,
                                  100, nullptr, nullptr, PlatformInstance(), nullptr);
    ShowWindow(hwndOther, SW_SHOWNORMAL);
    SetActiveWindow(hwndOther);
    SetFocus(hwndOther);
    press(hwndBar, 2, 2, {});
    EXPECT_EQ(codes(), std::vector<int>{SB_LINEUP}); // the click is not eaten
    EXPECT_EQ(GetFocus(), hwndOwner);
    EXPECT_EQ(GetActiveWindow(), hwndOwner);
}
