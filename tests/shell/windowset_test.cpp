// The window set: placement, hiding and showing with the main window, following its size,
// closing and the end of the program.
#include "shell_fixture.h"

#include "model/loadedfile.h"
#include "support/failing_memory.h"

#include <algorithm>
#include <string>

// ---- Placement arithmetic -------------------------------------------------------------------

struct PlacementCase {
    const char *szName;
    // Character cell in pixels; the widths and the height limit of the main window are multiples
    // of it.
    short nCharWidth, nCharHeight;
    // Left, top, right and bottom edges, so the usable height is bottom less top.
    RECT rcWork;
    // The leading nullptr in each entry stands where a window handle goes; the comparison ignores
    // it.
    WindowEntry main, report, functions, debug; // expected x, y, width, height
};

// The main window is 85 characters wide or as wide as the work area, whichever is less, and two
// thirds of its height or 50 characters high, whichever is less. Report and Functions take half of
// both and start at its lower edge. Divisions round down: with a panel at the top, 992 pixels give
// 661, its half is 330, and the lower windows start at 32 + 661 = 693. The Debug window begins at
// the main window's right edge and may pass the screen's: 680 + 340 is 1020 on an 800-pixel
// screen.
static const PlacementCase s_placementCases[] = {
    // A 1280 x 1024 screen with a 40-pixel panel at the bottom: the height budget is two
    // thirds of 984, each text window at most a third of it.
    {"1280x1024 panel at bottom",
     8,
     16,
     {0, 0, 1280, 984},
     {nullptr, 0, 0, 680, 656},
     {nullptr, 340, 656, 340, 328},
     {nullptr, 0, 656, 340, 328},
     {nullptr, 680, 0, 340, 656}},
    // 800 x 600 without a panel: the main window is 85 characters wide, two thirds high.
    {"800x600",
     8,
     16,
     {0, 0, 800, 600},
     {nullptr, 0, 0, 680, 400},
     {nullptr, 340, 400, 340, 200},
     {nullptr, 0, 400, 340, 200},
     {nullptr, 680, 0, 340, 400}},
    // Narrower than 85 characters: exactly the work area's width.
    {"640x480 narrow",
     8,
     16,
     {0, 0, 640, 480},
     {nullptr, 0, 0, 640, 320},
     {nullptr, 320, 320, 320, 160},
     {nullptr, 0, 320, 320, 160},
     {nullptr, 640, 0, 320, 320}},
    // A tall screen: 50 character heights.
    {"1200x1920 tall",
     8,
     16,
     {0, 0, 1200, 1920},
     {nullptr, 0, 0, 680, 800},
     {nullptr, 340, 800, 340, 400},
     {nullptr, 0, 800, 340, 400},
     {nullptr, 680, 0, 340, 800}},
    // A panel along the top: the windows start below it; the Debug window's top stays 0.
    {"1280x1024 panel at top",
     8,
     16,
     {0, 32, 1280, 1024},
     {nullptr, 0, 32, 680, 661},
     {nullptr, 340, 693, 340, 330},
     {nullptr, 0, 693, 340, 330},
     {nullptr, 680, 0, 340, 661}},
    // Wide characters: half the main window's width.
    {"1280x1024 wide font",
     12,
     20,
     {0, 0, 1280, 1024},
     {nullptr, 0, 0, 1020, 682},
     {nullptr, 510, 682, 510, 341},
     {nullptr, 0, 682, 510, 341},
     {nullptr, 1020, 0, 510, 682}},
    // Narrower than 85 wide characters: the text windows take half of it.
    {"1000x700 wide font",
     12,
     20,
     {0, 0, 1000, 700},
     {nullptr, 0, 0, 1000, 466},
     {nullptr, 500, 466, 500, 233},
     {nullptr, 0, 466, 500, 233},
     {nullptr, 1000, 0, 500, 466}},
};

// Compares only the four numbers; the label tells which window failed, since one case checks four
// of them.
static void expectGeometry(const WindowEntry &got, const WindowEntry &want, const char *szWhich) {
    EXPECT_EQ(got.x, want.x) << szWhich;
    EXPECT_EQ(got.y, want.y) << szWhich;
    EXPECT_EQ(got.width, want.width) << szWhich;
    EXPECT_EQ(got.height, want.height) << szWhich;
}

// Pure arithmetic, run without the fixture: the calls write their results into the shared
// g_windowTable and no window is created.
TEST(Placement, FollowsTheRules) {
    for (const PlacementCase &c : s_placementCases) {
        SCOPED_TRACE(c.szName);
        PlacementMetrics metrics{c.nCharWidth, c.nCharHeight, c.rcWork};
        // The main window goes first, because the sizes and places expected of the others derive
        // from its own.
        fnPlaceMainWindow(&metrics);
        fnPlaceTextWindows(&metrics);
        fnPositionTextWindows();
        expectGeometry(g_windowTable[WINDOW_MAIN], c.main, "main");
        expectGeometry(g_windowTable[WINDOW_REPORT], c.report, "report");
        expectGeometry(g_windowTable[WINDOW_FUNCTIONS], c.functions, "functions");
        expectGeometry(g_windowTable[WINDOW_DEBUG], c.debug, "debug");
    }
}

// ---- The real windows -----------------------------------------------------------------------

static RECT windowRect(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

static void expectAt(HWND hwnd, const WindowEntry &e, const char *szWhich) {
    RECT rc = windowRect(hwnd);
    EXPECT_EQ(rc.left, e.x) << szWhich;
    EXPECT_EQ(rc.top, e.y) << szWhich;
    // A RECT holds edges and the table holds sizes, hence the differences.
    EXPECT_EQ(rc.right - rc.left, e.width) << szWhich;
    EXPECT_EQ(rc.bottom - rc.top, e.height) << szWhich;
}

// Starts the program on a screen of a chosen size. A derived class fills in nWidth and nHeight and
// then calls this startUp, which sets the screen before the windows are created and placed.
class ScreenPlacementTest : public ShellTest {
  protected:
    // Zero is no usable size; a derived startUp has to replace both.
    int nWidth = 0, nHeight = 0;
    void startUp() override {
        TestSetScreenSize(nWidth, nHeight);
        ShellTest::startUp();
    }
    // Runs the placement arithmetic again with the metrics of the running screen and expects the
    // real windows to be exactly there. This checks that start-up applied the numbers, while the
    // table test above checks the numbers themselves.
    void checkWindowsAsPlaced() {
        PlacementMetrics metrics;
        fnPlacementMetrics(&metrics);
        EXPECT_EQ(metrics.rcWork.right - metrics.rcWork.left, nWidth);
        // A panel may take some of the height, so only the width has to equal the screen's.
        EXPECT_LE(metrics.rcWork.bottom - metrics.rcWork.top, nHeight);
        WindowEntry want[WINDOW_COUNT];
        fnPlaceMainWindow(&metrics);
        fnPlaceTextWindows(&metrics);
        fnPositionTextWindows();
        // Copied out, so that the wanted numbers no longer depend on the shared table while the
        // windows are measured.
        for (int n = 0; n < WINDOW_COUNT; n++)
            want[n] = g_windowTable[n];
        // Listed in the order of the WINDOW_ indexes, with one name for each index below
        // WINDOW_COUNT.
        const char *szNames[] = {"main", "report", "functions", "debug"};
        for (int n = 0; n < WINDOW_COUNT; n++)
            expectAt(window(n), want[n], szNames[n]);
        // Below the main window, side by side, within the screen.
        EXPECT_EQ(windowRect(window(WINDOW_FUNCTIONS)).top, windowRect(mainWindow()).bottom);
        EXPECT_EQ(windowRect(window(WINDOW_REPORT)).left,
                  windowRect(window(WINDOW_FUNCTIONS)).right);
        EXPECT_LE(windowRect(window(WINDOW_REPORT)).bottom, metrics.rcWork.bottom);
    }
};

class Screen1280Test : public ScreenPlacementTest {
  protected:
    // The size must be set before the base call, which passes it on to the screen.
    void startUp() override {
        nWidth = 1280;
        nHeight = 1024;
        ScreenPlacementTest::startUp();
    }
};
// A class for each size, because the size has to be known before the fixture creates the windows.
class Screen800Test : public ScreenPlacementTest {
  protected:
    void startUp() override {
        nWidth = 800;
        nHeight = 600;
        ScreenPlacementTest::startUp();
    }
};

TEST_F(Screen1280Test, WindowsSitAsPlaced) {
    checkWindowsAsPlaced();
}
TEST_F(Screen800Test, WindowsSitAsPlaced) {
    checkWindowsAsPlaced();
}

using WindowSetTest = ShellTest;

TEST_F(WindowSetTest, MinimizeHidesTextWindowsAndRestoreShowsTwo) {
    // Only the main window is told to minimize; the others have to follow through its messages,
    // which the dispatch delivers.
    ShowWindow(mainWindow(), SW_MINIMIZE);
    TestDispatchPending();
    EXPECT_EQ(g_bMinimized, 1);
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++)
        EXPECT_FALSE(IsWindowVisible(window(n))) << n;
    ShowWindow(mainWindow(), SW_RESTORE);
    TestDispatchPending();
    EXPECT_EQ(g_bMinimized, 0);
    EXPECT_TRUE(IsWindowVisible(window(WINDOW_REPORT)));
    EXPECT_TRUE(IsWindowVisible(window(WINDOW_FUNCTIONS)));
    // The Debug window was hidden by the minimize like the rest, but a restore does not bring it
    // out.
    EXPECT_FALSE(IsWindowVisible(window(WINDOW_DEBUG)));
}

// Window managers that put a minimize button on every frame: a text window minimized on its
// own comes straight back where it was, and the window set still minimizes as one.
TEST_F(WindowSetTest, ATextWindowMinimizedByTheDesktopComesBack) {
    // The Debug window is not shown, so these are the two text windows that a desktop could
    // minimize.
    for (int n : {WINDOW_REPORT, WINDOW_FUNCTIONS}) {
        SCOPED_TRACE(n);
        HWND hwnd = window(n);
        RECT rcBefore = windowRect(hwnd);
        RECT rcClientBefore;
        // The client area is compared as well as the frame, since a window can regain its outer
        // rectangle and still have the wrong inside.
        GetClientRect(hwnd, &rcClientBefore);
        TestDesktopMinimize(hwnd, true);
        TestDispatchPending();
        EXPECT_FALSE(IsIconic(hwnd));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        RECT rcAfter = windowRect(hwnd);
        EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));
        RECT rcClient;
        GetClientRect(hwnd, &rcClient);
        EXPECT_TRUE(EqualRect(&rcClient, &rcClientBefore));
        // A text window's own minimize must not count as that of the whole set, which would hide
        // the others.
        EXPECT_EQ(g_bMinimized, 0);
    }
    // After the single windows came back, the set must still hide and show as one, with no iconic
    // state left over.
    ShowWindow(mainWindow(), SW_MINIMIZE);
    TestDispatchPending();
    EXPECT_FALSE(IsWindowVisible(window(WINDOW_FUNCTIONS)));
    ShowWindow(mainWindow(), SW_RESTORE);
    TestDispatchPending();
    EXPECT_TRUE(IsWindowVisible(window(WINDOW_FUNCTIONS)));
    EXPECT_FALSE(IsIconic(window(WINDOW_FUNCTIONS)));
}

// None of the four windows has a maximize box: the desktop's maximize is taken back, and the
// window keeps its place and size.
TEST_F(WindowSetTest, AMaximizeByTheDesktopIsTakenBack) {
    // Here the main window takes part too: unlike a minimize, a maximize is refused by all the
    // shown windows.
    for (int n : {WINDOW_MAIN, WINDOW_REPORT, WINDOW_FUNCTIONS}) {
        SCOPED_TRACE(n);
        HWND hwnd = window(n);
        RECT rcBefore = windowRect(hwnd);
        TestDesktopMaximize(hwnd);
        TestDispatchPending();
        RECT rcAfter = windowRect(hwnd);
        EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter))
            << rcAfter.left << "," << rcAfter.top << " " << rcAfter.right << "," << rcAfter.bottom;
        EXPECT_TRUE(IsWindowVisible(hwnd));
    }
}

TEST_F(WindowSetTest, ResizingTheMainWindowMovesTheTextWindows) {
    RECT rcMain = windowRect(mainWindow());
    // Both sizes change, so the text windows have to follow the lower edge, the right edge and the
    // new height.
    MoveWindow(mainWindow(), rcMain.left, rcMain.top, 500, 300, TRUE);
    TestDispatchPending();
    RECT rcFunctions = windowRect(window(WINDOW_FUNCTIONS));
    RECT rcReport = windowRect(window(WINDOW_REPORT));
    EXPECT_EQ(rcFunctions.left, rcMain.left);
    EXPECT_EQ(rcFunctions.top, rcMain.top + 300);
    EXPECT_EQ(rcReport.left, rcFunctions.right);
    EXPECT_EQ(rcReport.top, rcMain.top + 300);
    EXPECT_EQ(rcReport.bottom - rcReport.top, 150); // half the main window's height
    // Half of 500 pixels is less than 40 characters: 40 characters it is.
    PlacementMetrics metrics;
    fnPlacementMetrics(&metrics);
    // Characters 8 pixels wide give 320, more than half of 500; at 6 pixels they give 240, and the
    // half, 250, wins.
    EXPECT_EQ(rcReport.right - rcReport.left, std::max(40 * metrics.nAveCharWidth, 250));
    EXPECT_EQ(windowRect(window(WINDOW_DEBUG)).left, rcMain.left + 500);
}

TEST_F(WindowSetTest, MovingTheMainWindowLeavesTheTextWindows) {
    RECT rcReport = windowRect(window(WINDOW_REPORT));
    RECT rcMain = windowRect(mainWindow());
    // The size stays the same and only the place changes. Text windows follow a resize but not a
    // move, so a shift of 30 or 20 pixels in the report would mean the two were confused.
    MoveWindow(mainWindow(), rcMain.left + 30, rcMain.top + 20, rcMain.right - rcMain.left,
               rcMain.bottom - rcMain.top, TRUE);
    TestDispatchPending();
    RECT rcAfter = windowRect(window(WINDOW_REPORT));
    EXPECT_EQ(rcAfter.left, rcReport.left);
    EXPECT_EQ(rcAfter.top, rcReport.top);
}

TEST_F(WindowSetTest, ExitEndsWithStatusZero) {
    command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(mainWindow()));
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++)
        EXPECT_FALSE(IsWindow(window(n))) << n;
    // Entered only after the windows are gone; it returns the exit status that the command left
    // behind.
    EXPECT_EQ(fnMessageLoop(), 0);
}

TEST_F(WindowSetTest, CloseRequestOnTheMainWindowExits) {
    TestCloseRequest(mainWindow());
    TestDispatchPending();
    EXPECT_FALSE(IsWindow(mainWindow()));
    // One request to the main window has to take the text windows with it.
    EXPECT_FALSE(IsWindow(window(WINDOW_REPORT)));
    EXPECT_EQ(fnMessageLoop(), 0);
}

TEST_F(WindowSetTest, TextWindowsCannotBeClosed) {
    for (int n = WINDOW_REPORT; n <= WINDOW_DEBUG; n++) {
        HMENU hSysMenu = GetSystemMenu(window(n), FALSE);
        char szText[32];
        GetMenuString(hSysMenu, SYSMENU_CLOSE_POS, szText, sizeof szText, MF_BYPOSITION);
        // Confirms that the position holds the Close item before its state is read. GetMenuState
        // returns -1 for a missing item, which has the grayed bit set and would pass the next
        // check.
        EXPECT_EQ(std::string(szText), "Close") << n;
        EXPECT_TRUE(GetMenuState(hSysMenu, SYSMENU_CLOSE_POS, MF_BYPOSITION) & MF_GRAYED) << n;
        // Three routes to the same end: the desktop's request, the system menu's command and a
        // bare WM_CLOSE. Graying the menu item stops none of the messages sent here, so the window
        // itself must ignore them.
        TestCloseRequest(window(n));
        SendMessage(window(n), WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessage(window(n), WM_CLOSE, 0, 0);
        TestDispatchPending();
        EXPECT_TRUE(IsWindow(window(n))) << n;
    }
    // Nor may a refused close of a text window end the program.
    EXPECT_TRUE(IsWindow(mainWindow()));
}

// ---- Creation failures ----------------------------------------------------------------------

class CreationFailureTest : public ShellTest {
  protected:
    // Does nothing, so that each test can arm an allocation failure first and then call fnStartUp
    // itself.
    void startUp() override {}
};

TEST_F(CreationFailureTest, EachFailureIsReportedAndEndsTheProgram) {
    // The first allocation of each: the screen builder's 1021-byte blocks, the line store's
    // word array and the Functions list's row array, which comes right after the line store's
    // 128-byte line array (the layer makes allocations of a pointer's size of its own).
    struct Case {
        const char *szSite;
        size_t nAfter; // only after an allocation of this many bytes; 0 from the start
        size_t nBytes;
        const char *szText;
        const char *szCaption;
    };
    const Case cases[] = {
        {"print blocks", 0, 1021, "Insufficient memory, first call", "Tallyquill, lhpLineInfoArr"},
        {"initial line arrays", 0, 64, "Insufficient memory", "Tallyquill"},
        {"initial functions arrays", 128, sizeof(char *), "Insufficient memory", "Tallyquill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szSite);
        TestReset();
        bool bAfter = c.nAfter == 0;
        FailingMemory fail(0, -1, [&](const FailingMemory::Request &r) {
            if (r.kind == FailingMemory::MALLOC && r.nBytes == c.nAfter)
                bAfter = true;
            return bAfter && r.kind == FailingMemory::MALLOC && r.nBytes == c.nBytes;
        });
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        ASSERT_EQ(TestMessageBoxLog().size(), 1u);
        EXPECT_EQ(TestMessageBoxLog()[0].szText, c.szText);
        EXPECT_EQ(TestMessageBoxLog()[0].szCaption, c.szCaption);
        EXPECT_EQ(TestMessageBoxLog()[0].uIcon, (UINT)MB_ICONEXCLAMATION);
        // The program ends as soon as it reaches its loop, and says it failed.
        EXPECT_EQ(fnMessageLoop(), 1);
    }
}

TEST_F(CreationFailureTest, WorkBufferFailuresAreReportedAndStartUpGoesOn) {
    FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, READ_BUFFER_SIZE));
    fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    TestDispatchPending();
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No space left in heap for file read!");
    EXPECT_TRUE(IsWindowVisible(mainWindow()));
}
