// The ratio bar's record, its layout as painted, its pictures and its colours.
#include "controls_fixture.h"

#include "controls/arrows.h"
#include "controls/splotch.h"
#include "support/failing_memory.h"
#include "support/refusals.h"

#include <string>

// The tests build their bars from these four metrics instead of fixed numbers, so the expected
// rectangles hold for whatever arrow size the system reports.
static int vertArrowWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}
static int vertArrowHeight() {
    return GetSystemMetrics(SM_CYVSCROLL);
}
static int horzArrowWidth() {
    return GetSystemMetrics(SM_CXHSCROLL);
}
static int horzArrowHeight() {
    return GetSystemMetrics(SM_CYHSCROLL);
}

// An empty rectangle counts as nothing waiting to be painted. The redraw tests call this before
// and after a setter to see whether that setter asked for a paint.
static bool isInvalid(HWND hwnd) {
    RECT rc = TestInvalidRect(hwnd);
    return !IsRectEmpty(&rc);
}

// Joining the four edges into one string lets a single comparison cover the whole rectangle, and a
// failure prints both rectangles in full.
static std::string rectText(const RECT &rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
           "," + std::to_string(rc.bottom);
}

// This is a macro so that a failure is reported at the caller's line. The commas inside RECT{...}
// do not split EXPECT_EQ's arguments because the parentheses of rectText enclose them.
#define EXPECT_RECT(rc, l, t, r, b) EXPECT_EQ(rectText(rc), rectText(RECT{l, t, r, b}))

using RatioBarTest = ControlsTest;

// ---- Creation and the owner's calls ---------------------------------------------------------

TEST_F(RatioBarTest, CreationMakesAHiddenEmptyPopupWithAFreshRecord) {
    // 300 and 35 are the delay and the repeat time; they are read back from the record below.
    HWND hwnd = CreateRatioBar(hwndOwner, RB_VERT, 300, 35);
    ASSERT_NE(hwnd, nullptr);
    char sz[16] = "";
    GetWindowText(hwnd, sz, sizeof sz);
    EXPECT_STREQ(sz, "RBar");
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), hwndOwner);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 0);
    EXPECT_EQ(rc.bottom - rc.top, 0);

    RatioBarData *p = dataOf(hwnd);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hwndOwner, hwndOwner);
    EXPECT_EQ(p->nOrientation, RB_VERT);
    EXPECT_EQ(p->nDelay, 300);
    EXPECT_EQ(p->nRepeat, 35);
    // The whole flag word is compared, so no other bit may be set. RB_INERT is absent although the
    // range is still empty, because that is decided by a paint and this bar has not been painted.
    EXPECT_EQ(p->wFlags, RB_FIRSTUP | RB_SECONDUP);
    EXPECT_EQ(p->nMin, 0);
    EXPECT_EQ(p->nMax, 0);
    EXPECT_EQ(p->nPage, 0);
    EXPECT_EQ(p->nPos, 0);

    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(PlatformInstance(), "RatioBarClass", &wc));
    EXPECT_EQ(wc.style, (UINT)(CS_VREDRAW | CS_HREDRAW | CS_CLASSDC));
    // dataOf reads the record's pointer from the window's extra bytes at offset 0, so the class
    // has to reserve some.
    EXPECT_GE(wc.cbWndExtra, 1);
    EXPECT_EQ(FreeRatioBar(hwnd), TRUE);
}

TEST_F(RatioBarTest, ARecordThatCannotBeAllocatedTakesTheWindowWithIt) {
    {
        // The filter picks out the allocation of exactly the record's size, so the window itself
        // is made first and then has to be taken down again. The refusal ends with this block,
        // before the search for a leftover window.
        FailingMemory fail(0, 1,
                           FailingMemory::exactly(FailingMemory::MALLOC, sizeof(RatioBarData)));
        EXPECT_EQ(CreateRatioBar(hwndOwner, RB_HORZ, 300, 35), nullptr);
        // This shows that the null result came from the refused record and not from some other
        // failure.
        EXPECT_EQ(fail.refused(), 1);
    }
    // The bar is a popup and therefore a top-level window, so FindWindow would find one left
    // behind. The null title matches any title.
    EXPECT_EQ(FindWindow("RatioBarClass", nullptr), nullptr);
    // Whichever allocation is refused, there is a whole bar or none.
    refuseEachInTurn(
        [&] {
            HWND hwnd = CreateRatioBar(hwndOwner, RB_HORZ, 300, 35);
            // A run may still produce a bar, for example when nothing was refused. It must then
            // have its record, and both record and window have to go: FreeRatioBar leaves the
            // window standing, and the check after the run expects to find none.
            if (hwnd) {
                EXPECT_NE(dataOf(hwnd), nullptr);
                FreeRatioBar(hwnd);
                DestroyWindow(hwnd);
            }
        },
        [&](bool) { EXPECT_EQ(FindWindow("RatioBarClass", nullptr), nullptr); });
    // The next one is made as usual.
    HWND hwnd = CreateRatioBar(hwndOwner, RB_HORZ, 300, 35);
    EXPECT_NE(hwnd, nullptr);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, TheOwnerSetsAndReadsBackRangeAndPosition) {
    HWND hwnd = CreateRatioBar(hwndOwner, RB_VERT, 300, 35);
    SetRatioBarRange(hwnd, RB_HORZ, 0, 1600, 400, FALSE); // the orientation is not used
    // 2000 lies beyond the maximum of 1600 on purpose, to show that the setter leaves limiting to
    // the drawing.
    EXPECT_EQ(SetRatioBarPos(hwnd, RB_HORZ, 2000, FALSE), 0);
    EXPECT_EQ(GetRatioBarPos(hwnd), 2000); // stored as set, not clamped
    // Each variable starts with a value other than the one expected, so an output that was never
    // written is noticed. That is why nMin, expected to be 0, starts at -1.
    short nPos = 0, nMin = -1, nMax = 0, nPage = 0;
    // The page comes back twice, as the return value and through the last pointer.
    EXPECT_EQ(GetRatioBarInfo(hwnd, &nPos, &nMin, &nMax, &nPage), 400);
    EXPECT_EQ(nPos, 2000);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 1600);
    EXPECT_EQ(nPage, 400);
    // A short file in a tall window: the page covers the range many times over, beyond 16 bits.
    SetRatioBarRange(hwnd, RB_VERT, 0, 1600, 1600 * 41, FALSE);
    // 1600 * 41 is 65600, which cut to 16 bits would read as 64. The page is limited to the
    // largest short instead. The call also shows that each output pointer may be null.
    EXPECT_EQ(GetRatioBarInfo(hwnd, nullptr, nullptr, nullptr, nullptr), 32767);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, RedrawInvalidatesWithoutErasing) {
    HWND hwnd = makeBar(RB_VERT, 300, 0, vertArrowWidth() - 1, 200, 0, 1600, 400, 0);
    EXPECT_FALSE(isInvalid(hwnd));
    // Without the redraw flag the position is only stored; the picture stays behind until a later
    // call asks for a redraw.
    SetRatioBarPos(hwnd, RB_VERT, 10, FALSE);
    EXPECT_FALSE(isInvalid(hwnd));
    SetRatioBarPos(hwnd, RB_VERT, 20, TRUE);
    EXPECT_TRUE(isInvalid(hwnd));
    // The pending paint is done here so that the next check sees only what the range call
    // invalidates.
    TestDispatchPending();
    SetRatioBarRange(hwnd, RB_VERT, 0, 800, 400, TRUE);
    RECT rc;
    EXPECT_TRUE(GetUpdateRect(hwnd, &rc, FALSE));
    FreeRatioBar(hwnd);
}

// The view gives a new range without redrawing and then the position, unchanged, with
// redrawing, as it does after every read: the bar is drawn for the new range. A bar drawn as it
// stands is not drawn again.
TEST_F(RatioBarTest, ANewRangeIsDrawnAtTheNextRedrawOfThePosition) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    // The height leaves a track of exactly 200 pixels between the two arrows. With range and page
    // both 0 the first paint makes the bar inert, which the two assertions below need as their
    // starting point.
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw, 2 * bh + 200, 0, 0, 0, 0);
    RatioBarData *p = dataOf(hwnd);
    ASSERT_TRUE(p->wFlags & RB_INERT);
    ASSERT_FALSE(isInvalid(hwnd));
    // The position is 0 before and after, so the redraw that follows can only come from the range
    // having changed since the last paint.
    SetRatioBarRange(hwnd, RB_VERT, 0, 1600, 400, FALSE);
    SetRatioBarPos(hwnd, RB_VERT, 0, TRUE);
    EXPECT_TRUE(isInvalid(hwnd));
    TestDispatchPending();
    EXPECT_EQ(p->wFlags & RB_INERT, 0);
    // The thumb takes page / (range + page) of the track: 400 / 2000 of 200 pixels is 40, starting
    // right below the first arrow.
    EXPECT_RECT(p->rcThumb, 0, bh, bw, bh + 40);
    // The same range and position again: the record matches what is on the window, so the redraw
    // flag alone must not invalidate it.
    SetRatioBarRange(hwnd, RB_VERT, 0, 1600, 400, FALSE);
    SetRatioBarPos(hwnd, RB_VERT, 0, TRUE);
    EXPECT_FALSE(isInvalid(hwnd));
    // Back to nothing to scroll, in one paint: inactive arrows and no thumb.
    SetRatioBarRange(hwnd, RB_VERT, 0, 0, 0, FALSE);
    SetRatioBarPos(hwnd, RB_VERT, 0, TRUE);
    EXPECT_TRUE(isInvalid(hwnd));
    // UpdateWindow paints at once. The bar must be valid afterwards, so finding out that it is
    // inert may not need a second paint.
    UpdateWindow(hwnd);
    EXPECT_FALSE(isInvalid(hwnd));
    EXPECT_TRUE(p->wFlags & RB_INERT);
    // A rectangle of -1 on all sides is how the record says that there is no thumb.
    EXPECT_RECT(p->rcThumb, -1, -1, -1, -1);
    HDC hdcOwner = GetDC(hwndOwner);
    HDC hdc = CreateCompatibleDC(hdcOwner);
    HBITMAP hbm = fnCreateArrowBitmap(hdcOwner, OBM_UPARROWI);
    HGDIOBJ hOld = SelectObject(hdc, hbm);
    // Each comparison adds 0 or 1, so a wrong picture gives one failure with a pixel count instead
    // of one failure per pixel.
    int nDifferent = 0;
    for (int y = 0; y < bh; y++)
        for (int x = 0; x < bw; x++)
            nDifferent += GetPixel(hdc, x, y) != TestWindowPixel(hwnd, x, y);
    EXPECT_EQ(nDifferent, 0) << "the first paint shows the inactive arrow";
    // The old bitmap goes back first, because a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(hdc, hOld);
    DeleteObject(hbm);
    DeleteDC(hdc);
    ReleaseDC(hwndOwner, hdcOwner);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, AFreedBarOnlyDoesTheDefaultHandling) {
    HWND hwnd = makeBar(RB_VERT, 300, 0, vertArrowWidth() - 1, 200, 0, 1600, 400, 0);
    // Only the record is freed here. The window lives on, and its procedure has to cope with a
    // null record for paints, presses and the getters.
    EXPECT_EQ(FreeRatioBar(hwnd), TRUE);
    EXPECT_EQ(dataOf(hwnd), nullptr);
    InvalidateRect(hwnd, nullptr, TRUE);
    TestMouse(hwnd, WM_LBUTTONDOWN, 2, 2);
    TestMouse(hwnd, WM_LBUTTONUP, 2, 2);
    TestDispatchPending();
    EXPECT_TRUE(s_notes.empty());
    // With no record to read, both getters answer 0 instead of following the null pointer.
    EXPECT_EQ(GetRatioBarPos(hwnd), 0);
    EXPECT_EQ(GetRatioBarInfo(hwnd, nullptr, nullptr, nullptr, nullptr), 0);
    // Destroying the owner takes the bar with it.
    DestroyWindow(hwndOwner);
    EXPECT_FALSE(IsWindow(hwnd));
}

// ---- Layout ---------------------------------------------------------------------------------

// Bars whose track is exactly 200 pixels long, so that the expected thumbs can be read off.
struct LayoutCase {
    const char *szName;
    short nOrientation;
    int nMin, nMax, nPage, nPos;
    // The thumb's length along the track.
    int nLength; // L
    // The distance from the track's start to the thumb, in pixels.
    int nOffset; // thumbOffset
};

// The length is 200 * page / (range + page), at least 8. The offset is (200 - length) * (pos -
// min) / (max - min), rounded to the nearest pixel with pos held within the range. For 100 to 500,
// page 100, position 300: 200 * 100 / 500 is 40, and 160 * 200 / 400 is 80. Position 5 of 1600
// gives 160 * 5 / 1600, or 0.5, which becomes 1.
static const LayoutCase s_layoutCases[] = {
    {"a fifth visible, at the top", RB_VERT, 0, 1600, 400, 0, 40, 0},
    {"a fifth visible, half way", RB_VERT, 0, 1600, 400, 800, 40, 80},
    {"at the bottom", RB_VERT, 0, 1600, 400, 1600, 40, 160},
    {"0.1 pixel rounds down", RB_VERT, 0, 1600, 400, 1, 40, 0},
    {"0.5 pixel rounds up", RB_VERT, 0, 1600, 400, 5, 40, 1},
    {"1.5 pixels round up", RB_VERT, 0, 1600, 400, 15, 40, 2},
    {"above the range: drawn at the top", RB_VERT, 0, 1600, 400, -50, 40, 0},
    {"beyond the range: drawn at the bottom", RB_VERT, 0, 1600, 400, 5000, 40, 160},
    {"a range not starting at 0", RB_VERT, 100, 500, 100, 300, 40, 80},
    {"a tiny share still has 8 pixels", RB_VERT, 0, 30000, 1, 15000, 8, 96},
    {"no page: the 8-pixel thumb", RB_VERT, 0, 1600, 0, 1600, 8, 192},
    {"horizontal, in columns", RB_HORZ, 0, 100, 25, 50, 40, 80},
    {"horizontal, tiny share", RB_HORZ, 0, 20000, 10, 20000, 8, 192},
};

TEST_F(RatioBarTest, PaintingPlacesArrowsAndThumbFromRangePageAndPosition) {
    for (const LayoutCase &c : s_layoutCases) {
        SCOPED_TRACE(c.szName);
        bool bVert = c.nOrientation == RB_VERT;
        int bw = bVert ? vertArrowWidth() : horzArrowWidth();
        int bh = bVert ? vertArrowHeight() : horzArrowHeight();
        // Across its track the bar is one pixel smaller than the arrow picture. The rectangles
        // expected below still have the picture's full size, so the layout must not take that
        // measure from the window.
        int w = bVert ? bw - 1 : 2 * bw + 200;
        int h = bVert ? 2 * bh + 200 : bh - 1;
        HWND hwnd = makeBar(c.nOrientation, 20, 20, w, h, c.nMin, c.nMax, c.nPage, c.nPos);
        RatioBarData *p = dataOf(hwnd);
        // Both flags must be clear, since an inert or squeezed bar has no thumb to compare.
        EXPECT_EQ(p->wFlags & (RB_INERT | RB_SQUEEZED), 0);
        EXPECT_EQ(p->nThumbOffset, c.nOffset);
        EXPECT_RECT(p->rcFirstArrow, 0, 0, bw, bh);
        if (bVert) {
            EXPECT_RECT(p->rcSecondArrow, 0, h - bh, bw, h);
            EXPECT_RECT(p->rcThumb, 0, bh + c.nOffset, bw, bh + c.nOffset + c.nLength);
        } else {
            // The second arrow is aligned to the far corner. As h is bh - 1, its top is -1, while
            // the first arrow and the thumb start at 0.
            EXPECT_RECT(p->rcSecondArrow, w - bw, h - bh, w, h);
            EXPECT_RECT(p->rcThumb, bw + c.nOffset, 0, bw + c.nOffset + c.nLength, bh);
        }
        // The record and the window are released separately, and both before the next case makes
        // its own bar.
        FreeRatioBar(hwnd);
        DestroyWindow(hwnd);
    }
}

TEST_F(RatioBarTest, HitTestNamesThePartUnderAPoint) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 800);
    // The length is 200 * 400 / 2000, or 40, and the offset 160 * 800 / 1600, or 80.
    const RatioBarData *p = dataOf(hwnd); // thumb from bh + 80 to bh + 120
    struct {
        int y;
        int nHit;
    } const cases[] = {
        {0, HIT_FIRSTARROW},         {bh - 1, HIT_FIRSTARROW},
        {bh, HIT_PAGEBACK},          {bh + 79, HIT_PAGEBACK},
        {bh + 80, HIT_THUMB},        {bh + 119, HIT_THUMB},
        {bh + 120, HIT_PAGEFORWARD}, {bh + 199, HIT_PAGEFORWARD},
        {bh + 200, HIT_SECONDARROW}, {2 * bh + 199, HIT_SECONDARROW},
        {2 * bh + 200, HIT_NONE},    {-1, HIT_NONE},
    };
    // The cases come in pairs on either side of each border: a part includes its first pixel and
    // excludes its end, so bh + 119 is still the thumb and bh + 120 is already the track after it.
    for (const auto &c : cases)
        EXPECT_EQ(fnRatioBarHitTest(p, POINT{2, c.y}), c.nHit) << "y = " << c.y;
    // This y is in the middle of the thumb, but x = bw is one past its right edge, so the hit test
    // must look at both coordinates.
    EXPECT_EQ(fnRatioBarHitTest(p, POINT{bw, bh + 100}), HIT_NONE);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, ARangeOfZeroMakesTheBarInertWithInactiveArrows) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw, 2 * bh + 200, 0, 0, 0, 0);
    RatioBarData *p = dataOf(hwnd);
    EXPECT_TRUE(p->wFlags & RB_INERT);
    EXPECT_RECT(p->rcThumb, -1, -1, -1, -1);
    // The point is in the middle of the track, yet an inert bar has no part to hit there.
    EXPECT_EQ(fnRatioBarHitTest(p, POINT{2, bh + 100}), HIT_NONE);

    // The window shows the inactive pictures as they are.
    HDC hdcOwner = GetDC(hwndOwner);
    HDC hdc = CreateCompatibleDC(hdcOwner);
    struct {
        int nObm;
        int yTop;
    } const arrows[] = {{OBM_UPARROWI, 0}, {OBM_DNARROWI, bh + 200}};
    // The second picture starts at the bar's height minus the arrow's, (2 * bh + 200) - bh.
    for (const auto &a : arrows) {
        HBITMAP hbm = fnCreateArrowBitmap(hdcOwner, a.nObm);
        HGDIOBJ hOld = SelectObject(hdc, hbm);
        int nDifferent = 0;
        for (int y = 0; y < bh; y++)
            for (int x = 0; x < bw; x++)
                nDifferent += GetPixel(hdc, x, y) != TestWindowPixel(hwnd, x, a.yTop + y);
        EXPECT_EQ(nDifferent, 0) << a.nObm;
        SelectObject(hdc, hOld);
        DeleteObject(hbm);
    }
    DeleteDC(hdc);
    ReleaseDC(hwndOwner, hdcOwner);

    // Presses do nothing.
    press(hwnd, 2, 2, hold(hwnd, 2, 2, 400, 1));
    EXPECT_TRUE(s_notes.empty());
    EXPECT_EQ(p->wFlags & RB_TRACKING, 0);
    EXPECT_EQ(GetCapture(), nullptr);

    // A new range lets the next paint decide again.
    SetRatioBarRange(hwnd, RB_VERT, 0, 1600, 400, TRUE);
    // Setting the range clears the flag at once, before any paint. The same check after the
    // dispatch shows that the paint did not set it again.
    EXPECT_EQ(p->wFlags & RB_INERT, 0);
    TestDispatchPending();
    EXPECT_EQ(p->wFlags & RB_INERT, 0);
    EXPECT_RECT(p->rcThumb, 0, bh, bw, bh + 40);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, APageThatFillsTheTrackMakesTheBarInert) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    // 2 x (bh + 8) fits exactly: no squeeze, 16 pixels of track. A page over an empty range
    // fills the track, as the program's bars have it while no file is loaded.
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * (bh + 8), 0, 0, 1600 * 30, 0);
    // The page of 48000 over a range of 0 takes 48000 / 48000 of the track, all 16 pixels, which
    // leaves the thumb nowhere to move.
    RatioBarData *p = dataOf(hwnd);
    EXPECT_EQ(p->wFlags & RB_SQUEEZED, 0);
    EXPECT_TRUE(p->wFlags & RB_INERT);
    // The same track with a small page keeps an 8-pixel thumb.
    SetRatioBarRange(hwnd, RB_VERT, 0, 10, 1, TRUE);
    // 16 * 1 / 11 is just over 1 pixel, so the minimum of 8 applies. That leaves 8 pixels of
    // travel, and the bar stays usable.
    TestDispatchPending();
    EXPECT_EQ(p->wFlags & RB_INERT, 0);
    EXPECT_RECT(p->rcThumb, 0, bh, bw, bh + 8);
    FreeRatioBar(hwnd);
}

// One bar length and page with the arrows expected for them. In the squeezed cases no thumb can
// fill the track, so the page is compared with the range instead: 100 or 150 of 100 is inert, 10
// is not.
struct SqueezeCase {
    const char *szName;
    short nOrientation;
    // A negative value is relative to the arrow pictures, which lets the cases sit right at the
    // limit whatever the system's arrow size is.
    int nLength; // the bar's length along its track
    int nPage;   // of the range 0 .. 100
    bool bSqueezed;
    int nArrow; // the arrows' length along the bar; -1: the picture's own
    bool bInert;
};

// A squeezed arrow gets 5/11 of the bar, rounded down, but never more than its picture: 20 * 5 /
// 11 gives 9, and 11 * 5 / 11 gives 5. One pixel under the limit, with 16-pixel pictures, the bar
// is 47 long; 47 * 5 / 11 would be 21, so the arrows keep their 16.
static const SqueezeCase s_squeezeCases[] = {
    {"two arrows and 16 pixels fit", RB_VERT, -16, 10, false, -1, false},
    {"one pixel less", RB_VERT, -15, 10, true, -1, false},
    {"20 pixels: 5/11 of the bar", RB_VERT, 20, 10, true, 9, false},
    {"page covering the range", RB_VERT, 20, 100, true, 9, true},
    {"horizontal, 20 pixels", RB_HORZ, 20, 10, true, 9, false},
    {"horizontal, page covering the range", RB_HORZ, 11, 150, true, 5, true},
};

TEST_F(RatioBarTest, ABarTooShortForItsArrowsSqueezesThemAndShowsNoThumb) {
    for (const SqueezeCase &c : s_squeezeCases) {
        SCOPED_TRACE(c.szName);
        bool bVert = c.nOrientation == RB_VERT;
        int bw = bVert ? vertArrowWidth() : horzArrowWidth();
        int bh = bVert ? vertArrowHeight() : horzArrowHeight();
        int nPicture = bVert ? bh : bw;
        // A negative length is that many pixels beyond two pictures.
        int nLength = c.nLength < 0 ? 2 * nPicture - c.nLength : c.nLength;
        // -1 stands for the picture's length, which is known only once the metrics have been read.
        int nArrow = c.nArrow < 0 ? nPicture : c.nArrow;
        int w = bVert ? bw - 1 : nLength;
        int h = bVert ? nLength : bh - 1;
        HWND hwnd = makeBar(c.nOrientation, 20, 20, w, h, 0, 100, c.nPage, 50);
        RatioBarData *p = dataOf(hwnd);
        EXPECT_EQ((p->wFlags & RB_SQUEEZED) != 0, c.bSqueezed);
        EXPECT_EQ((p->wFlags & RB_INERT) != 0, c.bInert);
        if (bVert) {
            EXPECT_RECT(p->rcFirstArrow, 0, 0, bw, nArrow);
            EXPECT_RECT(p->rcSecondArrow, 0, h - nArrow, bw, h);
        } else {
            EXPECT_RECT(p->rcFirstArrow, 0, 0, nArrow, bh);
            EXPECT_RECT(p->rcSecondArrow, w - nArrow, h - bh, w, h);
        }
        // The first case is not squeezed and keeps its thumb, so the check applies to the others
        // only.
        if (c.bSqueezed) {
            EXPECT_RECT(p->rcThumb, -1, -1, -1, -1);
        }
        FreeRatioBar(hwnd);
        DestroyWindow(hwnd);
    }
}

// ---- Pictures and colours -------------------------------------------------------------------

TEST_F(RatioBarTest, TheTrackIsTheScrollBarColourOrATintOfItWhenItMatchesTheBorder) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    // The desktop's classic scheme gives scroll bar and border one gray.
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 0);
    COLORREF cr = GetSysColor(COLOR_SCROLLBAR);
    // The tint is used only when the two colours are equal, so the test stops here if the scheme
    // does not provide that.
    ASSERT_EQ(cr, GetSysColor(COLOR_ACTIVEBORDER));
    // Each channel moves half way to white, rounded down: 192 becomes (192 + 255) / 2, or 223.
    COLORREF crTint =
        RGB((GetRValue(cr) + 255) / 2, (GetGValue(cr) + 255) / 2, (GetBValue(cr) + 255) / 2);
    // The thumb covers bh to bh + 40 at position 0, so bh + 150 is bare track.
    EXPECT_EQ(TestWindowPixel(hwnd, 4, bh + 150), crTint);
    FreeRatioBar(hwnd);
    DestroyWindow(hwnd);

    // In these colours the scroll bar and the border differ, so the second bar must show the plain
    // colour without a tint.
    useTestColors();
    hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 0);
    EXPECT_EQ(TestWindowPixel(hwnd, 4, bh + 150), TEST_SCROLLBAR);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, TheThumbIsARaisedFace) {
    useTestColors();
    int bw = vertArrowWidth(), bh = horzArrowHeight();
    // A horizontal bar of the arrow's full height shows the whole thumb: 40 x bh at x = bw + 80.
    HWND hwnd = makeBar(RB_HORZ, 20, 20, 2 * bw + 200, bh, 0, 100, 25, 50);
    int x0 = bw + 80, w = 40, h = bh;
    // Points are relative to the thumb's corner. The frame runs along the right and bottom edges
    // only; the top row and left column are face. Inside lies a light line at the top and left,
    // one pixel wide, and a shadow two pixels wide at the bottom and right. The points around (w -
    // 3, 1) and (1, h - 3) pin down where light and shadow meet: those two are still light, and
    // the next pixel inward or outward is shadow.
    struct {
        int x, y;
        COLORREF cr;
    } const cases[] = {
        {0, 0, TEST_FACE},           {w - 2, 0, TEST_FACE},
        {w - 1, 0, TEST_FRAME},      {0, h - 2, TEST_FACE},
        {0, h - 1, TEST_FRAME},      {w - 1, h - 1, TEST_FRAME},
        {1, 1, TEST_LIGHT},          {w - 3, 1, TEST_LIGHT},
        {1, h - 3, TEST_LIGHT},      {1, h - 2, TEST_SHADOW},
        {w - 2, h - 2, TEST_SHADOW}, {w - 2, 1, TEST_SHADOW},
        {2, h - 3, TEST_SHADOW},     {w - 3, h - 3, TEST_SHADOW},
        {w - 3, 2, TEST_SHADOW},     {w / 2, h / 2 - 2, TEST_FACE},
        {w - 2, h - 1, TEST_FRAME},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestWindowPixel(hwnd, x0 + c.x, c.y), c.cr) << c.x << "," << c.y;
    // The track on either side of it.
    EXPECT_EQ(TestWindowPixel(hwnd, x0 - 1, h / 2), TEST_SCROLLBAR);
    // x0 + w is the first column after the thumb, which would show the frame colour if the thumb
    // were one pixel too long.
    EXPECT_EQ(TestWindowPixel(hwnd, x0 + w, h / 2), TEST_SCROLLBAR);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, ABarIsComposedOffScreenAndCopiedInOneTransfer) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 800);
    // The count is taken after makeBar has painted once, so it compares one complete paint with
    // the state before it.
    int nObjects = TestGdiObjectCount();
    TestRecordDrawing(true);
    InvalidateRect(hwnd, nullptr, FALSE);
    // The paint has to happen between the two recording calls, so it is forced here instead of
    // being left to the message loop.
    UpdateWindow(hwnd);
    TestRecordDrawing(false);
    int nOnWindow = 0;
    std::string szCalls;
    // Drawing into the off-screen picture does not count; only calls aimed at the bar's own window
    // are collected.
    for (const TestDrawCall &call : TestDrawLog())
        if (call.hwnd == hwnd) {
            nOnWindow++;
            szCalls += call.szCall + " ";
        }
    EXPECT_EQ(nOnWindow, 1) << szCalls;
    EXPECT_EQ(szCalls, "BitBlt ");
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
    FreeRatioBar(hwnd);
}

// The main window gives the horizontal bar no height when its client area has no room left.
TEST_F(RatioBarTest, ABarWithNoRoomPaintsNothingAndLeaksNothing) {
    int bw = horzArrowWidth();
    HWND hwnd = makeBar(RB_HORZ, 20, 20, 300, 0, 0, 100, 25, 50);
    int nObjects = TestGdiObjectCount();
    // A window without any area gets no paint message from the system, so the message is sent
    // directly to run the paint code.
    EXPECT_EQ(SendMessage(hwnd, WM_PAINT, 0, 0), 0);
    RatioBarData *p = dataOf(hwnd);
    // The layout is worked out even though nothing can be drawn. The 300 pixels of length are
    // enough for both arrows and the smallest track, so the bar is not squeezed and the arrow
    // keeps its full size.
    EXPECT_EQ(p->wFlags & RB_SQUEEZED, 0);
    EXPECT_RECT(p->rcFirstArrow, 0, 0, bw, horzArrowHeight());
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
    // Now the length is 0 as well, which is too short for two arrows, so the next paint must set
    // the squeezed flag and drop the thumb.
    MoveWindow(hwnd, 20, 20, 0, 0, FALSE);
    EXPECT_EQ(SendMessage(hwnd, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(p->wFlags & RB_SQUEEZED);
    EXPECT_RECT(p->rcThumb, -1, -1, -1, -1);
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, ASizedBarIsRepaintedWithErasing) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 800);
    // The message is sent by hand while the window keeps its size. The repaint must therefore come
    // from the bar's own handling and not from the class's redraw styles.
    EXPECT_EQ(SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(bw - 1, 2 * bh + 100)), 0);
    RECT rc;
    EXPECT_TRUE(GetUpdateRect(hwnd, &rc, FALSE));
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, APaintThatCannotGetItsObjectsLeaksNothing) {
    int bw = vertArrowWidth(), bh = vertArrowHeight();
    HWND hwnd = makeBar(RB_VERT, 20, 20, bw - 1, 2 * bh + 200, 0, 1600, 400, 800);
    // Each of the paint's allocations refused in turn: its bitmaps, pens and brushes.
    int nObjects = TestGdiObjectCount();
    // Each run refuses a later allocation and then calls the second function to check what is left
    // over.
    int nRuns = refuseEachInTurn(
        [&] {
            // The previous run's paint may have validated the window, so it is invalidated again;
            // otherwise UpdateWindow would have nothing to do.
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        },
        [&](bool) {
            // Whatever the paint had made before the refusal must have been released again.
            EXPECT_EQ(TestGdiObjectCount(), nObjects);
            // The layout stands whatever was drawn.
            EXPECT_EQ(dataOf(hwnd)->rcThumb.top, bh + 80);
        });
    // Without this lower bound the test would also pass if the paint allocated nothing and no
    // refusal ever took place.
    EXPECT_GE(nRuns, 4); // a bitmap, a pen and brushes at the least
    FreeRatioBar(hwnd);
}

TEST_F(RatioBarTest, AWindowThatCannotBeMadeGivesNoBar) {
    // The first allocation of each is its window's.
    {
        // With no filter, the first allocation of any kind is refused, so creation fails before
        // there is a window. The record test above refuses a later step by its size.
        FailingMemory fail(0, 1);
        EXPECT_EQ(CreateRatioBar(hwndOwner, RB_VERT, 300, 35), nullptr);
    }
    {
        FailingMemory fail(0, 1);
        EXPECT_EQ(CreateSplotch(hwndOwner), nullptr);
    }
    EXPECT_EQ(FindWindow("RatioBarClass", nullptr), nullptr);
}
