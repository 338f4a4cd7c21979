// GDI: the system fixed font and LOGFONT fonts, text metrics, text output with colours and
// background modes, lines and rectangles, stock objects, colours of the display.
#include "platform_fixture.h"
#include "support/refusals.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF GRAY = RGB(192, 192, 192);

// Measures a font without a window, through an information context. The old font is selected back
// before the context goes, so the caller is free to delete the one it passed in.
TEXTMETRIC metricsOf(HFONT hFont) {
    HDC hdc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);
    return tm;
}

} // namespace

class GdiTest : public PlatformTest {
  protected:
    HWND hwnd = nullptr;
    // Null until canvas() is called, which is how TearDown knows whether there is a DC to release.
    HDC hdc = nullptr;
    // A shown window, all white, with a DC on it.
    void canvas(int cx = 200, int cy = 60) {
        // A popup without a border, so client coordinates and the coordinates of at() start at the
        // same corner.
        hwnd = make(WS_POPUP, nullptr, 0, 0, cx, cy);
        ShowWindow(hwnd, SW_SHOWNA);
        TestDispatchPending();
        hdc = GetDC(hwnd);
        RECT rc{0, 0, cx, cy};
        // Painted white because the tests read any other colour as something that was drawn.
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    // The DC goes back before the base class takes its turn at cleaning up.
    void TearDown() override {
        if (hdc)
            ReleaseDC(hwnd, hdc);
        PlatformTest::TearDown();
    }
    COLORREF at(int x, int y) { return TestWindowPixel(hwnd, x, y); }
    // The right and bottom edges are left out, as with any RECT, so an empty rectangle gives 0.
    int countOf(COLORREF cr, const RECT &rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                n += at(x, y) == cr;
        return n;
    }
};

TEST_F(GdiTest, TheSystemFixedFontDescribesItselfInFiftyBytes) {
    HFONT hFixed = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
    LOGFONT lf;
    // Filled with a pattern so that bytes the call leaves alone show up: an unwritten end of the
    // face name would be 0x55 and not '\0'.
    std::memset(&lf, 0x55, sizeof lf);
    // Five 16-bit numbers, eight single bytes and a face name of 32 make 10 + 8 + 32 = 50, with no
    // padding.
    EXPECT_EQ(sizeof(LOGFONT), 50u);
    EXPECT_EQ(GetObject(hFixed, 50, &lf), 50);
    // The low two bits hold the pitch, and the rest is the font family.
    EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_NE(lf.lfFaceName[0], '\0');
    EXPECT_EQ(lf.lfFaceName[LF_FACESIZE - 1], '\0');
    TEXTMETRIC tmFixed = metricsOf(hFixed);
    EXPECT_GT(tmFixed.tmAveCharWidth, 0);
    EXPECT_EQ(tmFixed.tmBreakChar, ' ');
    EXPECT_EQ(tmFixed.tmPitchAndFamily & TMPF_FIXED_PITCH, 0); // clear means fixed
    // Height 0 is the face's own size: the same font again.
    lf.lfHeight = 0;
    lf.lfWidth = 0;
    HFONT hFont = CreateFontIndirect(&lf);
    TEXTMETRIC tm = metricsOf(hFont);
    EXPECT_EQ(tm.tmAveCharWidth, tmFixed.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, tmFixed.tmHeight);
    DeleteObject(hFont);
}

TEST_F(GdiTest, LogfontHeightsAskForCharacterOrCellHeight) {
    LOGFONT lf{};
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    // A negative height asks for the height of the characters, which is the cell without its
    // internal leading. For -13 the difference must be exactly 13.
    for (short nHeight : {-13, -20, -27}) {
        lf.lfHeight = nHeight;
        HFONT hFont = CreateFontIndirect(&lf);
        TEXTMETRIC tm = metricsOf(hFont);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -nHeight) << nHeight;
        DeleteObject(hFont);
    }
    // A positive height asks for the whole cell. The font may come out up to 2 pixels lower but
    // never higher, so for 20 the check accepts 18 to 20.
    for (short nHeight : {14, 20, 30}) {
        lf.lfHeight = nHeight;
        HFONT hFont = CreateFontIndirect(&lf);
        TEXTMETRIC tm = metricsOf(hFont);
        EXPECT_LE(tm.tmHeight, nHeight) << nHeight;
        EXPECT_GE(tm.tmHeight, nHeight - 2) << nHeight;
        DeleteObject(hFont);
    }
    // Bigger asks give wider fixed characters.
    lf.lfHeight = -10;
    HFONT hSmall = CreateFontIndirect(&lf);
    lf.lfHeight = -30;
    HFONT hBig = CreateFontIndirect(&lf);
    EXPECT_LT(metricsOf(hSmall).tmAveCharWidth, metricsOf(hBig).tmAveCharWidth);
    DeleteObject(hSmall);
    DeleteObject(hBig);
}

TEST_F(GdiTest, OpaqueTextFillsItsCellsTransparentTextDoesNot) {
    canvas();
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SIZE size;
    GetTextExtentPoint(hdc, "MMMM", 4, &size);
    EXPECT_EQ(size.cx, 4 * tm.tmAveCharWidth);
    EXPECT_EQ(size.cy, tm.tmHeight);
    SetBkColor(hdc, GRAY);
    SetTextColor(hdc, RGB(255, 0, 0));
    TextOut(hdc, 10, 5, "MMMM", 4);
    // The background must fill the cells exactly: the first and last pixel inside are gray, and
    // the next one to the right or below is still white.
    EXPECT_EQ(at(10, 5), GRAY);
    EXPECT_EQ(at(10 + size.cx - 1, 5 + size.cy - 1), GRAY);
    EXPECT_EQ(at(10 + size.cx, 5), WHITE);
    EXPECT_EQ(at(10, 5 + size.cy), WHITE);
    RECT rcCells{10, 5, 10 + size.cx, 5 + size.cy};
    EXPECT_GT(countOf(RGB(255, 0, 0), rcCells), 0);
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, 100, 5, "MMMM", 4);
    // In transparent mode the corner pixel, which the letter does not touch, keeps the white it
    // had.
    EXPECT_EQ(at(100, 5), WHITE);
}

// Lines of a fixed font are measured as cells and drawn from cached glyphs; what lands on the
// screen must be what the text engine would have drawn, for every kind of font and text.
TEST_F(GdiTest, TextFromTheCellCacheLooksAsTheTextEngineDrawsIt) {
    struct Font {
        const char *szName;
        short nHeight;
        short nWeight;
        BYTE bUnderline;
        BYTE bPitch;
    } fonts[] = {
        {"small fixed", -11, FW_NORMAL, 0, FIXED_PITCH | FF_MODERN},
        {"large fixed", -23, FW_NORMAL, 0, FIXED_PITCH | FF_MODERN},
        {"bold fixed", 16, FW_BOLD, 0, FIXED_PITCH | FF_MODERN},
        {"underlined fixed", -13, FW_NORMAL, 1, FIXED_PITCH | FF_MODERN},
        {"proportional", -13, FW_NORMAL, 0, VARIABLE_PITCH | FF_SWISS},
    };
    // The 95 printable characters from space to tilde.
    std::string szAscii;
    for (char c = 0x20; c <= 0x7E; c++)
        szAscii += c;
    struct Text {
        const char *szName;
        std::string sz;
    } texts[] = {
        {"code", "    for (i = 0; i < n; i++) { s += \"fi ffl\"; } /* -> != */"},
        {"every printable character", szAscii},
        {"accented", "caf\xe9 na\xefve"},
        {"control character", "a\tb\x01c"},
    };
    const int cx = 800, cy = 40;
    canvas(cx, cy);
    // Clears the canvas, then measures and draws with one font and returns every pixel row by row,
    // so that two results can be compared as a whole. The old font is selected back, which lets
    // the caller delete the font later.
    auto draw = [&](HFONT hFont, const std::string &sz, SIZE *pSize) {
        RECT rc{0, 0, cx, cy};
        FillRect(hdc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HGDIOBJ hOld = SelectObject(hdc, hFont);
        SetBkColor(hdc, GRAY);
        GetTextExtentPoint(hdc, sz.data(), (int)sz.size(), pSize);
        TextOut(hdc, 3, 2, sz.data(), (int)sz.size());
        SelectObject(hdc, hOld);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < cy; y++)
            for (int x = 0; x < cx; x++)
                pixels.push_back(at(x, y));
        return pixels;
    };
    for (const Font &f : fonts) {
        LOGFONT lf{};
        lf.lfHeight = f.nHeight;
        lf.lfWeight = f.nWeight;
        lf.lfUnderline = f.bUnderline;
        lf.lfPitchAndFamily = f.bPitch;
        HFONT hFont = CreateFontIndirect(&lf);
        for (const Text &t : texts) {
            SIZE sizeCells{}, sizeShaped{};
            std::vector<COLORREF> cells = draw(hFont, t.sz, &sizeCells);
            // Sends all text through the text engine. It is switched off again straight after the
            // second drawing, or the next round would compare the engine with itself.
            TestShapeAllText(true);
            std::vector<COLORREF> shaped = draw(hFont, t.sz, &sizeShaped);
            TestShapeAllText(false);
            EXPECT_EQ(sizeCells.cx, sizeShaped.cx) << f.szName << ", " << t.szName;
            // Two widths of zero would be equal as well.
            EXPECT_GT(sizeCells.cx, 0) << f.szName << ", " << t.szName;
            // Compared inside EXPECT_TRUE, so that a failure does not print 32000 colours twice.
            EXPECT_TRUE(cells == shaped) << f.szName << ", " << t.szName;
        }
        DeleteObject(hFont);
    }
}

TEST_F(GdiTest, TextAlignmentPlacesTheCellsAroundThePoint) {
    canvas();
    SetBkColor(hdc, BLACK);
    SIZE size;
    GetTextExtentPoint(hdc, "Page", 4, &size);
    // With TA_CENTER the x passed to TextOut is the middle of the text. For a width of 40 the
    // cells would start at 100 - 20 = 80, and 79 would stay white.
    SetTextAlign(hdc, TA_CENTER | TA_TOP);
    TextOut(hdc, 100, 0, "Page", 4);
    EXPECT_EQ(at(100 - size.cx / 2, 0), BLACK);
    EXPECT_EQ(at(100 - size.cx / 2 - 1, 0), WHITE);
    EXPECT_EQ(GetTextAlign(hdc), (UINT)(TA_CENTER | TA_TOP));
}

// Every character takes one cell of the fixed font, whatever it is: the wrapping and the
// right justification count one column for each, so the text after it must stay in its column.
TEST_F(GdiTest, EveryCharacterTakesOneCellOfTheFixedFont) {
    struct Case {
        const char *szName;
        const char *szMiddle; // the character between "A" and "M"
        bool bInk;            // whether its cell shows something
    };
    const Case cases[] = {
        {"a plain letter", "x", true},
        {"a form feed", "\f", false},
        {"a carriage return inside a line", "\r", false},
        {"a tab left in the text", "\t", false},
        {"a soft hyphen, shown as a hyphen", "\xad", true},
        {"Latin-1 e acute", "\xe9", true},
        {"UTF-8 e acute", "\xc3\xa9", true},
        {"a UTF-8 euro sign", "\xe2\x82\xac", true},
        {"a wide UTF-8 character", "\xe6\x97\xa5", true},
        {"a zero-width space", "\xe2\x80\x8b", false},
        {"a combining accent alone", "\xcc\x81", true},
    };
    canvas(300, 100);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    int nCell = tm.tmAveCharWidth;
    SetTextColor(hdc, BLACK);
    // With no background drawn, any pixel that is not white belongs to a character.
    SetBkMode(hdc, TRANSPARENT);
    // The ink of one cell, as the set of its black pixels relative to the cell.
    auto ink = [&](int x, int y) {
        // Gathered in a fixed order, row by row, and relative to the cell, so the ink of two cells
        // at different places can be compared directly.
        std::vector<std::pair<int, int>> v;
        for (int dy = 0; dy < tm.tmHeight; dy++)
            for (int dx = 0; dx < nCell; dx++)
                if (at(x + dx, y + dy) != WHITE)
                    v.emplace_back(dx, dy);
        return v;
    };
    // The reference: an M in the third cell, after a letter that is known to take one cell.
    TextOut(hdc, 10, 5, "AxM", 3);
    std::vector<std::pair<int, int>> inkOfM = ink(10 + 2 * nCell, 5);
    // If the M had no ink, the comparisons below would hold for a blank screen too.
    ASSERT_FALSE(inkOfM.empty());
    RECT rcClear{0, 0, 300, 100};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        FillRect(hdc, &rcClear, (HBRUSH)GetStockObject(WHITE_BRUSH));
        std::string szText = std::string("A") + c.szMiddle + "M";
        SIZE size;
        GetTextExtentPoint(hdc, szText.c_str(), (int)szText.size(), &size);
        // The width counts characters, not bytes: the euro sign is three bytes in UTF-8, which
        // makes a string of five, but the text is still three cells wide.
        EXPECT_EQ(size.cx, 3 * nCell);
        TextOut(hdc, 10, 40, szText.c_str(), (int)szText.size());
        // The M must lie exactly in the third cell. A character that took no cell, or two, would
        // shift it.
        EXPECT_EQ(ink(10 + 2 * nCell, 40), inkOfM);
        EXPECT_EQ(!ink(10 + nCell, 40).empty(), c.bInk);
        EXPECT_TRUE(ink(10 + 3 * nCell, 40).empty()); // nothing beyond the third cell
    }
}

TEST_F(GdiTest, DrawTextCentresOneLineInTheRectangle) {
    canvas();
    SetBkColor(hdc, BLACK);
    SIZE size;
    GetTextExtentPoint(hdc, "Tip", 3, &size);
    RECT rc{0, 0, 200, 60};
    // The length -1 means that the string ends at its zero. The value returned is the height of
    // the text.
    EXPECT_EQ(DrawText(hdc, "Tip", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE), size.cy);
    // The spare room is halved on both sides: a text 24 wide would start at (200 - 24) / 2 = 88.
    int x = (200 - size.cx) / 2, y = (60 - size.cy) / 2;
    EXPECT_EQ(at(x, y), BLACK);
    EXPECT_EQ(at(x - 1, y), WHITE);
    // Starts without any size, so the width found afterwards was put there by DT_CALCRECT, which
    // measures and draws nothing.
    RECT rcCalc{5, 5, 5, 5};
    DrawText(hdc, "&Tip", -1, &rcCalc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rcCalc.right - rcCalc.left, size.cx); // the mnemonic mark takes no room
}

TEST_F(GdiTest, LinesLeaveOutTheirEndAndRectanglesTheirRightAndBottom) {
    canvas(40, 40);
    MoveToEx(hdc, 0, 5, nullptr);
    LineTo(hdc, 10, 5);
    EXPECT_EQ(at(0, 5), BLACK);
    EXPECT_EQ(at(9, 5), BLACK);
    EXPECT_EQ(at(10, 5), WHITE);
    // Goes on from (10, 5), where the first line stopped. That pixel was left white by the first
    // line and is the start of this one.
    LineTo(hdc, 10, 15);
    EXPECT_EQ(at(10, 14), BLACK);
    EXPECT_EQ(at(10, 15), WHITE);
    LineTo(hdc, 0, 25); // a diagonal
    // From (10, 15) to (0, 25) each step goes one left and one down, so (5, 20) is half way.
    EXPECT_EQ(at(5, 20), BLACK);
    EXPECT_EQ(at(0, 25), WHITE);
    HBRUSH hbr = CreateSolidBrush(GRAY);
    HGDIOBJ hOld = SelectObject(hdc, hbr);
    // Covers 20 to 29 both ways, so the black frame's last corner is (29, 29).
    Rectangle(hdc, 20, 20, 30, 30);
    EXPECT_EQ(at(20, 20), BLACK);
    EXPECT_EQ(at(29, 29), BLACK);
    EXPECT_EQ(at(30, 30), WHITE);
    EXPECT_EQ(at(25, 25), GRAY);
    SelectObject(hdc, GetStockObject(NULL_PEN));
    // Without a pen the frame's place is not filled either: the brush stops one pixel earlier at
    // the right and bottom, so (8, 38) is gray and (9, 39) stays white.
    Rectangle(hdc, 0, 30, 10, 40);
    EXPECT_EQ(at(0, 30), GRAY);
    EXPECT_EQ(at(8, 38), GRAY);
    EXPECT_EQ(at(9, 39), WHITE);
    // The old brush goes back first, because a brush that is still selected cannot be deleted.
    SelectObject(hdc, hOld);
    DeleteObject(hbr);
}

// Level and upright lines in both directions, of one pixel and of many: exactly the pixels from
// the start up to the end, the end left out; a rectangle's whole frame and nothing beyond it.
TEST_F(GdiTest, LinesEitherWayCoverTheirPixelsAndFramesTheirEdges) {
    struct LineCase {
        int x1, y1, x2, y2;
    };
    // Each direction has a long line and one of a single pixel. The short ones would show an end
    // that is wrongly drawn or a start that is wrongly left out.
    const LineCase cases[] = {{3, 2, 12, 2},  {12, 4, 3, 4},  {5, 6, 6, 6},   {6, 8, 5, 8},
                              {2, 10, 2, 19}, {4, 19, 4, 10}, {6, 12, 6, 13}, {8, 13, 8, 12}};
    for (const LineCase &c : cases) {
        canvas(24, 24);
        MoveToEx(hdc, c.x1, c.y1, nullptr);
        LineTo(hdc, c.x2, c.y2);
        // The step along each axis as -1, 0 or 1: for (12, 4) to (3, 4), nDx is 0 - 1 = -1 and nDy
        // is 0.
        int nDx = (c.x2 > c.x1) - (c.x2 < c.x1), nDy = (c.y2 > c.y1) - (c.y2 < c.y1);
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) {
                bool bOn = false;
                // Walks from the start and stops on reaching the end, so the end itself never
                // counts as drawn. This needs level or upright lines; on another slope the walk
                // could miss the end and run on.
                for (int x0 = c.x1, y0 = c.y1; x0 != c.x2 || y0 != c.y2; x0 += nDx, y0 += nDy)
                    bOn = bOn || (x == x0 && y == y0);
                EXPECT_EQ(at(x, y), bOn ? BLACK : WHITE) << c.x1 << "," << c.y1 << " to " << c.x2
                                                         << "," << c.y2 << " at " << x << "," << y;
            }
    }
    canvas(24, 24);
    HPEN hPen = CreatePen(PS_SOLID, 1, GRAY);
    HGDIOBJ hOldPen = SelectObject(hdc, hPen);
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(hdc, 4, 6, 15, 20);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++) {
            // The rectangle covers columns 4 to 14 and rows 6 to 19, and its frame is the
            // outermost ring of those.
            bool bInside = x >= 4 && x < 15 && y >= 6 && y < 20;
            bool bFrame = bInside && (x == 4 || x == 14 || y == 6 || y == 19);
            EXPECT_EQ(at(x, y), bFrame ? GRAY : bInside ? BLACK : WHITE) << x << "," << y;
        }
    SelectObject(hdc, hOldBrush);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(hdc, hOldPen);
    DeleteObject(hPen);
}

TEST_F(GdiTest, ObjectsSelectedCannotBeDeletedAndStockOnesNeverGo) {
    int nBefore = TestGdiObjectCount();
    HDC hdcMem = CreateCompatibleDC(nullptr);
    HPEN hPen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH hbr = CreateSolidBrush(RGB(4, 5, 6));
    // The memory DC counts as an object, along with the pen and the brush.
    EXPECT_EQ(TestGdiObjectCount(), nBefore + 3);
    HGDIOBJ hOldPen = SelectObject(hdcMem, hPen);
    EXPECT_EQ(hOldPen, GetStockObject(BLACK_PEN));
    // Refused while the pen is selected. The handle stays good, as the next call shows by giving
    // it back.
    EXPECT_FALSE(DeleteObject(hPen));
    EXPECT_EQ(SelectObject(hdcMem, hOldPen), hPen);
    EXPECT_TRUE(DeleteObject(hPen));
    EXPECT_FALSE(DeleteObject(hPen)); // gone
    EXPECT_TRUE(DeleteObject(hbr));
    // Deleting a stock object reports success and does nothing, so callers need not tell stock
    // objects from their own.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    DeleteDC(hdcMem);
    EXPECT_EQ(TestGdiObjectCount(), nBefore);
    // The refused brush must give null and leave the count as it was.
    FailingMemory fail(0, 1);
    EXPECT_EQ(CreateSolidBrush(0), nullptr);
    EXPECT_EQ(fail.refused(), 1);
    EXPECT_EQ(TestGdiObjectCount(), nBefore);
}

namespace {

// An XPM picture: 2 wide, 2 high, 2 colours, 1 character for each pixel. Then come the two
// colours, black for "a" and white for "b", and the two rows.
const char *const s_apszChecks[] = {"2 2 2 1", "a c #000000", "b c #FFFFFF", "ab", "ba"};
const IMAGERES s_aPictures[] = {{"TestChecks", s_apszChecks}};

// One way of making an object, with its name for the failure message. The result is a plain
// HGDIOBJ, so the tests can treat pens, fonts and bitmaps alike.
struct MakeCase {
    const char *szCall;
    std::function<HGDIOBJ(HDC hdcMem)> fnMake;
};

const MakeCase s_aMakeCases[] = {
    {"CreatePen", [](HDC) { return (HGDIOBJ)CreatePen(PS_SOLID, 2, RGB(1, 2, 3)); }},
    {"CreateSolidBrush", [](HDC) { return (HGDIOBJ)CreateSolidBrush(RGB(4, 5, 6)); }},
    {"CreateFontIndirect",
     [](HDC) {
         LOGFONT lf{};
         lf.lfHeight = -13;
         return (HGDIOBJ)CreateFontIndirect(&lf);
     }},
    {"CreateBitmap",
     [](HDC) {
         // One 16-bit word for each row, because the rows of such a bitmap are padded to 16 bits.
         static const WORD awRows[2] = {0x8000, 0x4000};
         return (HGDIOBJ)CreateBitmap(2, 2, 1, 1, awRows);
     }},
    {"CreateCompatibleBitmap",
     [](HDC hdcMem) { return (HGDIOBJ)CreateCompatibleBitmap(hdcMem, 8, 8); }},
    {"LoadBitmap", [](HDC) { return (HGDIOBJ)LoadBitmap(nullptr, "TestChecks"); }},
};

} // namespace

class GdiMakeTest : public GdiTest {
  protected:
    HDC hdcMem = nullptr;
    void SetUp() override {
        GdiTest::SetUp();
        static bool bAdded = false;
        if (!bAdded)
            PlatformAddBitmaps(s_aPictures, 1);
        bAdded = true;
        // Made before a test takes its first count, so the DC is part of the baseline and does not
        // disturb the differences.
        hdcMem = CreateCompatibleDC(nullptr);
    }
    // The DC is deleted before the base fixture cleans up; the tests must have selected their own
    // objects out of it by then.
    void TearDown() override {
        DeleteDC(hdcMem);
        GdiTest::TearDown();
    }
};

TEST_F(GdiMakeTest, AnObjectWhoseMemoryIsRefusedIsNotMadeAndTheNextOneIs) {
    for (const MakeCase &c : s_aMakeCases) {
        SCOPED_TRACE(c.szCall);
        int nBefore = TestGdiObjectCount();
        {
            // Lives in a block of its own, so that memory is given again before the object is made
            // a second time.
            FailingMemory fail(0, 1);
            EXPECT_EQ(c.fnMake(hdcMem), nullptr);
            EXPECT_EQ(fail.refused(), 1);
        }
        // A failed make must not leave a half-made object in the count.
        EXPECT_EQ(TestGdiObjectCount(), nBefore);
        HGDIOBJ h = c.fnMake(hdcMem);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(TestGdiObjectCount(), nBefore + 1);
        HGDIOBJ hOld = SelectObject(hdcMem, h); // a live object, as any made
        EXPECT_NE(hOld, nullptr);
        // Taken out again at once, or the DeleteObject below would be refused.
        SelectObject(hdcMem, hOld);
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(TestGdiObjectCount(), nBefore);
    }
}

TEST_F(GdiMakeTest, WhicheverAllocationIsRefusedTheObjectIsMadeWholeOrNotAtAll) {
    for (const MakeCase &c : s_aMakeCases) {
        SCOPED_TRACE(c.szCall);
        int nBefore = TestGdiObjectCount();
        // Shared by the two functions: each run stores its result here, and the check that follows
        // reads it and deletes the object.
        HGDIOBJ h = nullptr;
        auto fnCheck = [&](bool bRefused) {
            if (!bRefused) {
                ASSERT_NE(h, nullptr);
            }
            // Null is a fair outcome of a refused run, as long as nothing was added to the count.
            if (!h) {
                EXPECT_EQ(TestGdiObjectCount(), nBefore);
                return;
            }
            // A refusal may also be got over, and then the object must be whole: counted once and
            // open to deletion.
            EXPECT_EQ(TestGdiObjectCount(), nBefore + 1);
            EXPECT_TRUE(DeleteObject(h));
        };
        int nRefusedRuns = refuseEachInTurn([&] { h = c.fnMake(hdcMem); }, fnCheck);
        // Without at least one refused run, the check would have seen nothing but the easy case.
        EXPECT_GE(nRefusedRuns, 1);
        EXPECT_EQ(TestGdiObjectCount(), nBefore);
    }
}

// What the layer makes once for everyone, a DC on a window, the stock objects and the system
// colour brushes, is never refused: a paint still gets them when the seam gives nothing.
TEST_F(GdiTest, APaintGetsItsDCAndTheStockObjectsWhenTheSeamGivesNothing) {
    canvas(8, 8);
    // Gives back the DC from canvas(), so that the next GetDC has to work while memory is refused.
    // The new one is stored in the same member, and TearDown releases it.
    ReleaseDC(hwnd, hdc);
    // With -1 the refusals do not run out; they last until the end of the test.
    FailingMemory fail(0, -1);
    hdc = GetDC(hwnd);
    ASSERT_NE(hdc, nullptr);
    HBRUSH hbrFace = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(hbrFace, nullptr);
    RECT rc{0, 0, 8, 8};
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HGDIOBJ hOld = SelectObject(hdc, GetStockObject(WHITE_PEN));
    EXPECT_NE(hOld, nullptr);
    MoveToEx(hdc, 0, 3, nullptr);
    LineTo(hdc, 8, 3);
    SelectObject(hdc, hOld);
    // An object made on request is refused at the same moment, which shows that the seam really
    // was closed for the calls above.
    EXPECT_EQ(CreatePen(PS_SOLID, 1, GRAY), nullptr);
    EXPECT_EQ(at(2, 2), BLACK);
    // The line covers row 3 alone, so row 2 keeps the black of the fill.
    EXPECT_EQ(at(2, 3), WHITE);
    EXPECT_GE(fail.refused(), 1);
}

TEST_F(GdiTest, NearestColourFollowsTheDisplaysDepth) {
    struct Case {
        int nBits;
        COLORREF cr, want;
    };
    // At 24 bits a colour is its own nearest. At 8 bits two pastel colours are found exactly, and
    // another falls to light gray. At 4 bits the first of those pastels goes to light gray as
    // well, and 0, 250, 250 moves to the full cyan.
    const Case cases[] = {
        {24, RGB(248, 192, 160), RGB(248, 192, 160)}, {8, RGB(192, 220, 192), RGB(192, 220, 192)},
        {8, RGB(166, 202, 240), RGB(166, 202, 240)},  {8, RGB(248, 192, 160), RGB(192, 192, 192)},
        {4, RGB(192, 220, 192), RGB(192, 192, 192)},  {4, RGB(255, 255, 0), RGB(255, 255, 0)},
        {4, RGB(0, 250, 250), RGB(0, 255, 255)},
    };
    HDC hdcScreen = GetDC(nullptr);
    for (const Case &c : cases) {
        // The depth changes while the DC stays open, so it must be looked up at each call.
        TestSetDisplayBits(c.nBits);
        EXPECT_EQ(GetNearestColor(hdcScreen, c.cr), c.want) << c.nBits << " " << std::hex << c.cr;
    }
    TestSetDisplayBits(4);
    // Four bits make 2 to the power of 4 = 16 colours.
    EXPECT_EQ(GetDeviceCaps(hdcScreen, NUMCOLORS), 16);
    EXPECT_GT(GetDeviceCaps(hdcScreen, LOGPIXELSY), 0);
    ReleaseDC(nullptr, hdcScreen);
}

TEST_F(GdiTest, SystemColourBrushesFollowTheColours) {
    int anIndex[] = {COLOR_MENU};
    COLORREF acr[] = {RGB(10, 20, 30)};
    SetSysColors(1, anIndex, acr);
    EXPECT_EQ(GetSysColor(COLOR_MENU), RGB(10, 20, 30));
    canvas(20, 20);
    RECT rc{0, 0, 20, 20};
    // In place of a brush, a system colour's index plus one may be passed. The one is added so
    // that index 0 does not look like a null handle.
    FillRect(hdc, &rc, (HBRUSH)(uintptr_t)(COLOR_MENU + 1));
    EXPECT_EQ(at(5, 5), RGB(10, 20, 30));
    // The real brush must have followed the change of colour too.
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
    EXPECT_EQ(at(5, 5), RGB(10, 20, 30));
}

TEST_F(GdiTest, TheRecordingDcLogsCallsWithTheirColours) {
    canvas();
    TestRecordDrawing(true);
    SetTextColor(hdc, RGB(0, 0, 255));
    SetBkColor(hdc, GRAY);
    TextOut(hdc, 8, 16, "abc", 3);
    RECT rc{1, 2, 3, 4};
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // A reference to the layer's log, read after the calls have been made.
    const std::vector<TestDrawCall> &log = TestDrawLog();
    // Setting a colour makes no entry of its own; the two colours show up in the entry of the
    // TextOut that used them.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].szCall, "TextOut");
    EXPECT_EQ(log[0].hwnd, hwnd);
    EXPECT_EQ(log[0].x, 8);
    EXPECT_EQ(log[0].y, 16);
    EXPECT_EQ(log[0].szText, "abc");
    EXPECT_EQ(log[0].crText, RGB(0, 0, 255));
    EXPECT_EQ(log[0].crBk, GRAY);
    // Never set here, so this is the mode a new DC starts with.
    EXPECT_EQ(log[0].nBkMode, OPAQUE);
    EXPECT_EQ(log[1].szCall, "FillRect");
    EXPECT_EQ(log[1].crFill, BLACK);
    EXPECT_EQ(log[1].x2, 3);
    TestRecordDrawing(false);
    TextOut(hdc, 0, 0, "x", 1);
    // Switching the recording off keeps what was logged, so a test can read it afterwards.
    // Switching it on again starts an empty log.
    EXPECT_EQ(TestDrawLog().size(), 2u);
    TestRecordDrawing(true);
    EXPECT_TRUE(TestDrawLog().empty());
}

TEST_F(GdiTest, AnInformationContextMeasuresAndDrawsNothing) {
    HDC hdcInfo = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(hdcInfo, nullptr);
    // Reports success although there is no surface; GetPixel then shows that nothing can be read
    // back.
    EXPECT_TRUE(TextOut(hdcInfo, 0, 0, "x", 1));
    EXPECT_EQ(GetPixel(hdcInfo, 0, 0), CLR_INVALID);
    EXPECT_EQ(CreateIC("PRINTER-THAT-IS-NOT", nullptr, nullptr, nullptr), nullptr);
    DeleteDC(hdcInfo);
    // The second delete finds no such DC any more.
    EXPECT_FALSE(DeleteDC(hdcInfo));
}

TEST_F(GdiTest, MaskAndPictureDrawTransparentlyAsTheToolbarDoesIt) {
    canvas(20, 20);
    RECT rcAll{0, 0, 20, 20};
    FillRect(hdc, &rcAll, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    // A 4 x 4 red picture whose mask lets only its left half through (black = picture).
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbmPicture = CreateCompatibleBitmap(hdc, 4, 4);
    HGDIOBJ hOld = SelectObject(hdcMem, hbmPicture);
    RECT rc4{0, 0, 4, 4};
    HBRUSH hbrRed = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdcMem, &rc4, hbrRed);
    // Rows of 16-bit words, high bit leftmost: columns 2 and 3 white.
    const BYTE abMask[8] = {0x30, 0, 0x30, 0, 0x30, 0, 0x30, 0};
    HBITMAP hbmMask = CreateBitmap(4, 4, 1, 1, abMask);
    // The mask has no colours of its own: its set bits are drawn in the destination's background
    // colour and its clear bits in the text colour. White and black are needed here, so that
    // SRCAND either keeps a pixel or clears it.
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
    // Three steps: XOR the picture in, AND with the mask, XOR the picture again. Where the mask is
    // white, the two XORs cancel and the background returns: for red, 192 becomes 63 and then 192
    // again. Where it is black, the AND leaves 0, and the last XOR puts in the picture itself.
    BitBlt(hdc, 5, 5, 4, 4, hdcMem, 0, 0, SRCINVERT);
    SelectObject(hdcMem, hbmMask);
    BitBlt(hdc, 5, 5, 4, 4, hdcMem, 0, 0, SRCAND);
    SelectObject(hdcMem, hbmPicture);
    BitBlt(hdc, 5, 5, 4, 4, hdcMem, 0, 0, SRCINVERT);
    EXPECT_EQ(at(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(at(6, 8), RGB(255, 0, 0));
    // Column 2 of the picture, where the mask is white, so the background shows through.
    EXPECT_EQ(at(7, 5), GRAY);
    EXPECT_EQ(at(8, 8), GRAY);
    EXPECT_EQ(at(4, 5), GRAY);
    BITMAP bm{};
    // GetObject returns the number of bytes written, here a whole BITMAP.
    EXPECT_EQ(GetObject(hbmMask, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The old bitmap goes back in, so that both of the test's bitmaps are free to be deleted.
    SelectObject(hdcMem, hOld);
    DeleteObject(hbmPicture);
    DeleteObject(hbmMask);
    DeleteObject(hbrRed);
    DeleteDC(hdcMem);
}

TEST_F(GdiTest, BitmapsForAFreshMemoryDcAreMonochromeAndStretchScales) {
    canvas(20, 20);
    HDC hdcMem = CreateCompatibleDC(nullptr);
    // A new memory DC holds a bitmap of one bit for each pixel, and a compatible one takes after
    // it. A colour bitmap has to be asked for with the window's DC, as is done below.
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcMem, 2, 2);
    BITMAP bm{};
    GetObject(hbmMono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC hdcOther = CreateCompatibleDC(hdc);
    HBITMAP hbmColour = CreateCompatibleBitmap(hdc, 2, 2);
    GetObject(hbmColour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // A monochrome source is drawn in the destination's text (black) and background colours.
    HGDIOBJ hOld = SelectObject(hdcMem, hbmMono); // all black
    SetTextColor(hdc, RGB(0, 0, 255));
    // The 2 by 2 bitmap is spread over 10 by 10, so (9, 9) is the last pixel drawn and (10, 10)
    // keeps the white of the canvas.
    StretchBlt(hdc, 0, 0, 10, 10, hdcMem, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(at(9, 9), RGB(0, 0, 255));
    EXPECT_EQ(at(10, 10), RGB(255, 255, 255));
    SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    // PATCOPY paints with the brush that is selected in the DC and needs no source.
    PatBlt(hdc, 12, 12, 4, 4, PATCOPY);
    EXPECT_EQ(at(12, 12), RGB(0, 0, 0));
    // Turns what is already there into its opposite, so the black just painted becomes white.
    PatBlt(hdc, 12, 12, 2, 2, DSTINVERT);
    EXPECT_EQ(at(12, 12), RGB(255, 255, 255));
    SelectObject(hdcMem, hOld);
    DeleteObject(hbmMono);
    DeleteObject(hbmColour);
    DeleteDC(hdcMem);
    DeleteDC(hdcOther);
}
