// Masking lines with the mouse, driven by scripted pointer paths: the press, the preview while
// the button is held, automatic scrolling beyond the view, Page Up and Page Down during the
// drag, and the commit on release.
//
// A press runs the drag loop until the left button is up; the scripted pointer lets it go when
// its steps are used up, so every press here comes with a script.
#include "support/desktop.h"
#include "support/pump.h"
#include "view_fixture.h"

#include "model/functions.h"
#include "platform/testing.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <unistd.h>

#define X_IN_VIEW 30

class MouseMaskTest : public ViewTest {
  protected:
    // Steps of the pointer over the view, at the rows given, the button held; a row of -1 is
    // above the view, one of -2 below it.
    static std::vector<TestPointerStep> path(const std::vector<int> &rowsOnPath) {
        std::vector<TestPointerStep> steps;
        for (int nRow : rowsOnPath) {
            int y = nRow == -1   ? -10
                    : nRow == -2 ? g_mainState.fileView.nClientHeight + 10
                                 : yOfRow(nRow);
            steps.push_back({mainWindow(), X_IN_VIEW, y, true, 5});
        }
        return steps;
    }

    // The user presses on a row, moves along the path and lets go.
    static void drag(int nPressRow, const std::vector<TestPointerStep> &steps) {
        TestScriptPointer(steps);
        TestMouse(mainWindow(), WM_LBUTTONDOWN, X_IN_VIEW, yOfRow(nPressRow));
        TestDispatchPending();
        release();
    }

    static void release() {
        TestMouse(mainWindow(), WM_LBUTTONUP, X_IN_VIEW, 0);
        TestDispatchPending();
    }

    static std::vector<LONG> maskedLines() {
        std::vector<LONG> v;
        for (LONG l = 0; l < fnLineCount(fnMainFile()); l++)
            if (masked(l))
                v.push_back(l);
        return v;
    }

    static std::vector<LONG> range(LONG lFrom, LONG lTo) {
        std::vector<LONG> v;
        for (LONG l = lFrom; l <= lTo; l++)
            v.push_back(l);
        return v;
    }

    // Outside a drag what is shown is what is committed.
    static void expectShownIsCommitted() {
        for (LONG l = 0; l < fnLineCount(fnMainFile()); l++)
            ASSERT_EQ(shownMasked(l), masked(l)) << l;
    }
};

TEST_F(MouseMaskTest, AClickTogglesTheLineAndShowsItOnRelease) {
    loadNumbered(40);
    TestScriptPointer(path({12}));
    TestMouse(mainWindow(), WM_LBUTTONDOWN, X_IN_VIEW, yOfRow(12));
    TestDispatchPending();
    // The loop has ended; the release is still to come and nothing is repainted yet.
    EXPECT_EQ(g_mainState.bDragging, 1);
    EXPECT_EQ(GetCapture(), mainWindow());
    EXPECT_TRUE(shownMasked(12));
    EXPECT_FALSE(masked(12));
    EXPECT_EQ(blankCell(12, 5), WHITE);
    release();
    EXPECT_EQ(maskedLines(), std::vector<LONG>{12});
    EXPECT_EQ(blankCell(12, 5), GRAY);
    EXPECT_EQ(g_mainState.bDragging, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    expectShownIsCommitted();
    // A second click unmasks it again.
    drag(12, path({12}));
    EXPECT_TRUE(maskedLines().empty());
    EXPECT_EQ(blankCell(12, 5), WHITE);
}

TEST_F(MouseMaskTest, DraggingTogglesEveryLineFromTheAnchorToTheLastDragEnd) {
    struct {
        const char *szName;
        int nPress;
        std::vector<int> rows;
        std::vector<WORD> infos;
        std::vector<LONG> masked;
    } const cases[] = {
        {"down to 20 and back to 15", 10, {11, 14, 20, 18, 15}, {}, range(10, 15)},
        {"across the anchor", 10, {12, 8, 5}, {}, range(5, 10)},
        {"below, back above the anchor", 10, {20, 3}, {}, range(3, 10)},
        {"mixed masks are inverted",
         10,
         {15},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 3},
         {10, 11, 14, 15, 16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        loadNumbered(40, c.infos);
        drag(c.nPress, path(c.rows));
        EXPECT_EQ(maskedLines(), c.masked);
        expectShownIsCommitted();
        // What is painted is what is committed.
        for (LONG l = 0; l < 25; l++)
            EXPECT_EQ(blankCell((int)l, 5), masked(l) ? GRAY : WHITE) << l;
    }
}

TEST_F(MouseMaskTest, ThePreviewShowsTheRangeWhileTheButtonIsHeld) {
    loadNumbered(40);
    std::vector<std::vector<LONG>> shown;
    std::vector<bool> painted;
    TestSetPollHook([&] {
        std::vector<LONG> v;
        for (LONG l = 0; l < fnLineCount(fnMainFile()); l++)
            if (shownMasked(l))
                v.push_back(l);
        shown.push_back(v);
        painted.push_back(blankCell(20, 5) == GRAY);
    });
    drag(10, path({20, 20, 15}));
    TestSetPollHook(nullptr);
    // The hook sees each pass's state as the next pass polls.
    bool bSeen20 = false;
    for (size_t i = 0; i < shown.size(); i++)
        if (shown[i] == range(10, 20)) {
            bSeen20 = true;
            EXPECT_TRUE(painted[i]);
        }
    EXPECT_TRUE(bSeen20);
    EXPECT_EQ(shown.back(), range(10, 15));
    EXPECT_EQ(maskedLines(), range(10, 15));
    EXPECT_EQ(blankCell(20, 5), WHITE);
}

TEST_F(MouseMaskTest, ADragUpdateRepaintsOnlyTheLinesItChanged) {
    loadNumbered(40);
    TestRecordDrawing(true);
    drag(10, path({13, 13, 14}));
    std::vector<int> rowsDrawn;
    for (const TestDrawCall &call : TestDrawLog())
        if (call.szCall == "TextOut")
            rowsDrawn.push_back(call.y / pitch());
    TestRecordDrawing(false);
    // 10 to 13, then 13 to 14; the release repaints the last end only.
    EXPECT_EQ(rowsDrawn, (std::vector<int>{10, 11, 12, 13, 13, 14, 14}));
    EXPECT_EQ(maskedLines(), range(10, 14));
}

// Calls fn once for each pass of the drag loop, right after the pass has read the pointer.
static void eachPass(std::function<void(int nPass)> fn) {
    auto nLeft = std::make_shared<int>(-1);
    auto nPass = std::make_shared<int>(0);
    TestSetPollHook([=] {
        int n = TestPointerStepsLeft();
        if (*nLeft < 0) {
            *nLeft = n; // the first poll of the first pass, before it reads the pointer
        } else if (n != *nLeft) {
            *nLeft = n;
            fn((*nPass)++);
        }
    });
}

TEST_F(MouseMaskTest, BelowTheViewItScrollsALineAPassToTheEndAndAboveItBackToTheTop) {
    loadNumbered(100);
    int v = rows();
    LONG lMax = 100 - v + 2;
    std::vector<LONG> tops;
    eachPass([&](int) { tops.push_back(g_mainState.fileView.lTopLine); });
    drag(5, path(std::vector<int>(120, -2)));
    TestSetPollHook(nullptr);
    EXPECT_EQ(g_mainState.fileView.lMaxTopLine, lMax);
    EXPECT_EQ(g_mainState.fileView.lTopLine, lMax);
    ASSERT_EQ(tops.size(), 120u);
    for (size_t i = 0; i < tops.size(); i++)
        EXPECT_EQ(tops[i], std::min<LONG>((LONG)i, lMax)) << i;
    EXPECT_EQ(maskedLines(), range(5, 99));
    for (int nRow = 0; nRow < v - 2; nRow++)
        EXPECT_EQ(blankCell(nRow, 5), GRAY) << nRow;
    EXPECT_TRUE(rowIsAll(v - 1, WHITE));

    // From the last line upwards, above the view, back to line 0: lines 0 to 99 toggle.
    drag(v - 3, path(std::vector<int>(120, -1)));
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
    EXPECT_EQ(maskedLines(), range(0, 4));
    for (int nRow = 0; nRow < v; nRow++)
        EXPECT_EQ(blankCell(nRow, 5), nRow <= 4 ? GRAY : WHITE) << nRow;
}

TEST_F(MouseMaskTest, PageDownDuringADragScrollsAPageAndRepaintsTheWholeView) {
    loadNumbered(200);
    int v = rows();
    eachPass([](int nPass) {
        if (nPass == 2) {
            TestKey(VK_DOWN, true);
            TestKey(VK_NEXT, true);
            TestKey('A', true, 'a');
        }
    });
    TestRecordDrawing(true);
    drag(10, path({12, 12, 12, 12, 12}));
    TestSetPollHook(nullptr);
    std::vector<bool> drawn(v, false);
    for (const TestDrawCall &call : TestDrawLog())
        if (call.szCall == "TextOut" && call.y >= 0 && call.y / pitch() < v &&
            call.szText.find("line " + std::to_string(v + call.y / pitch() + 1)) !=
                std::string::npos)
            drawn[call.y / pitch()] = true;
    TestRecordDrawing(false);
    // Page Down only: the other keys were dropped, neither acted on nor left queued.
    EXPECT_EQ(g_mainState.fileView.lTopLine, v);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, mainWindow(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(drawn, std::vector<bool>(v, true)); // every row of the new page painted
    // The end moved with the page to row 12 of the new page; the rows the page brought in
    // below it show their lines.
    EXPECT_EQ(maskedLines(), range(10, v + 12));
    for (int nRow = 0; nRow <= 12; nRow++)
        EXPECT_EQ(blankCell(nRow, 5), GRAY) << nRow;
    for (int nRow = 13; nRow < v; nRow++) {
        EXPECT_EQ(blankCell(nRow, 5), WHITE) << nRow;
        EXPECT_TRUE(rowShows(nRow, 14, BLACK)) << nRow;
    }
}

TEST_F(MouseMaskTest, KeysPressedBeyondTheViewAreDropped) {
    loadNumbered(200);
    eachPass([](int nPass) {
        if (nPass == 1)
            TestKey(VK_NEXT, true);
    });
    drag(10, path({-2, -2, -2}));
    TestSetPollHook(nullptr);
    // A line for each of the three steps and for the pass that finds the button up.
    EXPECT_EQ(g_mainState.fileView.lTopLine, 4);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, mainWindow(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
}

TEST_F(MouseMaskTest, APressBelowTheLastLineTakesTheLastLine) {
    loadNumbered(8);
    drag(20, path({25}));
    EXPECT_EQ(maskedLines(), std::vector<LONG>{7});
    drag(3, path({25}));
    EXPECT_EQ(maskedLines(), range(3, 6));
}

TEST_F(MouseMaskTest, APressWithoutAFileDoesNothing) {
    loadNumbered(8);
    g_mainState.szFileName[0] = '\0';
    drag(2, path({4}));
    EXPECT_EQ(g_mainState.bDragging, 0);
    EXPECT_TRUE(maskedLines().empty());
    // The line store without lines, as Close File leaves it.
    command(IDM_CLOSEFILE);
    std::snprintf(g_mainState.szFileName, sizeof g_mainState.szFileName, "view.c");
    drag(2, path({4}));
    EXPECT_EQ(g_mainState.bDragging, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseMaskTest, TheFunctionsWindowRefusesClicksDuringADrag) {
    std::string szPath = dir.write("two.c", "int one(void)\n{\n    return 1;\n}\n"
                                            "int two(void)\n{\n    return 2;\n}\n");
    readFile(szPath);
    command(IDM_SHOWFUNCTIONS);
    ASSERT_EQ(fnMainFile()->functionsList.nFunctionCount, 2);
    SetActiveWindow(mainWindow());
    HWND hwndFunctions = window(WINDOW_FUNCTIONS);
    LPARAM lTitleRow = MAKELPARAM(5, 2);
    TestSetPollHook([&] { SendMessage(hwndFunctions, WM_LBUTTONDOWN, MK_LBUTTON, lTitleRow); });
    drag(6, path({6}));
    TestSetPollHook(nullptr);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 0);
    EXPECT_EQ(maskedLines(), std::vector<LONG>{6});
    // Once the drag is over the same click masks the first function.
    SendMessage(hwndFunctions, WM_LBUTTONDOWN, MK_LBUTTON, lTitleRow);
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 1);
    EXPECT_EQ(maskedLines(), (std::vector<LONG>{0, 1, 2, 3, 6}));
}

// ---- On a real display ----------------------------------------------------------------------
// A drag by a real pointer: held still over the view, then below it, then released. Runs on a
// desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='MouseMaskScreen*'
// With $TQ_SCREENSHOTS naming a directory, a screenshot of the drag is saved there.

// The test hooks would drive the layer themselves; this test sets itself up without them.
TEST(MouseMaskScreenTest, ADragBelowTheViewScrollsAtAReadableSpeedAndLeavesTheProcessorAlone) {
    TQ_NEED_DESKTOP();
    TempDir dir;
    setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
    fnAddResources();
    fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    HWND hwndMain = fnMainWindow();
    std::vector<std::string> lines;
    for (int i = 1; i <= 2000; i++)
        lines.push_back("line " + std::to_string(i));
    fnViewTestLoad(lines);
    InvalidateRect(hwndMain, nullptr, TRUE);
    SetActiveWindow(hwndMain);
    fnTestPumpFor(1000); // past the desktop's own activation, which a click would only complete

    POINT pt{40, 3 * g_mainState.fileView.nLinePitch + g_mainState.fileView.nLinePitch / 2};
    ClientToScreen(hwndMain, &pt);
    int yBelow =
        pt.y - 3 * g_mainState.fileView.nLinePitch + g_mainState.fileView.nClientHeight + 30;
    std::string szShot;
    if (const char *szDir = std::getenv("TQ_SCREENSHOTS"))
        szShot = std::string(" && import -window root '") + szDir + "/view-drag.png'";
    // Still over the view for half a second, a second below it, then released.
    std::string szDrag = "(xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) +
                         " mousedown 1 sleep 0.5 mousemove " + std::to_string(pt.x) + " " +
                         std::to_string(yBelow) + " sleep 1" + szShot +
                         "; xdotool mouseup 1) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(szDrag.c_str()), 0);
    std::clock_t nCpuStart = std::clock();
    DWORD nStart = GetTickCount();
    fnTestPumpFor(2500);
    double dCpuMs = 1000.0 * (double)(std::clock() - nCpuStart) / CLOCKS_PER_SEC;
    DWORD nWallMs = GetTickCount() - nStart;

    EXPECT_EQ(g_mainState.bDragging, 0);
    // About 30 lines a second below the view (the screenshot, when taken, adds a little).
    LONG lTop = g_mainState.fileView.lTopLine;
    EXPECT_GE(lTop, 15);
    EXPECT_LE(lTop, 60);
    LONG lEnd = lTop + g_mainState.fileView.nClientHeight / g_mainState.fileView.nLinePitch;
    for (LONG l = 0; l < 2000; l++)
        EXPECT_EQ((fnMainFile()->lineStore.lhpLineInfoArr[l] & LI_MASKED) != 0, l >= 3 && l <= lEnd)
            << l;
    EXPECT_LT(dCpuMs, 0.1 * nWallMs) << dCpuMs << " ms of processor time in " << nWallMs << " ms";
    SendMessage(hwndMain, WM_COMMAND, IDM_EXIT, 0);
    fnTestPumpFor(100);
}
