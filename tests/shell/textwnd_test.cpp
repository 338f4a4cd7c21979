// The Report, Functions and Debug windows: clicks on functions, scrolling, the debug log.
#include "shell_fixture.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "shell/textwnd.h"

#include <cstdio>
#include <string>
#include <vector>

// Drives the Functions, Report and Debug windows by messages and simulated input, then checks
// program state, recorded drawing and pixels. The Functions tests load the sample below, show its
// list and click rows by position; a click on a title row moves that row's mark and masks or
// unmasks the function's lines in the line store. The expected lines come from the list's own
// limits row, so list and masks are checked against each other. The Report tests resize the window
// and follow its live scroll state through keys and scroll bar actions. The Debug test looks at
// what one log entry draws.
static const char THREE_FUNCTIONS[] = "int one(void)\n"
                                      "{\n"
                                      "    return 1;\n"
                                      "}\n"
                                      "\n"
                                      "int two(void)\n"
                                      "{\n"
                                      "    return 2;\n"
                                      "}\n"
                                      "\n"
                                      "int three(void)\n"
                                      "{\n"
                                      "    return 3;\n"
                                      "}\n";

// The fixture's window handle and row pitch stay null and 0 until showFunctions runs, so clickRow
// and rowPixel need that call first. Tests that use just the Report or Debug window do without it.
class TextWindowTest : public ShellTest {
  protected:
    HWND hwndFunctions = nullptr;
    int nRowPitch = 0;

    // Stores the title-row setting before the file is read and the list shown, so both steps run
    // with it. Calling it again reads the file afresh, which lets one test go through several
    // layouts.
    void showFunctions(short nTwoLine) {
        g_mainState.settings.nTwoLine = nTwoLine;
        readFile(dir.write("three.c", THREE_FUNCTIONS));
        command(IDM_SHOWFUNCTIONS);
        hwndFunctions = window(WINDOW_FUNCTIONS);
        // Must match the row height the window paints with, or clicks land on the wrong rows. The
        // division drops the fraction: a line height of 16 gives 192 / 10 = 19.
        nRowPitch = g_mainState.fixedFont.nLineHeight * 12 / 10;
    }

    // Aims at the middle of the row, so that rounding at a row's edge cannot pick its neighbour.
    // With a pitch of 19, row 3 is clicked at y = 57 + 9 = 66. The message goes straight to the
    // window procedure, so a row outside the visible area can be clicked too.
    void clickRow(LONG lRow) {
        SendMessage(hwndFunctions, WM_LBUTTONDOWN, MK_LBUTTON,
                    MAKELPARAM(10, (int)lRow * nRowPitch + nRowPitch / 2));
        TestDispatchPending();
    }

    // The lines a function's "Line limits" row names, 0-based.
    static std::pair<LONG, LONG> limits(LONG lLimitsRow) {
        // Skips to the first digit, whatever the label before it says, then reads two numbers
        // separated by blanks. Limits of 6 and 9 become {5, 8}; a number that cannot be read stays
        // 0 and comes back as -1.
        const char *p = fnMainFile()->functionsList.array_fctn[lLimitsRow];
        while (*p && (*p < '0' || *p > '9'))
            p++;
        long lFirst = 0, lLast = 0;
        std::sscanf(p, "%ld %ld", &lFirst, &lLast);
        return {(LONG)lFirst - 1, (LONG)lLast - 1};
    }

    static std::vector<LONG> maskedLines() {
        std::vector<LONG> v;
        for (LONG l = 0; l < fnMainFile()->lineStore.lLineCount; l++) {
            WORD w = fnMainFile()->lineStore.lhpLineInfoArr[l];
            // The two bits must agree on each line, so every call to this helper also checks that
            // the mask and its shown state were changed together.
            EXPECT_EQ((w & LI_MASKED) != 0, (w & LI_SHOWN_MASKED) != 0) << l;
            if (w & LI_MASKED)
                v.push_back(l);
        }
        return v;
    }

    // Both ends are included: {5, 8} gives 5, 6, 7, 8. A last line before the first gives an empty
    // list.
    static std::vector<LONG> range(std::pair<LONG, LONG> r) {
        std::vector<LONG> v;
        for (LONG l = r.first; l <= r.second; l++)
            v.push_back(l);
        return v;
    }

    COLORREF rowPixel(LONG lRow) {
        // Finishes any pending paint first; otherwise the pixel could still show the row as it was
        // before the click.
        UpdateWindow(hwndFunctions);
        // Left of the text, inside the text cell's background: column 0 is the blank margin,
        // so look at the cell of the first character's left edge.
        return TestWindowPixel(hwndFunctions, g_mainState.fixedFont.nCharWidth + 1,
                               (int)lRow * nRowPitch + 1);
    }
};

// A mark of 0 means not clicked yet. Further clicks alternate between 1 (masked) and 2 (unmasked
// again) and do not lead back to 0.
TEST(ClickTable, ZeroOneTwoOne) {
    EXPECT_EQ(fnNextClick(0), 1);
    EXPECT_EQ(fnNextClick(1), 2);
    EXPECT_EQ(fnNextClick(2), 1);
}

TEST_F(TextWindowTest, OneTitleRowClicksMaskUnmaskAndMaskAgain) {
    showFunctions(FT_ONE_LINE);
    ASSERT_EQ(fnMainFile()->functionsList.nFunctionCount, 3);
    // One title row gives three rows per function: title, limits, blank. The second function
    // therefore has its title in row 3 and its limits in row 4.
    ASSERT_EQ(fnMainFile()->functionsList.nRowCount, 9);
    std::vector<LONG> two = range(limits(4));
    EXPECT_EQ(two.front(), 5);
    EXPECT_EQ(two.back(), 8);

    clickRow(3);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[3], 1);
    EXPECT_EQ(maskedLines(), two);
    clickRow(3);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[3], 2);
    EXPECT_EQ(maskedLines(), std::vector<LONG>{});
    clickRow(3);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[3], 1);
    EXPECT_EQ(maskedLines(), two);
    // The report is not refreshed by a click.
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, 0);
}

TEST_F(TextWindowTest, ClickedRowsAreDrawnGrayWithBlackThenWhiteText) {
    showFunctions(FT_ONE_LINE);
    EXPECT_EQ(rowPixel(0), RGB(255, 255, 255));
    TestRecordDrawing(true);
    clickRow(0);
    // Invalidates the whole window so that unclicked rows are drawn as well; the check of row 3
    // below needs its text in the log.
    InvalidateRect(hwndFunctions, nullptr, TRUE);
    UpdateWindow(hwndFunctions);
    // The latest drawing of a row's text.
    auto rowDraw = [](LONG lRow, int nPitch) {
        // The log holds the drawing of both rounds, so the search runs backwards to find the
        // newest. The result is a copy, which stays valid while later painting adds to the log. If
        // the row was not drawn, an empty record comes back and the colour checks decide.
        const std::vector<TestDrawCall> &log = TestDrawLog();
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->szCall == "TextOut" && it->y == lRow * nPitch)
                return *it;
        return TestDrawCall{};
    };
    TestDrawCall first = rowDraw(0, nRowPitch);
    EXPECT_EQ(first.crBk, RGB(192, 192, 192));
    EXPECT_EQ(first.crText, RGB(0, 0, 0));
    EXPECT_EQ(rowDraw(3, nRowPitch).crBk, RGB(255, 255, 255));
    // The second click unmasks the function, yet the row stays gray: mark 2 differs from mark 1 by
    // its white text, not by its background.
    clickRow(0);
    InvalidateRect(hwndFunctions, nullptr, TRUE);
    UpdateWindow(hwndFunctions);
    TestDrawCall again = rowDraw(0, nRowPitch);
    EXPECT_EQ(again.crBk, RGB(192, 192, 192));
    EXPECT_EQ(again.crText, RGB(255, 255, 255));
    TestRecordDrawing(false);
    EXPECT_EQ(rowPixel(0), RGB(192, 192, 192));
}

TEST_F(TextWindowTest, TwoTitleRowsChangeTogether) {
    showFunctions(FT_TWO_LINES);
    // With two title rows each function takes four rows: two titles, limits, blank. The third
    // function has its titles in rows 8 and 9 and its limits in row 10.
    ASSERT_EQ(fnMainFile()->functionsList.nRowCount, 12);
    std::vector<LONG> three = range(limits(10));
    clickRow(9); // the second title row of the third function
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[8], 1);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[9], 1);
    EXPECT_EQ(maskedLines(), three);
    // Clicking the other title row must carry on from the shared mark, from 1 to 2. If each row
    // kept its own mark, this click would mask again instead of unmasking.
    clickRow(8);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[8], 2);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[9], 2);
    EXPECT_EQ(maskedLines(), std::vector<LONG>{});
    clickRow(9);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[8], 1);
    EXPECT_EQ(maskedLines(), three);
}

TEST_F(TextWindowTest, OtherRowsAndDragsDoNothing) {
    struct Case {
        const char *szName;
        short nTwoLine;
        LONG lRow;
    };
    // Row 8 is the last of the nine rows, the blank one after the third function, while row 40
    // lies past the end of the list and must not reach beyond its arrays.
    const Case cases[] = {
        {"line limits, one title row", FT_ONE_LINE, 1},
        {"blank row, one title row", FT_ONE_LINE, 2},
        {"below the list", FT_ONE_LINE, 8},
        {"far below the list", FT_ONE_LINE, 40},
        {"line limits, two title rows", FT_TWO_LINES, 2},
        {"blank row, two title rows", FT_TWO_LINES, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        showFunctions(c.nTwoLine);
        clickRow(c.lRow);
        EXPECT_EQ(maskedLines(), std::vector<LONG>{});
        for (LONG r = 0; r < fnMainFile()->functionsList.nRowCount; r++)
            EXPECT_EQ(fnMainFile()->functionsList.bFline_click[r], 0) << r;
    }
    // Row 0 is a title row, where a click would normally mask, so a mark still at 0 shows that the
    // drag flag alone stopped it. The flag is put back before the check so that it does not
    // outlive this step.
    showFunctions(FT_ONE_LINE);
    g_mainState.bDragging = 1;
    clickRow(0);
    g_mainState.bDragging = 0;
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 0);
}

// Sends presses and releases through the simulated pointer instead of calling the window procedure
// directly. Two clicks leave mark 2 if both count and mark 1 if the first merely activates the
// window, so the test accepts anything but 0.
TEST_F(TextWindowTest, AClickOfThePointerMasks) {
    showFunctions(FT_ONE_LINE);
    TestMouse(hwndFunctions, WM_LBUTTONDOWN, 10, nRowPitch / 2);
    TestMouse(hwndFunctions, WM_LBUTTONUP, 10, nRowPitch / 2);
    TestDispatchPending();
    TestMouse(hwndFunctions, WM_LBUTTONDOWN, 10, nRowPitch / 2);
    TestMouse(hwndFunctions, WM_LBUTTONUP, 10, nRowPitch / 2);
    TestDispatchPending();
    // Whether the activating press counts is the desktop's affair; the second one does.
    EXPECT_NE(fnMainFile()->functionsList.bFline_click[0], 0);
}

TEST_F(TextWindowTest, ClearAllClearsTheMarks) {
    showFunctions(FT_ONE_LINE);
    clickRow(0);
    // Clearing puts the mark back to 0, the unclicked state, and not to 2 as a second click would.
    command(IDM_CLEARALL);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 0);
    EXPECT_EQ(maskedLines(), std::vector<LONG>{});
}

TEST_F(TextWindowTest, ReportScrollsToItsFifthRowAndByKeys) {
    readFile(dir.write("three.c", THREE_FUNCTIONS));
    HWND hwndReport = window(WINDOW_REPORT);
    // A report window too short for the report: it scrolls.
    RECT rc;
    GetWindowRect(hwndReport, &rc);
    // Six line heights include the window's frame, so fewer than six full lines fit. The resize
    // comes before Show Report, which then sets the scroll position for this size.
    MoveWindow(hwndReport, rc.left, rc.top, rc.right - rc.left,
               6 * g_mainState.fixedFont.nLineHeight, TRUE);
    command(IDM_SHOWREPORT);
    const TextWindowState *pState = fnTextWindowState(WINDOW_REPORT);
    // The range must reach past 4; otherwise a position of 4 could just be the end of the range.
    ASSERT_GT(pState->lVertMax, 4);
    EXPECT_EQ(pState->lVertPos, 4);
    int nMin = 0, nMax = 0;
    GetScrollRange(hwndReport, SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, pState->lVertMax);
    EXPECT_EQ(GetScrollPos(hwndReport, SB_VERT), 4);

    struct KeyCase {
        UINT uVirtKey;
        LONG lWant;
    };
    // The order matters, since each key starts where the one before left off: 4, 3, 4, 0, then the
    // end, where Page Down has nowhere further to go.
    const KeyCase keys[] = {
        {VK_UP, 3},
        {VK_DOWN, 4},
        {VK_HOME, 0},
        {VK_END, pState->lVertMax},
        {VK_NEXT, pState->lVertMax},
    };
    for (const KeyCase &k : keys) {
        SendMessage(hwndReport, WM_KEYDOWN, k.uVirtKey, 0);
        EXPECT_EQ(pState->lVertPos, k.lWant) << k.uVirtKey;
    }
    // How far Page Up moves depends on the window's size, so just the direction and the lower
    // bound are checked.
    SendMessage(hwndReport, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_LT(pState->lVertPos, pState->lVertMax);
    EXPECT_GE(pState->lVertPos, 0);

    // The user drags the bar's thumb, and back to the top.
    EXPECT_TRUE(TestScrollBarVisible(hwndReport, SB_VERT));
    ASSERT_TRUE(TestScrollBarAction(hwndReport, SB_VERT, SB_THUMBTRACK, 2));
    TestDispatchPending();
    EXPECT_EQ(pState->lVertPos, 2);
    ASSERT_TRUE(TestScrollBarAction(hwndReport, SB_VERT, SB_THUMBTRACK, 0));
    TestDispatchPending();
    EXPECT_EQ(pState->lVertPos, 0);
    ASSERT_TRUE(TestScrollBarAction(hwndReport, SB_VERT, SB_LINEDOWN));
    TestDispatchPending();
    EXPECT_EQ(pState->lVertPos, 1);
}

TEST_F(TextWindowTest, ShortReportHasNoVerticalRangeAndHorizontalRangeStopsAtSixty) {
    readFile(dir.write("three.c", THREE_FUNCTIONS));
    command(IDM_SHOWREPORT);
    HWND hwndReport = window(WINDOW_REPORT);
    RECT rc;
    GetWindowRect(hwndReport, &rc);
    // Ten characters wide makes the report too wide for the window, while 600 pixels of height
    // leave room for all its rows.
    MoveWindow(hwndReport, rc.left, rc.top, 10 * g_mainState.fixedFont.nCharWidth, 600, TRUE);
    TestDispatchPending();
    const TextWindowState *pState = fnTextWindowState(WINDOW_REPORT);
    EXPECT_EQ(pState->lVertMax, 0);
    EXPECT_FALSE(TestScrollBarVisible(hwndReport, SB_VERT));
    EXPECT_LE(fnTextWidth(WINDOW_REPORT), 60);
    // The range is the text width less the whole columns that fit, plus 2, and not below 0. A
    // width of 60 with 8 columns visible gives 60 - 8 + 2 = 54.
    EXPECT_EQ(pState->nHorzMax,
              std::max(fnTextWidth(WINDOW_REPORT) -
                           pState->nClientWidth / g_mainState.fixedFont.nCharWidth + 2,
                       0));
    SendMessage(hwndReport, WM_KEYDOWN, VK_RIGHT, 0);
    // The Right key moves eight columns, or to the end of the range if that is nearer.
    EXPECT_EQ(pState->nHorzPos, std::min<short>(8, pState->nHorzMax));
    SendMessage(hwndReport, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(pState->nHorzPos, 0);
    EXPECT_EQ(fnTextWidth(WINDOW_DEBUG), 0);
}

TEST_F(TextWindowTest, DebugLogIsDrawnInTheHiddenWindow) {
    HWND hwndDebug = window(WINDOW_DEBUG);
    TestRecordDrawing(true);
    // Recording covers this call alone and no messages are dispatched meanwhile, so the text found
    // in the log was drawn by the call itself and not by a later paint.
    fnDebugLog(WINDOW_REPORT, "an entry");
    TestRecordDrawing(false);
    std::vector<std::string> texts;
    for (const TestDrawCall &call : TestDrawLog())
        if (call.szCall == "TextOut" && call.hwnd == hwndDebug)
            texts.push_back(call.szText);
    // The entry is preceded by a line naming the window it was logged for.
    EXPECT_EQ(texts, (std::vector<std::string>{"Window 1", "an entry"}));
    EXPECT_FALSE(IsWindowVisible(hwndDebug));
    // An empty invalid area shows that the entry left no repaint waiting.
    RECT rcInvalid = TestInvalidRect(hwndDebug);
    EXPECT_TRUE(IsRectEmpty(&rcInvalid));
}
