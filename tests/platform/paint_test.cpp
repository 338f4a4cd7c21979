// Painting: WM_PAINT only for what is invalid and only after the posted messages, erasing,
// drawing into the backing image, ScrollWindow and GetDC.
#include "platform_fixture.h"

namespace {

// Checks when WM_PAINT arrives, which part of the window it covers and what the window's image
// holds afterwards. Most tests start from shownPainted, which installs a RedPainter as the message
// hook and returns a window already painted red with nothing invalid. A test then draws through
// GetDC, invalidates, scrolls or resizes, and compares pixels, the invalid rectangle and the
// painter's records. Red therefore marks what WM_PAINT has filled, and other colours mark what a
// test drew itself.
const COLORREF RED = RGB(255, 0, 0);
const COLORREF WHITE = RGB(255, 255, 255);

// A window procedure that paints its whole update area red and remembers what it was told.
struct RedPainter {
    int nPaints = 0;
    RECT rcLast{};
    BOOL bLastErase = FALSE;
    // Answers WM_PAINT alone and leaves the rest to DefWindowProc. The records are those of the
    // latest paint; only nPaints adds up.
    std::optional<LRESULT> operator()(HWND hwnd, UINT uMsg, WPARAM, LPARAM) {
        if (uMsg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        HBRUSH hbr = CreateSolidBrush(RED);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, hbr); // the DC keeps it within the update region
        DeleteObject(hbr);
        EndPaint(hwnd, &ps);
        nPaints++;
        rcLast = ps.rcPaint;
        // Still TRUE after BeginPaint only if an erase was asked for and nothing did it.
        bLastErase = ps.fErase;
        return 0;
    }
};

} // namespace

class PaintTest : public PlatformTest {
  protected:
    RedPainter *pPainter = nullptr;
    // The painter is static so that the hook can use it without a capture and after this function
    // returns. Each call resets it, so one test cannot follow two windows' counts. WS_POPUP has no
    // frame here, which makes the client area exactly cx by cy.
    HWND shownPainted(int cx = 100, int cy = 80) {
        static RedPainter painter;
        painter = RedPainter();
        pPainter = &painter;
        g_fnHandle = [](HWND h, UINT u, WPARAM w, LPARAM l) { return painter(h, u, w, l); };
        HWND hwnd = make(WS_POPUP, nullptr, 0, 0, cx, cy);
        ShowWindow(hwnd, SW_SHOWNA);
        TestDispatchPending();
        return hwnd;
    }
};

TEST_F(PaintTest, PaintComesAfterPostedMessagesAndOnlyWhileInvalid) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 50, 50);
    ShowWindow(hwnd, SW_SHOWNA);
    TestDispatchPending();
    g_logged.clear();
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Invalidated before the post, yet WM_USER is expected first: WM_PAINT is handed out only when
    // no posted message waits.
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessage(hwnd, WM_USER, 0, 0);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    // Taking WM_PAINT does not validate: it comes back until the window paints.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    DispatchMessage(&msg); // DefWindowProc validates
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    InvalidateRect(hwnd, nullptr, FALSE);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PaintTest, AHiddenWindowIsPaintedWhenShown) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 50, 50);
    // The update area is kept while the window is hidden, but no WM_PAINT is given for it until
    // the window is shown.
    InvalidateRect(hwnd, nullptr, TRUE);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(hwnd, SW_SHOWNA);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, hwnd);
}

TEST_F(PaintTest, PaintingFillsOnlyTheInvalidPartOfTheImage) {
    HWND hwnd = shownPainted();
    EXPECT_EQ(TestWindowPixel(hwnd, 99, 79), RED);
    HBRUSH hbr = (HBRUSH)GetStockObject(WHITE_BRUSH);
    HDC hdc = GetDC(hwnd);
    RECT rc{0, 0, 100, 80};
    // Drawing through GetDC invalidates nothing, so the window stays white until the band below is
    // painted.
    FillRect(hdc, &rc, hbr);
    ReleaseDC(hwnd, hdc);
    EXPECT_EQ(TestWindowPixel(hwnd, 50, 50), WHITE);
    // Right and bottom are exclusive: the band covers columns 10 to 29 and rows 20 to 39. So (29,
    // 39) turns red, while (30, 39) and (9, 20) stay white.
    RECT rcBand{10, 20, 30, 40};
    InvalidateRect(hwnd, &rcBand, FALSE);
    EXPECT_TRUE(same(rcBand, TestInvalidRect(hwnd)));
    UpdateWindow(hwnd);
    EXPECT_EQ(pPainter->rcLast.left, 10);
    EXPECT_EQ(pPainter->rcLast.bottom, 40);
    EXPECT_EQ(TestWindowPixel(hwnd, 10, 20), RED);
    EXPECT_EQ(TestWindowPixel(hwnd, 29, 39), RED);
    EXPECT_EQ(TestWindowPixel(hwnd, 30, 39), WHITE);
    EXPECT_EQ(TestWindowPixel(hwnd, 9, 20), WHITE);
    // The last column is 99, so column 100 lies outside the image.
    EXPECT_EQ(TestWindowPixel(hwnd, 100, 0), CLR_INVALID);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndOnlyWhenSomethingIsInvalid) {
    HWND hwnd = shownPainted();
    // Showing the window has already painted it, so the test compares with this count and not with
    // zero.
    int nBefore = pPainter->nPaints;
    UpdateWindow(hwnd);
    EXPECT_EQ(pPainter->nPaints, nBefore);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(pPainter->nPaints, nBefore + 1);
}

TEST_F(PaintTest, EraseComesWithBeginPaintWhenAskedForAndUsesTheClassBrush) {
    HWND hwnd = shownPainted();
    g_logged.clear();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_TRUE(only(messages(hwnd), {WM_ERASEBKGND}).empty());
    g_logged.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    // BeginPaint sends WM_ERASEBKGND while WM_PAINT is being handled. The log records messages on
    // entry, so the erase stands second.
    EXPECT_EQ(only(messages(hwnd), {WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(pPainter->bLastErase); // the class brush erased it
    // Without a class brush nothing erases, and the painter is told to.
    g_fnHandle = [](HWND h, UINT u, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (u != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EXPECT_TRUE(ps.fErase);
        EndPaint(h, &ps);
        return 0;
    };
    HWND hwndBare = make(WS_POPUP, nullptr, 0, 0, 20, 20, BRUSHLESS_CLASS);
    ShowWindow(hwndBare, SW_SHOWNA);
    UpdateWindow(hwndBare);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredBand) {
    HWND hwnd = shownPainted(40, 40);
    HDC hdc = GetDC(hwnd);
    HBRUSH hbrBlack = (HBRUSH)GetStockObject(BLACK_BRUSH);
    // Black rows 10 and 11 move up by 10 to rows 0 and 1, and row 2 gets the red of old row 12.
    // The bottom 10 rows, 30 to 39, have no source and become invalid.
    RECT rcRow{0, 10, 40, 12};
    FillRect(hdc, &rcRow, hbrBlack);
    ReleaseDC(hwnd, hdc);
    EXPECT_TRUE(ScrollWindow(hwnd, 0, -10, nullptr, nullptr));
    EXPECT_EQ(TestWindowPixel(hwnd, 5, 0), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(hwnd, 5, 1), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(hwnd, 5, 2), RED);
    RECT rcWant{0, 30, 40, 40};
    EXPECT_TRUE(same(rcWant, TestInvalidRect(hwnd)));
    // The pixels below the uncovered band are those that moved; the band waits for WM_PAINT.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    UpdateWindow(hwnd);
    EXPECT_EQ(pPainter->rcLast.top, 30);
}

TEST_F(PaintTest, ScrollWindowWithAClipChangesOnlyInsideIt) {
    HWND hwnd = shownPainted(40, 40);
    HDC hdc = GetDC(hwnd);
    RECT rcAll{0, 0, 40, 40};
    FillRect(hdc, &rcAll, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // Row 30 moves up 20 to row 10, inside the clip. Its source lies below the clip's end at 20,
    // so it must stay black as well.
    RECT rcDot{0, 30, 40, 31};
    FillRect(hdc, &rcDot, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(hwnd, hdc);
    RECT rcClip{0, 0, 40, 20};
    ScrollWindow(hwnd, 0, -20, nullptr, &rcClip);
    EXPECT_EQ(TestWindowPixel(hwnd, 3, 10), RGB(0, 0, 0));
    EXPECT_EQ(TestWindowPixel(hwnd, 3, 30), RGB(0, 0, 0)); // outside the clip: kept
    RECT rcInvalid = TestInvalidRect(hwnd);
    // Accepts an empty invalid area or one that ends within the clip; the point is that nothing
    // below row 20 is marked.
    EXPECT_TRUE(IsRectEmpty(&rcInvalid) || rcInvalid.bottom <= 20);
}

// Every pixel of the window, after a pattern in which no two neighbours share a colour.
static std::vector<COLORREF> pixelsAfterScroll(HWND hwnd, int dx, int dy, const RECT *prcScroll,
                                               const RECT *prcClip) {
    HDC hdc = GetDC(hwnd);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            // Red reaches 39 * 6 = 234 and green 29 * 8 = 232, so neither overflows a byte. Blue
            // can reach 360 and is masked. Neighbours differ by 6 in red or 8 in green, so a shift
            // by even one pixel shows.
            HBRUSH hbr = CreateSolidBrush(RGB(x * 6, y * 8, (x * 7 + y * 3) & 255));
            RECT rc{x, y, x + 1, y + 1};
            FillRect(hdc, &rc, hbr);
            DeleteObject(hbr);
        }
    ReleaseDC(hwnd, hdc);
    ScrollWindow(hwnd, dx, dy, prcScroll, prcClip);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            pixels.push_back(TestWindowPixel(hwnd, x, y));
    return pixels;
}

TEST_F(PaintTest, PixelsMovedInPlaceAreThoseACopyDrawnBackGives) {
    // A RECT cannot be null, so bScroll and bClip say whether each rectangle is passed or a null
    // pointer stands in for it.
    struct Case {
        const char *szName;
        int dx, dy;
        RECT rcScroll, rcClip;
        bool bScroll, bClip;
    };
    const Case aCases[] = {
        {"a line down", 0, 13, {}, {}, false, false},
        {"a line up", 0, -13, {}, {}, false, false},
        {"right", 7, 0, {}, {}, false, false},
        {"left", -7, 0, {}, {}, false, false},
        {"up and left", -3, -5, {}, {}, false, false},
        {"down and right", 3, 5, {}, {}, false, false},
        {"further than the window", 0, 45, {}, {}, false, false},
        {"a part, clipped", 0, -4, {5, 5, 30, 25}, {0, 8, 40, 20}, true, true},
        {"down within a clip", 2, 6, {}, {10, 0, 35, 30}, false, true},
        {"a part, unclipped", -5, 3, {10, 10, 40, 30}, {}, true, false},
    };
    HWND hwnd = shownPainted(40, 30);
    for (const Case &c : aCases) {
        SCOPED_TRACE(c.szName);
        const RECT *prcScroll = c.bScroll ? &c.rcScroll : nullptr;
        const RECT *prcClip = c.bClip ? &c.rcClip : nullptr;
        // The copying way gives the expected pixels and the in-place way must match them. The
        // switch is off again at the end of each round, so later tests scroll in place. No message
        // is dispatched in between, so the red painter does not disturb the pattern.
        TestCopyScrolledPixels(true);
        std::vector<COLORREF> copied = pixelsAfterScroll(hwnd, c.dx, c.dy, prcScroll, prcClip);
        TestCopyScrolledPixels(false);
        EXPECT_EQ(pixelsAfterScroll(hwnd, c.dx, c.dy, prcScroll, prcClip), copied);
    }
}

TEST_F(PaintTest, AHiddenWindowKeepsWhatGetDcDrew) {
    HWND hwnd = make(WS_POPUP, nullptr, 0, 0, 30, 30);
    HDC hdc = GetDC(hwnd);
    RECT rc{0, 0, 30, 30};
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(hwnd, hdc);
    // Leaves nothing to repaint, so the black pixel can only be what GetDC drew.
    ValidateRect(hwnd, nullptr);
    EXPECT_EQ(TestWindowPixel(hwnd, 15, 15), RGB(0, 0, 0));
}

TEST_F(PaintTest, GrowingAWindowRedrawsItAllForARedrawClass) {
    HWND hwnd = shownPainted(30, 30);
    // The class has CS_HREDRAW, so growing from 30 to 40 columns invalidates the whole client area
    // and not just the 10 new columns.
    MoveWindow(hwnd, 0, 0, 40, 30, TRUE);
    RECT rcWant{0, 0, 40, 30};
    EXPECT_TRUE(same(rcWant, TestInvalidRect(hwnd)));
    UpdateWindow(hwnd);
    EXPECT_EQ(TestWindowPixel(hwnd, 39, 29), RED);
}
