// The standard scroll bars of the text windows: shown only while their range is not empty,
// reporting the user's actions, moving only when the program says so.
#include "platform_fixture.h"

// Gives each test a visible window without scroll bars. The messages from creating and showing it
// are run and cleared from the log, so a logged message comes from the test's own calls.
class ScrollBarTest : public PlatformTest {
  protected:
    HWND hwnd = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        hwnd = make(OVERLAPPED_STYLE, nullptr, 0, 0, 300, 200);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        TestDispatchPending();
        g_logged.clear();
    }
};

TEST_F(ScrollBarTest, ABarShowsWhileItsRangeIsNotEmptyAndTheClientAreaMakesRoom) {
    RECT rcBefore = client(hwnd);
    EXPECT_FALSE(TestScrollBarVisible(hwnd, SB_VERT));
    SetScrollRange(hwnd, SB_VERT, 0, 40, FALSE);
    EXPECT_TRUE(TestScrollBarVisible(hwnd, SB_VERT));
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(rcBefore.right - client(hwnd).right, GetSystemMetrics(SM_CXVSCROLL));
    // The queue has not been run since the range was set, so WM_SIZE must have been sent during
    // that call, already with the narrower width.
    const Logged *pSize = last(hwnd, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(LOWORD(pSize->lParam), client(hwnd).right);
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(TestScrollBarVisible(hwnd, SB_VERT));
    EXPECT_EQ(client(hwnd).right, rcBefore.right);
    SetScrollRange(hwnd, SB_HORZ, 0, 5, TRUE);
    EXPECT_TRUE(TestScrollBarVisible(hwnd, SB_HORZ));
    EXPECT_EQ(rcBefore.bottom - client(hwnd).bottom, GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(ScrollBarTest, ThePositionStaysInTheRange) {
    SetScrollRange(hwnd, SB_VERT, 0, 40, FALSE);
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 12, TRUE), 0);
    // The return value is the position before the call, hence 12; the 99 itself is cut to the
    // range's end, 40.
    EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 99, TRUE), 12);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 40);
    // Narrowing the range pulls a position outside it along, here from 40 to 10.
    SetScrollRange(hwnd, SB_VERT, 0, 10, FALSE);
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 10);
    int nMin = -1, nMax = -1;
    GetScrollRange(hwnd, SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 10);
}

TEST_F(ScrollBarTest, TheUsersActionsBecomeScrollMessagesAndTheBarWaitsForTheProgram) {
    SetScrollRange(hwnd, SB_VERT, 0, 40, FALSE);
    SetScrollPos(hwnd, SB_VERT, 10, TRUE);
    struct Case {
        int nCode;
        int nPos;
        int nWantPos; // what the message's low word of lParam says, -1: not looked at
    };
    const Case cases[] = {{SB_LINEDOWN, 0, -1},    {SB_LINEUP, 0, -1},
                          {SB_PAGEDOWN, 0, -1},    {SB_PAGEUP, 0, -1},
                          {SB_THUMBTRACK, 25, 25}, {SB_THUMBPOSITION, 27, 27}};
    for (const Case &c : cases) {
        g_logged.clear();
        ASSERT_TRUE(TestScrollBarAction(hwnd, SB_VERT, c.nCode, c.nPos));
        TestDispatchPending();
        const Logged *p = nullptr;
        // The scroll code is compared with the whole of wParam, while the position travels in the
        // low word of lParam, as in 16-bit Windows. The pointer found is valid only until the next
        // round clears the log.
        for (const Logged &m : g_logged)
            if (m.uMsg == WM_VSCROLL && m.wParam == (WPARAM)c.nCode)
                p = &m;
        ASSERT_NE(p, nullptr) << c.nCode;
        if (c.nWantPos >= 0) {
            EXPECT_EQ(LOWORD(p->lParam), c.nWantPos) << c.nCode;
        }
        // The stored position stays at 10 even after a drag to 25, because no handler here calls
        // SetScrollPos.
        EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 10) << c.nCode;
    }
    SetScrollRange(hwnd, SB_HORZ, 0, 0, FALSE);
    // An empty range hides the bar, and an action on a hidden bar is refused.
    EXPECT_FALSE(TestScrollBarAction(hwnd, SB_HORZ, SB_LINEDOWN));
}

TEST_F(ScrollBarTest, BarsThatComeAndGoWithTheSizeDoNotNestWithoutEnd) {
    // A range that is empty whenever the bar shows and full whenever it does not.
    int nSizes = 0;
    // Each answer undoes the last: a shown bar gets the range 0 to 0 and vanishes, which changes
    // the size; the next WM_SIZE finds no bar and sets 0 to 10, which brings it back. As
    // SetScrollRange sends WM_SIZE from inside the call, unchecked nesting would use up the stack.
    g_fnHandle = [&](HWND h, UINT uMsg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (uMsg != WM_SIZE || h != hwnd)
            return std::nullopt;
        nSizes++;
        bool bShown = GetWindowLong(h, GWL_STYLE) & WS_VSCROLL;
        SetScrollRange(h, SB_VERT, 0, bShown ? 0 : 10, TRUE);
        (void)lParam;
        return 0;
    };
    SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
    EXPECT_LT(nSizes, 20);
    EXPECT_TRUE(IsWindow(hwnd));
}
