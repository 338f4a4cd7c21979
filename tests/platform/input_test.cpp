// Timers on the virtual clock, the polled pointer and buttons, capture, activation by a click
// (WM_MOUSEACTIVATE), focus, and disabled windows that hear nothing.
#include "platform_fixture.h"
#include "support/failing_memory.h"

using TimerTest = PlatformTest;

// Time here moves only when a wait or TestAdvanceClock moves it, so the tick counts can be
// compared exactly. The first peek comes at 0 ms and finds nothing, while GetMessage has to wait
// and so returns at 1000 and then at 2000.
TEST_F(TimerTest, TimersTickOnTheVirtualClock) {
    HWND hwnd = make();
    DWORD nStart = GetTickCount();
    EXPECT_EQ(SetTimer(hwnd, 10, 1000, nullptr), 10u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0)); // the wait moves the clock to the timer
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(GetTickCount() - nStart, 1000u);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(GetTickCount() - nStart, 2000u);
    // However long nothing took it, one message waits for a timer.
    TestAdvanceClock(5500);
    // The clock now stands at 2000 + 5500 = 7500 ms, past the due times 3000, 4000, 5000, 6000 and
    // 7000. Five periods have gone by, yet the second peek below must come back empty.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(hwnd, 10));
    // The return value tells whether a timer was there, so killing the same one twice gives FALSE
    // the second time.
    EXPECT_FALSE(KillTimer(hwnd, 10));
    TestAdvanceClock(5000);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimerTest, AWaitForTimerMessagesLeavesEverythingElseQueued) {
    HWND hwnd = make();
    SetTimer(hwnd, 10, 1000, nullptr);
    PostMessage(hwnd, WM_USER, 0, 0);
    TestMouse(hwnd, WM_LBUTTONDOWN, 5, 5);
    MSG msg;
    // The filter range holds WM_TIMER alone, so the wait has to run the clock to the due time
    // although a posted message and a mouse press are already queued. The next, unfiltered peek
    // shows that the posted message was kept.
    ASSERT_TRUE(GetMessage(&msg, hwnd, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
}

TEST_F(TimerTest, PostedMessagesAndPaintComeBeforeTimers) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 10, 10);
    ShowWindow(hwnd, SW_SHOWNA);
    SetTimer(hwnd, 1, 300, nullptr);
    TestAdvanceClock(300);
    PostMessage(hwnd, WM_USER, 0, 0);
    // Clearing here drops what creating and showing the window logged. The paint is still pending
    // at this point, so it is logged by the dispatch below.
    g_logged.clear();
    TestDispatchPending();
    // All three are ready together, and the timer was due before WM_USER was posted. The order
    // therefore comes from the kind of message, not from the time it became ready.
    EXPECT_EQ(only(messages(hwnd), {WM_USER, WM_PAINT, WM_TIMER}),
              (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

TEST_F(TimerTest, NoTimerIsAvailableWhenTheAllocationFails) {
    HWND hwnd = make();
    {
        // Each refusal has a block of its own, so the object is gone before later calls need
        // memory again.
        FailingMemory fail(0, 1);
        EXPECT_EQ(SetTimer(hwnd, 1, 300, nullptr), 0u);
        EXPECT_EQ(fail.refused(), 1);
    }
    {
        FailingMemory fail(0, 1);
        // A timer without a window takes its id from the system, so a return of 0 can only mean
        // failure here as well.
        EXPECT_EQ(SetTimer(nullptr, 0, 300, nullptr), 0u);
    }
    // Nothing was set: no tick comes, and nothing is there to kill.
    TestAdvanceClock(1000);
    g_logged.clear();
    TestDispatchPending();
    EXPECT_TRUE(only(messages(hwnd), {WM_TIMER}).empty());
    // FALSE shows that the refused call left no half-made entry behind under this id.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    // The next one is set as usual.
    EXPECT_EQ(SetTimer(hwnd, 1, 300, nullptr), 1u);
    TestAdvanceClock(300);
    TestDispatchPending();
    EXPECT_EQ(only(messages(hwnd), {WM_TIMER}), std::vector<UINT>{WM_TIMER});
}

// A timer already set only changes: nothing is allocated, so nothing can be refused.
TEST_F(TimerTest, SettingATimerAgainNeedsNoMemory) {
    HWND hwnd = make();
    ASSERT_EQ(SetTimer(hwnd, 4, 1000, nullptr), 4u);
    {
        FailingMemory fail(0, -1);
        // The same window and id find the existing timer, whose period goes from 1000 to 200 ms.
        // The tick after only 200 ms further down proves that the new period is in force, and the
        // count of 0 that no allocation was even tried.
        EXPECT_EQ(SetTimer(hwnd, 4, 200, nullptr), 4u);
        EXPECT_EQ(fail.refused(), 0);
    }
    g_logged.clear();
    TestAdvanceClock(200);
    TestDispatchPending();
    EXPECT_EQ(only(messages(hwnd), {WM_TIMER}), std::vector<UINT>{WM_TIMER});
}

// Timers of several windows, one refused among them, and windows destroyed: the list keeps every
// other one ticking, in the order they were set.
TEST_F(TimerTest, ARefusedTimerLeavesTheOthersTicking) {
    HWND hwndA = make(), hwndB = make(), hwndC = make();
    ASSERT_EQ(SetTimer(hwndA, 1, 100, nullptr), 1u);
    {
        FailingMemory fail(0, 1);
        EXPECT_EQ(SetTimer(hwndB, 2, 100, nullptr), 0u);
    }
    ASSERT_EQ(SetTimer(hwndC, 3, 100, nullptr), 3u);
    ASSERT_EQ(SetTimer(hwndB, 5, 100, nullptr), 5u);
    // This removes the timer that was set first. What remains is C's timer 3 and B's timer 5, set
    // on either side of nothing but the refused call's absence from the list.
    DestroyWindow(hwndA);
    g_logged.clear();
    TestAdvanceClock(100);
    TestDispatchPending();
    std::vector<std::pair<HWND, WPARAM>> ticks;
    for (const Logged &m : g_logged)
        if (m.uMsg == WM_TIMER)
            ticks.emplace_back(m.hwnd, m.wParam);
    // Both timers fall due at the same 100 ms, so only the order of setting can decide which comes
    // first. B shows up with id 5 alone, as its id 2 was refused.
    EXPECT_EQ(ticks, (std::vector<std::pair<HWND, WPARAM>>{{hwndC, 3}, {hwndB, 5}}));
    EXPECT_TRUE(KillTimer(hwndC, 3));
    EXPECT_FALSE(KillTimer(hwndB, 2));
    EXPECT_TRUE(KillTimer(hwndB, 5));
}

TEST_F(TimerTest, ATimerProcedureIsCalledInsteadOfTheWindow) {
    HWND hwnd = make();
    // The callback must convert to a plain function pointer, so its lambda can't capture. A static
    // can be used without capture, but it keeps its value if the test is repeated in one process,
    // hence the reset.
    static int nCalls;
    nCalls = 0;
    SetTimer(hwnd, 3, 100, [](HWND, UINT uMsg, UINT uId, DWORD) {
        EXPECT_EQ(uMsg, (UINT)WM_TIMER);
        EXPECT_EQ(uId, 3u);
        nCalls++;
    });
    TestAdvanceClock(100);
    g_logged.clear();
    TestDispatchPending();
    EXPECT_EQ(nCalls, 1);
    EXPECT_TRUE(only(messages(hwnd), {WM_TIMER}).empty());
}

TEST_F(TimerTest, ADestroyedWindowsTimersGoWithIt) {
    HWND hwnd = make();
    SetTimer(hwnd, 1, 100, nullptr);
    DestroyWindow(hwnd);
    TestAdvanceClock(1000);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

using PollTest = PlatformTest;

TEST_F(PollTest, AScriptedPointerMovesOnePollAtATimeAndLetsGoAtItsEnd) {
    HWND hwnd = make(WS_POPUP, nullptr, 100, 50, 200, 100);
    // Each step gives a window, a point in its client area, the button state and the milliseconds
    // the poll takes. With the window at (100, 50), the first step's (5, 6) becomes (105, 56) on
    // the screen. Only GetCursorPos uses up a step; reading the button in between stays on the
    // same one.
    TestScriptPointer(
        {{hwnd, 5, 6, true, 35}, {nullptr, 0, 0, true, 0}, {hwnd, -3, 150, false, 0}});
    DWORD nStart = GetTickCount();
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 105);
    EXPECT_EQ(pt.y, 56);
    // The top bit of the returned SHORT means "down", which makes the value negative.
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetTickCount() - nStart, 35u);
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 0);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    GetCursorPos(&pt);
    // The last step lies outside the 200 by 100 window, at (97, 200) on the screen. Converting
    // back gives (-3, 150), so points are not clipped to the window.
    ScreenToClient(hwnd, &pt);
    EXPECT_EQ(pt.x, -3);
    EXPECT_EQ(pt.y, 150);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(TestPointerStepsLeft(), 0);
    TestSetButton(VK_LBUTTON, true);
    GetCursorPos(&pt); // the script is used up: the button is let go
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(PollTest, APollingLoopSeesTheReleaseWhileTheButtonUpStaysQueued) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 100, 100);
    ShowWindow(hwnd, SW_SHOWNA);
    SetActiveWindow(hwnd);
    TestMouse(hwnd, WM_LBUTTONDOWN, 10, 10);
    MSG msg;
    // The filter takes the press alone, so whatever showing and activating the window queued can't
    // be returned in its place.
    ASSERT_TRUE(GetMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN));
    int nPolls = 0;
    // The third poll queues the release from inside the loop, as a user letting go in the middle
    // of a drag would.
    TestSetPollHook([&] {
        if (++nPolls == 3)
            TestMouse(hwnd, WM_LBUTTONUP, 10, 40);
    });
    SetCapture(hwnd);
    // No message is fetched in this loop. It can end only because GetAsyncKeyState reports the
    // button as it is now, without waiting for the queued WM_LBUTTONUP to be read.
    while (GetAsyncKeyState(VK_LBUTTON) < 0) {
        POINT pt;
        GetCursorPos(&pt);
    }
    EXPECT_EQ(nPolls, 3);
    ReleaseCapture();
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(GET_Y_LPARAM(msg.lParam), 40);
    // The release message carries the state after the button went up, so its own flag is already
    // clear.
    EXPECT_EQ(msg.wParam & MK_LBUTTON, 0u);
}

using MouseTest = PlatformTest;

TEST_F(MouseTest, CaptureTakesTheMouseWhereverThePointerIs) {
    HWND hwndA = make(WS_POPUP, nullptr, 0, 0, 100, 100);
    HWND hwndB = make(WS_POPUP, nullptr, 200, 0, 100, 100);
    ShowWindow(hwndA, SW_SHOWNA);
    ShowWindow(hwndB, SW_SHOWNA);
    EXPECT_EQ(SetCapture(hwndA), nullptr);
    EXPECT_EQ(GetCapture(), hwndA);
    // The point (5, 7) in B is (205, 7) on the screen. A sits at the origin, so the captured
    // message carries x = 205, beyond A's own width of 100.
    TestMouse(hwndB, WM_MOUSEMOVE, 5, 7);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwndA);
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 205); // in A's coordinates
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    TestMouse(hwndB, WM_MOUSEMOVE, 5, 7);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, hwndB);
}

TEST_F(MouseTest, MovesAreMergedAndClicksCarryTheButtons) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 100, 100);
    ShowWindow(hwnd, SW_SHOWNA);
    SetActiveWindow(hwnd);
    TestMouse(hwnd, WM_MOUSEMOVE, 1, 1);
    TestMouse(hwnd, WM_MOUSEMOVE, 2, 2);
    TestMouse(hwnd, WM_LBUTTONDOWN, 3, 3);
    MSG msg;
    // The two moves come out as one with the newer position, x = 2. The press behind them stays a
    // message of its own.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GET_X_LPARAM(msg.lParam), 2);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(msg.wParam & MK_LBUTTON, (WPARAM)MK_LBUTTON);
    // GetKeyState follows the messages already taken from the queue, so it is checked after the
    // press has been retrieved.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
}

// Sets up two top-level windows side by side, with A active and B inactive but visible. The tests
// act on B to see whether activation moves, or on A to see what losing it or being disabled does.
class ActivationTest : public PlatformTest {
  protected:
    HWND hwndA = nullptr, hwndB = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        hwndA = make(OVERLAPPED_STYLE, nullptr, 0, 0, 100, 100);
        hwndB = make(OVERLAPPED_STYLE, nullptr, 200, 0, 100, 100);
        ShowWindow(hwndB, SW_SHOWNORMAL);
        // A is shown last so that it ends up as the active window; swapping these two calls would
        // break the tests' starting point.
        ShowWindow(hwndA, SW_SHOWNORMAL);
        // The messages of setup are run and then dropped from the log, so a test finds only what
        // it caused itself.
        TestDispatchPending();
        g_logged.clear();
    }
    // Makes every window answer WM_MOUSEACTIVATE with r and leaves other messages unanswered. r is
    // captured by value because the handler is called long after this method has returned.
    void answerMouseActivate(LRESULT r) {
        g_fnHandle = [r](HWND, UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (uMsg == WM_MOUSEACTIVATE)
                return r;
            return std::nullopt;
        };
    }
};

TEST_F(ActivationTest, AClickOnAnInactiveWindowAsksItFirst) {
    EXPECT_EQ(GetActiveWindow(), hwndA);
    answerMouseActivate(MA_ACTIVATEANDEAT);
    TestMouse(hwndB, WM_LBUTTONDOWN, 10, 10);
    TestMouse(hwndB, WM_LBUTTONUP, 10, 10);
    TestDispatchPending();
    const Logged *p = last(hwndB, WM_MOUSEACTIVATE);
    ASSERT_NE(p, nullptr);
    // wParam names the top-level window to be activated; lParam holds the hit-test code in its low
    // word and the mouse message in its high word.
    EXPECT_EQ((HWND)p->wParam, hwndB);
    EXPECT_EQ(LOWORD(p->lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(p->lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(GetActiveWindow(), hwndB);
    EXPECT_EQ(GetFocus(), hwndB);
    // The press was eaten; the release was not.
    EXPECT_EQ(only(messages(hwndB), {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              std::vector<UINT>{WM_LBUTTONUP});
    // Once active, a click is just a click.
    g_logged.clear();
    // The handler would still answer MA_ACTIVATEANDEAT, so the arrival of this press proves that
    // the question was not asked again.
    TestMouse(hwndB, WM_LBUTTONDOWN, 10, 10);
    TestDispatchPending();
    EXPECT_EQ(only(messages(hwndB), {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
              std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(ActivationTest, NoActivateLeavesTheActiveWindowAndDeliversTheClick) {
    answerMouseActivate(MA_NOACTIVATE);
    TestMouse(hwndB, WM_LBUTTONDOWN, 10, 10);
    TestDispatchPending();
    EXPECT_EQ(GetActiveWindow(), hwndA);
    EXPECT_NE(last(hwndB, WM_LBUTTONDOWN), nullptr);
}

TEST_F(ActivationTest, AChildPassesTheQuestionToItsParent) {
    HWND hwndChild = make(WS_CHILD | WS_VISIBLE, hwndB, 0, 0, 20, 20);
    // Only B answers. The child gives no value, so default handling hands the question up, and B's
    // answer decides for the child's click: no activation and no press.
    g_fnHandle = [this](HWND hwnd, UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (uMsg == WM_MOUSEACTIVATE && hwnd == hwndB)
            return MA_NOACTIVATEANDEAT;
        return std::nullopt;
    };
    TestMouse(hwndChild, WM_LBUTTONDOWN, 1, 1);
    TestDispatchPending();
    EXPECT_NE(last(hwndChild, WM_MOUSEACTIVATE), nullptr);
    EXPECT_NE(last(hwndB, WM_MOUSEACTIVATE), nullptr);
    EXPECT_EQ(last(hwndChild, WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(GetActiveWindow(), hwndA);
}

TEST_F(ActivationTest, FocusMovesWithKillAndSetFocusAndActivatesItsWindow) {
    EXPECT_EQ(GetFocus(), hwndA);
    EXPECT_EQ(SetFocus(hwndB), hwndA);
    EXPECT_EQ(GetActiveWindow(), hwndB);
    const Logged *pKill = last(hwndA, WM_KILLFOCUS);
    ASSERT_NE(pKill, nullptr);
    // WM_KILLFOCUS names the window that gains the focus, which is why A's message carries B.
    EXPECT_EQ((HWND)pKill->wParam, hwndB);
    const Logged *pActivate = last(hwndA, WM_ACTIVATE);
    ASSERT_NE(pActivate, nullptr);
    EXPECT_EQ(LOWORD(pActivate->wParam), WA_INACTIVE);
    g_logged.clear();
    // No window is given for a key; it goes to whichever has the focus, now B.
    TestKey(VK_DOWN, true);
    TestDispatchPending();
    EXPECT_NE(last(hwndB, WM_KEYDOWN), nullptr);
    EXPECT_EQ(last(hwndA, WM_KEYDOWN), nullptr);
}

TEST_F(ActivationTest, HidingTheActiveWindowPassesTheActivationOn) {
    ShowWindow(hwndA, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), hwndB);
    // A still exists but is hidden, so it can't take over and no active window is left.
    DestroyWindow(hwndB);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(ActivationTest, DisabledWindowsAndTheirChildrenGetNoInput) {
    HWND hwndChild = make(WS_CHILD | WS_VISIBLE, hwndA, 0, 0, 20, 20);
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // succeeded: FALSE the first time, TRUE the second.
    EXPECT_FALSE(EnableWindow(hwndA, FALSE));
    EXPECT_TRUE(EnableWindow(hwndA, FALSE)); // it was disabled already
    EXPECT_FALSE(IsWindowEnabled(hwndA));
    const Logged *pEnable = last(hwndA, WM_ENABLE);
    ASSERT_NE(pEnable, nullptr);
    EXPECT_EQ(pEnable->wParam, (WPARAM)FALSE);
    g_logged.clear();
    TestMouse(hwndA, WM_LBUTTONDOWN, 5, 5);
    // The child itself was never disabled; a disabled parent is enough to keep the click from it.
    TestMouse(hwndChild, WM_LBUTTONDOWN, 5, 5);
    TestKey(VK_NEXT, true);
    TestCloseRequest(hwndA);
    TestDispatchPending();
    EXPECT_TRUE(only(messages(), {WM_LBUTTONDOWN, WM_KEYDOWN, WM_SYSCOMMAND}).empty());
    EXPECT_TRUE(IsWindow(hwndA));
    // Input that was already waiting when the window was disabled does not reach it either.
    EnableWindow(hwndA, TRUE);
    // This press is queued while A is enabled and dispatched after it is disabled, so a check made
    // only at queueing time would let it through.
    TestMouse(hwndA, WM_RBUTTONDOWN, 5, 5);
    EnableWindow(hwndA, FALSE);
    TestDispatchPending();
    EXPECT_EQ(last(hwndA, WM_RBUTTONDOWN), nullptr);
    // Messages the program posts still arrive.
    PostMessage(hwndA, WM_USER, 0, 0);
    TestDispatchPending();
    EXPECT_NE(last(hwndA, WM_USER), nullptr);
}

TEST_F(ActivationTest, TheCloseRequestIsASystemCommandThatDestroysByDefault) {
    TestCloseRequest(hwndB);
    TestDispatchPending();
    const Logged *p = last(hwndB, WM_SYSCOMMAND);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->wParam, (WPARAM)SC_CLOSE);
    // No handler is set here, so default processing turns SC_CLOSE into WM_CLOSE, and that
    // destroys the window.
    EXPECT_FALSE(IsWindow(hwndB));
}
