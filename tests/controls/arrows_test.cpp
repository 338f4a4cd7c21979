// Our arrow pictures: real arrows pointing their way, in three forms that can be told apart.
#include "controls_fixture.h"

#include "controls/arrows.h"

#include <algorithm>
#include <string>
#include <vector>

class ArrowsTest : public ControlsTest {
  protected:
    // The picture's pixels, row by row.
    std::vector<std::vector<COLORREF>> pixels(int nObm) {
        HDC hdcWindow = GetDC(hwndOwner);
        HBITMAP hbm = fnCreateArrowBitmap(hdcWindow, nObm);
        EXPECT_NE(hbm, nullptr);
        SIZE size = fnArrowSize(nObm);
        std::vector<std::vector<COLORREF>> rows((size_t)size.cy,
                                                std::vector<COLORREF>((size_t)size.cx));
        HDC hdc = CreateCompatibleDC(hdcWindow);
        HGDIOBJ hOld = SelectObject(hdc, hbm);
        for (int y = 0; y < size.cy; y++)
            for (int x = 0; x < size.cx; x++)
                rows[(size_t)y][(size_t)x] = GetPixel(hdc, x, y);
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        DeleteObject(hbm);
        ReleaseDC(hwndOwner, hdcWindow);
        return rows;
    }

    // How many pixels of colour cr each row (or column) holds.
    static std::vector<int> counts(const std::vector<std::vector<COLORREF>> &rows, COLORREF cr,
                                   bool bByRow) {
        size_t nLines = bByRow ? rows.size() : rows[0].size();
        std::vector<int> v(nLines, 0);
        for (size_t y = 0; y < rows.size(); y++)
            for (size_t x = 0; x < rows[y].size(); x++)
                if (rows[y][x] == cr)
                    v[bByRow ? y : x]++;
        return v;
    }

    // The non-zero counts, in order: the triangle's widths from the first line to the last.
    static std::vector<int> widths(const std::vector<int> &v) {
        std::vector<int> w;
        for (int n : v)
            if (n)
                w.push_back(n);
        return w;
    }
};

struct ArrowCase {
    const char *szName;
    int nNormal, nPressed, nInactive;
    bool bVertical;
    bool bTipFirst; // the tip is at the top (up) or at the left (left)
};

static const ArrowCase s_arrowCases[] = {
    {"up", OBM_UPARROW, OBM_UPARROWD, OBM_UPARROWI, true, true},
    {"down", OBM_DNARROW, OBM_DNARROWD, OBM_DNARROWI, true, false},
    {"left", OBM_LFARROW, OBM_LFARROWD, OBM_LFARROWI, false, true},
    {"right", OBM_RGARROW, OBM_RGARROWD, OBM_RGARROWI, false, false},
};

TEST_F(ArrowsTest, EachArrowHasTheSystemSizeAndPointsItsWay) {
    useTestColors();
    for (const ArrowCase &c : s_arrowCases) {
        SCOPED_TRACE(c.szName);
        for (int nObm : {c.nNormal, c.nPressed, c.nInactive}) {
            SIZE size = fnArrowSize(nObm);
            EXPECT_EQ(size.cx, GetSystemMetrics(c.bVertical ? SM_CXVSCROLL : SM_CXHSCROLL));
            EXPECT_EQ(size.cy, GetSystemMetrics(c.bVertical ? SM_CYVSCROLL : SM_CYHSCROLL));
        }
        // Along the arrow's direction the triangle narrows to a one-pixel tip, by two pixels a
        // line.
        std::vector<int> w = widths(counts(pixels(c.nNormal), TEST_TEXT, c.bVertical));
        ASSERT_GE(w.size(), 3u);
        if (!c.bTipFirst)
            std::reverse(w.begin(), w.end());
        EXPECT_EQ(w.front(), 1);
        for (size_t i = 1; i < w.size(); i++)
            EXPECT_EQ(w[i], w[i - 1] + 2);
    }
}

TEST_F(ArrowsTest, PressedAndInactiveFormsDifferFromTheNormalOne) {
    useTestColors();
    for (const ArrowCase &c : s_arrowCases) {
        SCOPED_TRACE(c.szName);
        auto normal = pixels(c.nNormal);
        auto pressed = pixels(c.nPressed);
        auto inactive = pixels(c.nInactive);
        size_t h = normal.size(), w = normal[0].size();
        // All three are framed in the window-frame colour.
        for (auto *p : {&normal, &pressed, &inactive}) {
            EXPECT_EQ((*p)[0][0], TEST_FRAME);
            EXPECT_EQ((*p)[h - 1][w - 1], TEST_FRAME);
        }
        // Normal: raised, lit at the top left, shadowed at the bottom right.
        EXPECT_EQ(normal[1][1], TEST_LIGHT);
        EXPECT_EQ(normal[h - 2][w - 2], TEST_SHADOW);
        // Pressed: sunk, the triangle one pixel down and to the right.
        EXPECT_EQ(pressed[1][1], TEST_SHADOW);
        EXPECT_EQ(pressed[h - 2][w - 2], TEST_FACE);
        for (size_t y = 1; y + 1 < h; y++)
            for (size_t x = 1; x + 1 < w; x++)
                if (normal[y][x] == TEST_TEXT) {
                    EXPECT_EQ(pressed[y + 1][x + 1], TEST_TEXT) << x << "," << y;
                }
        // Inactive: raised, with the triangle engraved in gray and no dark triangle at all.
        EXPECT_EQ(inactive[1][1], TEST_LIGHT);
        EXPECT_EQ(counts(inactive, TEST_TEXT, true), std::vector<int>(h, 0));
        for (size_t y = 0; y < h; y++)
            for (size_t x = 0; x < w; x++)
                if (normal[y][x] == TEST_TEXT) {
                    EXPECT_EQ(inactive[y][x], TEST_SHADOW) << x << "," << y;
                }
    }
}

TEST_F(ArrowsTest, AnIdThatNamesNoArrowGivesNoPicture) {
    HDC hdc = GetDC(hwndOwner);
    int nObjects = TestGdiObjectCount();
    EXPECT_EQ(fnCreateArrowBitmap(hdc, 32754), nullptr);
    EXPECT_EQ(fnCreateArrowBitmap(hdc, 0), nullptr);
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
    SIZE size = fnArrowSize(32754);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    ReleaseDC(hwndOwner, hdc);
}
