// The file view, read off the main window's backing image: the scheme's colours, masked rows,
// the search line's colour, the line-number prefix and the page rows of the Printer Lines
// mode, scrolling by keys and bars, mouse activation and the frame room of the controls.
#include "view_fixture.h"

#include "controls/ratiobar.h"
#include "platform/testing.h"
#include "print/compose.h"
#include "print/metrics.h"

#include <cstring>

// Column of a blank cell in a "line n" row: inside the prefix with line numbers on, between
// "line" and the number without them.
static int blankColumn() {
    return g_mainState.settings.nLineNum == LN_ON ? 4 : 5;
}

// The texts drawn for the rows of one paint of the whole view, top row first.
static std::vector<std::string> paintedRows() {
    TestRecordDrawing(true);
    InvalidateRect(fnMainWindow(), nullptr, TRUE);
    UpdateWindow(fnMainWindow());
    std::vector<std::string> rows;
    for (const TestDrawCall &call : TestDrawLog())
        if (call.szCall == "TextOut" && call.hwnd == fnMainWindow())
            rows.push_back(call.szText);
    TestRecordDrawing(false);
    return rows;
}

// ---- Colours --------------------------------------------------------------------------------

TEST_F(ViewTest, EachSchemePaintsItsColoursAndMaskedRowsInCoronaAndClicked) {
    struct {
        short nScheme;
        COLORREF crText, crClicked, crCorona, crBackdrop;
    } const cases[] = {
        {220, BLACK, BLACK, GRAY, WHITE},
        {221, BLACK, PURPLE, GRAY, WHITE},
        {222, BLACK, BLACK, GRAY, RGB(192, 220, 192)},
        {225, WHITE, GRAY, MAROON, BLACK},
    };
    loadNumbered(4, {0, LI_MASKED | LI_SHOWN_MASKED, 0, LI_SHOWN_MASKED});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nScheme);
        useScheme(c.nScheme);
        EXPECT_EQ(blankCell(0, blankColumn()), c.crBackdrop);
        EXPECT_TRUE(rowShows(0, 14, c.crText));
        // What the view paints follows LI_SHOWN_MASKED, the committed bit does not matter.
        for (int nRow : {1, 3}) {
            EXPECT_EQ(blankCell(nRow, blankColumn()), c.crCorona);
            EXPECT_TRUE(rowShows(nRow, 14, c.crClicked));
        }
        // Only the text cells take the line's colour; the rest of the row and the rows below
        // the last line show the erased backdrop.
        EXPECT_EQ(blankCell(1, 40), c.crBackdrop);
        EXPECT_TRUE(rowIsAll(6, c.crBackdrop));
    }
}

TEST_F(ViewTest, OnlyTheSearchLinesTextChangesColourDerivedFromItsOwnColours) {
    struct {
        short nScheme;
        LONG lLine;
        COLORREF crText, crBk;
    } const cases[] = {
        {220, 0, RGB(0, 0, 255), WHITE},     // black on white
        {220, 1, RGB(63, 0, 255), GRAY},     // masked: black on gray
        {225, 0, RGB(0, 255, 0), BLACK},     // white on black
        {225, 1, RGB(63, 128, 127), MAROON}, // masked: gray on maroon
    };
    loadNumbered(3, {0, LI_SHOWN_MASKED | LI_MASKED, 0});
    g_mainState.bSearchOn = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nScheme * 10 + c.lLine);
        lSearchLine = c.lLine;
        useScheme(c.nScheme);
        EXPECT_TRUE(rowShows((int)c.lLine, 14, c.crText));
        EXPECT_EQ(blankCell((int)c.lLine, blankColumn()), c.crBk);
        EXPECT_FALSE(rowShows(2, 14, c.crText)); // another line keeps the scheme's text colour
    }
    g_mainState.bSearchOn = 0;
    repaint();
    EXPECT_FALSE(rowShows(0, 14, RGB(0, 255, 0)));
}

TEST_F(ViewTest, LettersNeverSetShowTheFirstSchemesColours) {
    loadNumbered(2, {LI_SHOWN_MASKED, 0});
    g_mainState.colorScheme = ColorScheme{};
    repaint();
    EXPECT_EQ(blankCell(0, blankColumn()), GRAY);
    EXPECT_TRUE(rowShows(0, 14, BLACK));
    EXPECT_EQ(blankCell(1, blankColumn()), WHITE);
    EXPECT_TRUE(rowIsAll(4, WHITE));
}

TEST_F(ViewTest, APaintReleasesWhatItMade) {
    loadNumbered(40);
    useScheme(222); // the off-white backdrop is erased with a brush of its own
    int nObjects = TestGdiObjectCount();
    repaint();
    SendMessage(mainWindow(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(TestGdiObjectCount(), nObjects);
}

// ---- Prefix and page rows -------------------------------------------------------------------

TEST_F(ViewTest, LineNumbersPrefixEachRowAndWidenItsCells) {
    loadNumbered(12, std::vector<WORD>(12, LI_SHOWN_MASKED));
    g_mainState.settings.nLineNum = LN_ON;
    std::vector<std::string> rows = paintedRows();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "1.     line 1");
    EXPECT_EQ(rows[11], "12.    line 12");
    // The masked row's cells end where its text ends: 7 prefix columns and "line 12".
    EXPECT_EQ(blankCell(11, 1 + 7 + 7 - 1), CLR_INVALID); // the last digit
    EXPECT_EQ(blankCell(11, 1 + 7 + 7), WHITE);
    g_mainState.settings.nLineNum = LN_OFF;
    rows = paintedRows();
    EXPECT_EQ(rows[0], "line 1");
    EXPECT_EQ(blankCell(11, 1 + 7), WHITE);
    // A print job composing its lines while the view paints keeps the length of its prefix.
    g_mainState.settings.nLineNum = LN_ON;
    g_mainState.composition.prefix.nPrefixLen = 3;
    paintedRows();
    EXPECT_EQ(g_mainState.composition.prefix.nPrefixLen, 3);
}

TEST_F(ViewTest, PrinterLinesShowThePageNumberOnTheLastRowOfEachPageAndOfTheFile) {
    loadNumbered(7);
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    g_mainState.pageMetrics.nLinesPerPage = 3;
    std::vector<std::string> rows = paintedRows();
    std::vector<std::string> expected = {"1.     line 1", "2.     line 2", " p1    line 3",
                                         "4.     line 4", "5.     line 5", " p2    line 6",
                                         " p3    line 7"};
    EXPECT_EQ(rows, expected);
    // With line numbers off there is nothing to replace; in File Lines there are no pages; and
    // a printer without lines per page has no pages to number.
    g_mainState.settings.nLineNum = LN_OFF;
    EXPECT_EQ(paintedRows()[2], "line 3");
    g_mainState.settings.nLineNum = LN_ON;
    g_mainState.settings.nScrLineStyle = SL_FILE_LINES;
    EXPECT_EQ(paintedRows()[2], "3.     line 3");
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    g_mainState.pageMetrics.nLinesPerPage = 0;
    EXPECT_EQ(paintedRows()[6], "7.     line 7");
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(ViewTest, ContinuationsAreRightJustifiedOnlyWhereThePrinterLineHasRoom) {
    // 10000 one-row pages: the last rows' page numbers have five digits, so their prefix is a
    // column longer than the one their pieces were wrapped with.
    std::vector<std::string> lines(10000, "first");
    std::vector<WORD> infos(10000, 0);
    lines[1] = "abc";
    infos[1] = LI_CONTINUATION;
    lines[2] = "exempt";
    infos[2] = LI_CONTINUATION | LI_CONT_EXEMPT;
    lines[3] = "\xc3\xa9\xe2\x82\xac!"; // three characters in six bytes
    infos[3] = LI_CONTINUATION;
    lines[9999] = "thirteen char";
    infos[9999] = LI_CONTINUATION;
    load(lines, infos);
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    g_mainState.settings.nOrphanAdjust = OA_RIGHT;
    g_mainState.pageMetrics.nLinesPerPage = 1;
    g_mainState.pageMetrics.nCharsPerLine = 20;
    std::vector<std::string> rows = paintedRows();
    EXPECT_EQ(rows[1], " p2              abc");
    EXPECT_EQ(rows[2], " p3    exempt");
    EXPECT_EQ(rows[3], " p4              \xc3\xa9\xe2\x82\xac!"); // characters are counted
    SendMessage(mainWindow(), WM_KEYDOWN, VK_END, 0);
    rows = paintedRows();
    EXPECT_EQ(rows.back(), " p10000 thirteen char");
    EXPECT_TRUE(TestMessageBoxLog().empty());
    g_mainState.settings.nOrphanAdjust = OA_LEFT;
    SendMessage(mainWindow(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(paintedRows()[1], " p2    abc");
}

// ---- Scrolling ------------------------------------------------------------------------------

// Every third line masked, so that which line a row shows can be read off its colour.
static std::vector<WORD> everyThirdMasked(int n) {
    std::vector<WORD> infos(n, 0);
    for (int i = 0; i < n; i += 3)
        infos[i] = LI_MASKED | LI_SHOWN_MASKED;
    return infos;
}

// The whole client area, pixel by pixel.
static std::vector<COLORREF> image() {
    std::vector<COLORREF> v;
    for (int y = 0; y < g_mainState.fileView.nClientHeight; y++)
        for (int x = 0; x < g_mainState.fileView.nClientWidth; x++)
            v.push_back(TestWindowPixel(fnMainWindow(), x, y));
    return v;
}

TEST_F(ViewTest, ScrolledPixelsAreThoseOfAFreshPaint) {
    // Wide enough to scroll sideways, with blanks where the rows' colours are read.
    std::vector<std::string> lines;
    for (int i = 1; i <= 5000; i++)
        lines.push_back("line " + std::to_string(i) + std::string(100, ' ') + "end");
    load(lines, everyThirdMasked(5000));
    struct {
        const char *szName;
        UINT uMsg;
        WORD nCode;
        WORD nPos;
    } const steps[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 0},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 0},
        {"line up", WM_VSCROLL, SB_LINEUP, 0},
        {"thumb track", WM_VSCROLL, SB_THUMBTRACK, 7},
        {"bottom, beyond 16383 pixels", WM_VSCROLL, SB_BOTTOM, 0},
        {"page up", WM_VSCROLL, SB_PAGEUP, 0},
        {"8 columns right", WM_HSCROLL, SB_PAGEDOWN, 0},
        {"a column left", WM_HSCROLL, SB_LINEUP, 0},
        {"top, beyond 16383 pixels", WM_VSCROLL, SB_TOP, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.szName);
        LONG lTop = g_mainState.fileView.lTopLine;
        SendMessage(mainWindow(), s.uMsg, s.nCode, MAKELPARAM(s.nPos, 0));
        RECT rcInvalid = TestInvalidRect(mainWindow());
        EXPECT_TRUE(IsRectEmpty(&rcInvalid)) << "updated at once";
        std::vector<COLORREF> scrolled = image();
        repaint();
        EXPECT_TRUE(scrolled == image());
        if (s.uMsg == WM_VSCROLL) {
            EXPECT_NE(g_mainState.fileView.lTopLine, lTop);
        }
        // The masked rows follow the top line.
        LONG lTopNow = g_mainState.fileView.lTopLine;
        int nFirstMasked = (int)((3 - lTopNow % 3) % 3);
        EXPECT_EQ(blankCell(nFirstMasked, 20), GRAY);
        EXPECT_EQ(blankCell(nFirstMasked + 1, 20), WHITE);
    }
}

TEST_F(ViewTest, AtTheLargestTopLineTwoEmptyRowsFollowTheLastLine) {
    loadNumbered(100);
    int v = rows();
    SendMessage(mainWindow(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(g_mainState.fileView.lMaxTopLine, 100 - v + 2);
    EXPECT_EQ(g_mainState.fileView.lTopLine, g_mainState.fileView.lMaxTopLine);
    EXPECT_EQ(g_mainState.fileView.nVertBarPos, VIEW_BAR_SCALE);
    EXPECT_TRUE(rowShows(v - 3, 14, BLACK)); // line 100 in the third row from the bottom
    EXPECT_TRUE(rowIsAll(v - 2, WHITE));
    EXPECT_TRUE(rowIsAll(v - 1, WHITE));
    SendMessage(mainWindow(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(g_mainState.fileView.lTopLine, g_mainState.fileView.lMaxTopLine);
}

TEST_F(ViewTest, AFileShorterThanTheViewDoesNotScroll) {
    loadNumbered(10);
    EXPECT_EQ(g_mainState.fileView.lMaxTopLine, 0);
    for (WPARAM vk : {VK_NEXT, VK_DOWN, VK_END})
        SendMessage(mainWindow(), WM_KEYDOWN, vk, 0);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
    EXPECT_EQ(g_mainState.fileView.nVertBarPos, 0);
    short nPos, nMin, nMax, nPage;
    GetRatioBarInfo(g_mainState.hwndVertBar, &nPos, &nMin, &nMax, &nPage);
    EXPECT_EQ(nPos, 0);
    EXPECT_EQ(nMax, VIEW_BAR_SCALE);
    EXPECT_GE(nPage, VIEW_BAR_SCALE); // the thumb covers the whole range
}

TEST_F(ViewTest, KeysScrollAsTheirBarCodesAndOtherKeysDoNothing) {
    std::vector<std::string> lines(1000, std::string(100, 'x'));
    load(lines);
    int v = rows();
    LONG lMax = g_mainState.fileView.lMaxTopLine;
    int nCols = g_mainState.fileView.nClientWidth / cw();
    EXPECT_EQ(g_mainState.fileView.nHorzMax, 100 - nCols + VIEW_EXTRA_COLUMNS);
    struct {
        WPARAM vk;
        LONG lTop;
        WORD nHorz;
    } const cases[] = {
        {VK_NEXT, v, 0},   {VK_DOWN, v + 1, 0}, {VK_PRIOR, 1, 0}, {VK_UP, 0, 0},
        {VK_UP, 0, 0},     {VK_END, lMax, 0},   {VK_HOME, 0, 0},  {VK_RIGHT, 0, 8},
        {VK_RIGHT, 0, 16}, {VK_LEFT, 0, 8},     {VK_F1, 0, 8},    {'A', 0, 8},
        {VK_RETURN, 0, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.vk);
        SendMessage(mainWindow(), WM_KEYDOWN, c.vk, 0);
        EXPECT_EQ(g_mainState.fileView.lTopLine, c.lTop);
        EXPECT_EQ(g_mainState.fileView.nHorzPos, c.nHorz);
        EXPECT_EQ(GetRatioBarPos(g_mainState.hwndVertBar), (short)g_mainState.fileView.nVertBarPos);
        EXPECT_EQ(GetRatioBarPos(g_mainState.hwndHorzBar), (short)c.nHorz);
    }
    // Typed into the main window, the keys arrive as the user's.
    TestKey(VK_NEXT, true);
    TestDispatchPending();
    EXPECT_EQ(g_mainState.fileView.lTopLine, v);
    // Right stops 22 columns beyond the widest line.
    for (int i = 0; i < 40; i++)
        SendMessage(mainWindow(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(g_mainState.fileView.nHorzPos, g_mainState.fileView.nHorzMax);
}

TEST_F(ViewTest, TheVerticalThumbTracksAndTheHorizontalOneJumpsOnRelease) {
    std::vector<std::string> lines(3201, std::string(200, 'y'));
    load(lines);
    LONG lMax = g_mainState.fileView.lMaxTopLine;
    SendMessage(mainWindow(), WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(800, 0));
    EXPECT_EQ(g_mainState.fileView.lTopLine, (LONG)(800 * 0.000625 * lMax));
    // Back to 1, the truncated ratio leaves the view a line or so below the top ...
    SendMessage(mainWindow(), WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(1, 0));
    EXPECT_GT(g_mainState.fileView.lTopLine, 0);
    // ... and 0 is the top, always.
    SendMessage(mainWindow(), WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(0, 0));
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
    SendMessage(mainWindow(), WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(900, 0));
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
    SendMessage(mainWindow(), WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(50, 0));
    EXPECT_EQ(g_mainState.fileView.nHorzPos, 0);
    SendMessage(mainWindow(), WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(50, 0));
    EXPECT_EQ(g_mainState.fileView.nHorzPos, 50);
    EXPECT_EQ(GetRatioBarPos(g_mainState.hwndHorzBar), 50);
    // Positions beyond the range stop at its ends.
    SendMessage(mainWindow(), WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(60000, 0));
    EXPECT_EQ(g_mainState.fileView.nHorzPos, g_mainState.fileView.nHorzMax);
    SendMessage(mainWindow(), WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(60000, 0));
    EXPECT_EQ(g_mainState.fileView.lTopLine, lMax);
}

TEST_F(ViewTest, ScrollSynchronisationClampsAndSetsTheBars) {
    loadNumbered(500);
    SendMessage(mainWindow(), WM_KEYDOWN, VK_END, 0);
    SendMessage(mainWindow(), WM_HSCROLL, SB_PAGEDOWN, 0);
    // Fewer lines: the top line comes down to the new limit, the bars follow.
    fnMainFile()->lineStore.lLineCount = 50;
    fnMainFile()->lineStore.nLineWidth = 0;
    sync();
    LONG lMax = 50 - rows() + 2;
    EXPECT_EQ(g_mainState.fileView.lMaxTopLine, lMax);
    EXPECT_EQ(g_mainState.fileView.lTopLine, lMax);
    EXPECT_EQ(g_mainState.fileView.nHorzMax, 0);
    EXPECT_EQ(g_mainState.fileView.nHorzPos, 0);
    short nPos, nMin, nMax, nPage;
    EXPECT_EQ(GetRatioBarInfo(g_mainState.hwndVertBar, &nPos, &nMin, &nMax, &nPage),
              (VIEW_BAR_SCALE / lMax) *
                  ((g_mainState.fileView.nClientHeight + pitch() - 1) / pitch()));
    EXPECT_EQ(nPos, VIEW_BAR_SCALE);
    EXPECT_EQ(nMax, VIEW_BAR_SCALE);
    GetRatioBarInfo(g_mainState.hwndHorzBar, &nPos, &nMin, &nMax, &nPage);
    EXPECT_EQ(nMax, 0);
    EXPECT_EQ(nPage, g_mainState.fileView.nClientWidth / cw());
    // No lines: nothing to scroll, and an empty range on the vertical bar.
    fnMainFile()->lineStore.lLineCount = 0;
    sync();
    EXPECT_EQ(g_mainState.fileView.lMaxTopLine, 0);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
    GetRatioBarInfo(g_mainState.hwndVertBar, &nPos, &nMin, &nMax, &nPage);
    EXPECT_EQ(nMax, 0);
}

// ---- Activation -----------------------------------------------------------------------------

TEST_F(ViewTest, AClickThatActivatesTheMainWindowOnlyActivatesIt) {
    loadNumbered(20);
    SetActiveWindow(window(WINDOW_REPORT));
    TestScriptPointer({{mainWindow(), 20, yOfRow(3), true, 0}});
    TestMouse(mainWindow(), WM_LBUTTONDOWN, 20, yOfRow(3));
    TestMouse(mainWindow(), WM_LBUTTONUP, 20, yOfRow(3));
    TestDispatchPending();
    EXPECT_EQ(GetActiveWindow(), mainWindow());
    EXPECT_EQ(g_mainState.bDragging, 0);
    EXPECT_FALSE(masked(3));
    EXPECT_FALSE(shownMasked(3));
    // Elsewhere than in the client area the activation keeps its click.
    EXPECT_EQ(SendMessage(mainWindow(), WM_MOUSEACTIVATE, (WPARAM)mainWindow(),
                          MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    EXPECT_EQ(SendMessage(mainWindow(), WM_MOUSEACTIVATE, (WPARAM)mainWindow(),
                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_ACTIVATEANDEAT);
}

// ---- Frame ----------------------------------------------------------------------------------

static RECT rectOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

static POINT clientOrigin() {
    POINT pt{0, 0};
    ClientToScreen(fnMainWindow(), &pt);
    return pt;
}

static void expectRect(HWND hwnd, int x, int y, int cx, int cy) {
    RECT rc = rectOf(hwnd);
    EXPECT_EQ(rc.left, x);
    EXPECT_EQ(rc.top, y);
    EXPECT_EQ(rc.right - rc.left, cx);
    EXPECT_EQ(rc.bottom - rc.top, cy);
}

TEST_F(ViewTest, TheBarsAndTheSplotchStandAlongTheClientArea) {
    const MainWindowState &st = g_mainState;
    RECT rcWindow = rectOf(mainWindow());
    RECT rcClient;
    GetClientRect(mainWindow(), &rcClient);
    POINT pt = clientOrigin();
    int nBarX = GetSystemMetrics(SM_CXVSCROLL) - 1;
    int nBarY = GetSystemMetrics(SM_CYHSCROLL) - 1;
    EXPECT_EQ(g_mainState.fileView.nClientWidth, rcClient.right);
    EXPECT_EQ(g_mainState.fileView.nClientHeight, rcClient.bottom);
    expectRect(st.hwndVertBar, pt.x + rcClient.right, pt.y, nBarX, rcClient.bottom);
    expectRect(st.hwndHorzBar, pt.x, pt.y + rcClient.bottom, rcClient.right, nBarY);
    expectRect(st.hwndSplotch, pt.x + rcClient.right, pt.y + rcClient.bottom, nBarX, nBarY);
    for (HWND hwnd : {st.hwndVertBar, st.hwndHorzBar, st.hwndSplotch}) {
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_TRUE(TestEmbedded(hwnd));
    }
    // The bars end where the window's frame begins.
    EXPECT_LE(rectOf(st.hwndSplotch).right, rcWindow.right);
    EXPECT_LE(rectOf(st.hwndSplotch).bottom, rcWindow.bottom);
    // The bars follow a move of the window.
    TestDesktopMoveWindow(mainWindow(), rcWindow.left + 40, rcWindow.top + 30,
                          rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top);
    TestDispatchPending();
    pt = clientOrigin();
    expectRect(st.hwndVertBar, pt.x + rcClient.right, pt.y, nBarX, rcClient.bottom);
}

TEST_F(ViewTest, TheToolbarBandTakesItsTallnessAboveTheClientArea) {
    MainWindowState &st = g_mainState;
    ASSERT_TRUE(IsWindow(st.hwndToolBar));
    ASSERT_EQ(st.bToolbarOn, 1);
    RECT rcOn;
    GetClientRect(mainWindow(), &rcOn);
    POINT ptOn = clientOrigin();
    expectRect(st.hwndToolBar, ptOn.x, ptOn.y - TOOLBAR_TALL,
               g_mainState.fileView.nClientWidth + g_mainState.fileView.nVertBarWidth,
               TOOLBAR_TALL);
    EXPECT_TRUE(IsWindowVisible(st.hwndToolBar));
    // Toolbar off: the band goes and the client area takes its room back.
    command(IDM_TOOLBAR);
    EXPECT_EQ(st.bToolbarOn, 0);
    EXPECT_EQ(clientOrigin().y, ptOn.y - TOOLBAR_TALL);
    EXPECT_EQ(g_mainState.fileView.nClientHeight, rcOn.bottom + TOOLBAR_TALL);
    RECT rcBand = rectOf(st.hwndToolBar);
    EXPECT_EQ(rcBand.right - rcBand.left, 0);
    // And on again, in the same place.
    command(IDM_TOOLBAR);
    EXPECT_EQ(st.bToolbarOn, 1);
    EXPECT_EQ(clientOrigin().y, ptOn.y);
    expectRect(st.hwndToolBar, ptOn.x, ptOn.y - TOOLBAR_TALL,
               g_mainState.fileView.nClientWidth + g_mainState.fileView.nVertBarWidth,
               TOOLBAR_TALL);
}

TEST_F(ViewTest, AWindowWithoutRoomGivesTheBarsWhatIsLeft) {
    RECT rcWindow = rectOf(mainWindow());
    int cx = rcWindow.right - rcWindow.left;
    int cy = rcWindow.bottom - rcWindow.top;
    // What the window's own frame takes, besides the bars.
    int nFrameX = cx - g_mainState.fileView.nClientWidth - g_mainState.fileView.nVertBarWidth;
    int nFrameY = cy - g_mainState.fileView.nClientHeight - g_mainState.fileView.nHorzBarHeight;
    // Room for 5 pixels of height: too little for the horizontal bar, which gets none.
    TestDesktopMoveWindow(mainWindow(), rcWindow.left, rcWindow.top, cx, nFrameY + 5);
    TestDispatchPending();
    EXPECT_EQ(g_mainState.fileView.nHorzBarHeight, 0);
    EXPECT_EQ(g_mainState.fileView.nClientHeight, 5);
    EXPECT_EQ(g_mainState.fileView.nVertBarHeight, 5);
    // Room for 6 pixels of width: the vertical bar takes all of it.
    TestDesktopMoveWindow(mainWindow(), rcWindow.left, rcWindow.top, nFrameX + 6, cy);
    TestDispatchPending();
    EXPECT_EQ(g_mainState.fileView.nVertBarWidth, 6);
    EXPECT_EQ(g_mainState.fileView.nClientWidth, 0);
    RECT rcBar = rectOf(g_mainState.hwndVertBar);
    EXPECT_EQ(rcBar.right - rcBar.left, 6);
}
