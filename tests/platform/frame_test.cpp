// A main window's own frame: room taken by WM_NCCALCSIZE, owned popups placed over it inside
// the owner's Qt window, and the desktop moving, sizing and minimizing the window.
#include "platform_fixture.h"

namespace {

const int BAND = 41; // a toolbar's height
const int BAR = 15;  // a scroll bar's thickness

} // namespace

class FrameTest : public PlatformTest {
  protected:
    HWND hwndMain = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        // The fixture's windows ask this function first; an empty optional leaves the message to
        // their usual handling.
        g_fnHandle = [this](HWND hwnd, UINT uMsg, WPARAM wParam,
                            LPARAM lParam) -> std::optional<LRESULT> {
            // While make() runs, hwndMain is still null, so the first calculation cuts nothing.
            // SetWindowPos with SWP_FRAMECHANGED below has it done again.
            if (uMsg != WM_NCCALCSIZE || hwnd != hwndMain)
                return std::nullopt;
            // DefWindowProc comes first because it turns the window rectangle in rgrc[0] into the
            // client rectangle. The band and the bars are then cut from that result.
            LRESULT r = DefWindowProc(hwnd, uMsg, wParam, lParam);
            RECT &rc = ((NCCALCSIZE_PARAMS *)lParam)->rgrc[0];
            rc.top += BAND;
            rc.right -= BAR;
            rc.bottom -= BAR;
            return r;
        };
        hwndMain = make(OVERLAPPED_STYLE | WS_MINIMIZEBOX, nullptr, 50, 40, 400, 300);
        // The handle is known only now: the frame is calculated again with the band.
        SetWindowPos(hwndMain, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        TestDispatchPending();
    }
    // The client area's top left corner on the screen. The band lies right above it, from pt.y -
    // BAND to pt.y.
    POINT origin() {
        POINT pt{0, 0};
        ClientToScreen(hwndMain, &pt);
        return pt;
    }
    RECT rectOf(HWND hwnd) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return rc;
    }
};

TEST_F(FrameTest, PopupsOverTheOwnersFrameGoInsideItsWindow) {
    POINT pt = origin();
    RECT rcClient = client(hwndMain);
    HWND hwndBar = make(WS_POPUP, hwndMain, 0, 0, 0, 0);
    // An empty popup just off the corner of the screen. It has the same owner but no place over
    // it, so it must stay a window of its own.
    HWND hwndTip = make(WS_POPUP, hwndMain, -1, -1, 0, 0);
    // Moved and sized while still hidden, so that ShowWindow already finds it over the owner's
    // frame.
    SetWindowPos(hwndBar, nullptr, pt.x, pt.y - BAND, rcClient.right, BAND,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwndBar, SW_SHOWNA);
    ShowWindow(hwndTip, SW_SHOW);
    EXPECT_TRUE(TestEmbedded(hwndBar));
    EXPECT_FALSE(TestEmbedded(hwndTip));
    RECT rc = rectOf(hwndBar);
    EXPECT_EQ(rc.left, pt.x);
    EXPECT_EQ(rc.top, pt.y - BAND);
    EXPECT_EQ(rc.right - rc.left, rcClient.right);
    // The vertical bar's place: right of the client area.
    HWND hwndVert = make(WS_POPUP, hwndMain, pt.x + rcClient.right, pt.y, BAR - 1, rcClient.bottom);
    ShowWindow(hwndVert, SW_SHOWNA);
    EXPECT_TRUE(TestEmbedded(hwndVert));
    // Moved beyond its owner a popup is a window of its own again.
    MoveWindow(hwndBar, pt.x - 500, pt.y, 10, 10, FALSE);
    // The popup starts 500 to the left of the client area and is 10 wide, so it is clear of the
    // owner altogether.
    EXPECT_FALSE(TestEmbedded(hwndBar));
}

TEST_F(FrameTest, ADesktopMoveCarriesThePopupsAndTellsTheWindow) {
    POINT pt = origin();
    HWND hwndBar = make(WS_POPUP, hwndMain, pt.x, pt.y - BAND, 100, BAND);
    ShowWindow(hwndBar, SW_SHOWNA);
    ASSERT_TRUE(TestEmbedded(hwndBar));
    RECT rcMain = rectOf(hwndMain);
    // Emptied so that last() can find only messages which the desktop's move caused.
    g_logged.clear();
    TestDesktopMoveWindow(hwndMain, rcMain.left + 30, rcMain.top + 20, rcMain.right - rcMain.left,
                          rcMain.bottom - rcMain.top);
    TestDispatchPending();
    const Logged *pMove = last(hwndMain, WM_MOVE);
    ASSERT_NE(pMove, nullptr);
    // WM_MOVE tells where the client area is, not the outer corner, so it is compared with the
    // origin taken before the move.
    EXPECT_EQ(GET_X_LPARAM(pMove->lParam), pt.x + 30);
    EXPECT_EQ(GET_Y_LPARAM(pMove->lParam), pt.y + 20);
    // The size was passed unchanged, and a move alone must not send WM_SIZE.
    EXPECT_EQ(last(hwndMain, WM_SIZE), nullptr);
    EXPECT_EQ(rectOf(hwndBar).left, pt.x + 30);
    EXPECT_EQ(rectOf(hwndBar).top, pt.y - BAND + 20);
    // A new size asks the frame again and tells the new client size.
    g_logged.clear();
    TestDesktopMoveWindow(hwndMain, rcMain.left, rcMain.top, 500, 350);
    TestDispatchPending();
    EXPECT_NE(last(hwndMain, WM_NCCALCSIZE), nullptr);
    const Logged *pSize = last(hwndMain, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    // WM_SIZE carries the client width, which is less than the 500 the desktop gave because the
    // frame and the bar's strip come off it.
    EXPECT_EQ(LOWORD(pSize->lParam), client(hwndMain).right);
    EXPECT_EQ(rectOf(hwndMain).right - rectOf(hwndMain).left, 500);
}

TEST_F(FrameTest, TheDesktopsMinimizeAndRestoreAreSizeMessages) {
    g_logged.clear();
    TestDesktopMinimize(hwndMain, true);
    TestDispatchPending();
    EXPECT_TRUE(IsIconic(hwndMain));
    const Logged *pSize = last(hwndMain, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->wParam, (WPARAM)SIZE_MINIMIZED);
    // Cleared between the two steps, or the WM_SIZE of the minimizing could be taken for that of
    // the restoring.
    g_logged.clear();
    TestDesktopMinimize(hwndMain, false);
    TestDispatchPending();
    EXPECT_FALSE(IsIconic(hwndMain));
    pSize = last(hwndMain, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_GT(HIWORD(pSize->lParam), 0);
}

TEST_F(FrameTest, AClickOnAPopupThatRefusesActivationLeavesTheOwnerActive) {
    POINT pt = origin();
    HWND hwndBar = make(WS_POPUP, hwndMain, pt.x, pt.y - BAND, 100, BAND);
    ShowWindow(hwndBar, SW_SHOWNA);
    SetActiveWindow(hwndMain);
    // Replaces the handler set by SetUp, so from here on WM_NCCALCSIZE cuts no band. This test
    // does not have the frame calculated again.
    g_fnHandle = [hwndBar](HWND hwnd, UINT uMsg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == hwndBar && uMsg == WM_MOUSEACTIVATE)
            return MA_NOACTIVATE;
        return std::nullopt;
    };
    g_logged.clear();
    TestMouse(hwndBar, WM_LBUTTONDOWN, 5, 5);
    TestDispatchPending();
    EXPECT_NE(last(hwndBar, WM_MOUSEACTIVATE), nullptr);
    // MA_NOACTIVATE refuses the activation but does not eat the click, so the button message must
    // still arrive.
    EXPECT_NE(last(hwndBar, WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(GetActiveWindow(), hwndMain);
}

// The desktop's frame as a window manager gives it: only some time after the window is shown,
// and nothing at all while it has not framed the window.
class DesktopFrameTest : public PlatformTest {
  protected:
    static RECT rectOf(HWND hwnd) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return rc;
    }
    // Takes the frame's four widths off an outer rectangle: {40, 30, 340, 230} less 1, 20, 1 and 5
    // gives {41, 50, 339, 225}.
    static RECT inset(const RECT &rc, int nLeft, int nTop, int nRight, int nBottom) {
        return RECT{rc.left + nLeft, rc.top + nTop, rc.right - nRight, rc.bottom - nBottom};
    }
};

TEST_F(DesktopFrameTest, AFrameKnownLateKeepsTheOuterRectangleTheProgramSet) {
    HWND hwnd = make(OVERLAPPED_STYLE, nullptr, 40, 30, 300, 200);
    // Four zeros stand for a desktop that has not framed the window yet.
    TestDesktopFrame(hwnd, 0, 0, 0, 0);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    TestDispatchPending();
    g_logged.clear();
    TestDesktopFrame(hwnd, 1, 20, 1, 5);
    TestDispatchPending();
    // The rectangle given to make() as corners: 40 + 300 is 340 and 30 + 200 is 230. The late
    // frame must come out of its inside, not be added around it.
    const RECT rcOuter{40, 30, 340, 230};
    EXPECT_TRUE(same(rectOf(hwnd), rcOuter));
    EXPECT_TRUE(same(TestQtRect(hwnd), inset(rcOuter, 1, 20, 1, 5)));
    // 300 less 1 and 1 is 298; 200 less 20 and 5 is 175. WM_SIZE below has to tell the same size.
    EXPECT_TRUE(same(client(hwnd), RECT{0, 0, 298, 175}));
    const Logged *pSize = last(hwnd, WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->lParam, MAKELPARAM(298, 175));
    POINT pt{0, 0};
    ClientToScreen(hwnd, &pt);
    EXPECT_EQ(pt.x, 41);
    EXPECT_EQ(pt.y, 50);
}

TEST_F(DesktopFrameTest, FindingNoFrameYetIsNoNews) {
    HWND hwndFirst = make(OVERLAPPED_STYLE, nullptr, 10, 10, 300, 200);
    TestDesktopFrame(hwndFirst, 1, 20, 1, 5);
    ShowWindow(hwndFirst, SW_SHOWNORMAL);
    TestDispatchPending();
    // Shown before the desktop framed it, the next window takes the frame its neighbour got.
    HWND hwndNext = make(OVERLAPPED_STYLE, nullptr, 10, 210, 150, 100);
    TestDesktopFrame(hwndNext, 0, 0, 0, 0);
    ShowWindow(hwndNext, SW_SHOWNORMAL);
    TestDispatchPending();
    // The outer rectangle is {10, 210, 160, 310}. Less the neighbour's frame of 1, 20, 1 and 5,
    // that leaves these numbers, though this window's own frame still reads as zeros.
    EXPECT_TRUE(same(TestQtRect(hwndNext), RECT{11, 230, 159, 305}));
    g_logged.clear();
    TestDesktopFrame(hwndNext, 1, 20, 1, 5);
    TestDispatchPending();
    // The real frame equals the one already assumed, so the client area keeps its size and there
    // is nothing to tell.
    EXPECT_EQ(last(hwndNext, WM_SIZE), nullptr);
    // Hidden, a window loses the desktop's frame; shown again it keeps the one it had.
    ShowWindow(hwndFirst, SW_HIDE);
    TestDesktopFrame(hwndFirst, 0, 0, 0, 0);
    ShowWindow(hwndFirst, SW_SHOWNORMAL);
    TestDispatchPending();
    EXPECT_TRUE(same(rectOf(hwndFirst), RECT{10, 10, 310, 210}));
    // The zeros reported while it was hidden must not widen it: this is still the outer rectangle
    // less 1, 20, 1 and 5.
    EXPECT_TRUE(same(TestQtRect(hwndFirst), RECT{11, 30, 309, 205}));
}

TEST_F(DesktopFrameTest, PopupsMovedWhileTheFrameIsCalculatedFollowIt) {
    const int nBand = 30;
    HWND hwndMain = make(OVERLAPPED_STYLE, nullptr, 50, 40, 400, 300);
    // Null until the band is made further down. The handler holds it by reference and so sees the
    // handle as soon as it is set; until then IsWindow keeps it from moving anything.
    HWND hwndBar = nullptr;
    // As the file view does, the window moves its band from inside WM_NCCALCSIZE.
    g_fnHandle = [&](HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (hwnd != hwndMain || uMsg != WM_NCCALCSIZE)
            return std::nullopt;
        LRESULT r = DefWindowProc(hwnd, uMsg, wParam, lParam);
        RECT &rc = ((NCCALCSIZE_PARAMS *)lParam)->rgrc[0];
        // rc is in screen coordinates, as is the place of a popup, so the band can be put at
        // rc.top - nBand without converting.
        rc.top += nBand;
        if (IsWindow(hwndBar))
            SetWindowPos(hwndBar, nullptr, rc.left, rc.top - nBand, rc.right - rc.left, nBand,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        return r;
    };
    SetWindowPos(hwndMain, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestDesktopFrame(hwndMain, 0, 0, 0, 0);
    ShowWindow(hwndMain, SW_SHOWNORMAL);
    TestDispatchPending();
    POINT pt{0, 0};
    ClientToScreen(hwndMain, &pt);
    hwndBar = make(WS_POPUP, hwndMain, pt.x, pt.y - nBand, client(hwndMain).right, nBand);
    ShowWindow(hwndBar, SW_SHOWNA);
    ASSERT_TRUE(TestEmbedded(hwndBar));
    // Makes the layer calculate the frame again, and the handler moves the band in the middle of
    // that. The band must not then be shifted a second time along with its owner.
    TestDesktopFrame(hwndMain, 1, 20, 1, 5);
    TestDispatchPending();
    RECT rcBar = rectOf(hwndBar);
    // The new frame moves the corner from 50, 40 to 51, 60, and the right edge from 450 to 449.
    // The band keeps its height of 30 below that top.
    EXPECT_TRUE(same(rcBar, RECT{51, 60, 449, 60 + nBand}));
    // Qt's widget has to be where the layer says the band is, not only the layer's own record.
    EXPECT_TRUE(same(TestQtRect(hwndBar), rcBar));
}
