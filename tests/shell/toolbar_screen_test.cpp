// The toolbar on a real display, worked by the real pointer: a rest brings the tip, clicks run
// the buttons' commands, and the strip stays on its window when the window is moved, minimized
// and restored. Runs on a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='ToolbarScreen*'
#include "shell_fixture.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "controls/oneliner.h"
#include "controls/toolbar.h"
#include "model/commands.h"
#include "model/linestore.h"
#include "model/report.h"
#include "shell/toolbartable.h"

#include <cstring>
#include <functional>

namespace {

void xdotool(const std::string &szArgs) {
    std::string szCommand = "xdotool " + szArgs + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
}

HWND buttonFor(short nCommand) {
    for (HWND hwnd = GetWindow(g_mainState.hwndToolBar, GW_CHILD); hwnd;
         hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        const auto *pEntry = (const ToolBarEntry *)GetWindowLongPtr(hwnd, BTW_ENTRY);
        if (pEntry && pEntry->command == nCommand)
            return hwnd;
    }
    return nullptr;
}

POINT centreOf(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

std::string at(POINT pt) {
    return std::to_string(pt.x) + " " + std::to_string(pt.y);
}

// The desktop's id of the main window: the one shown window with the program's caption.
std::string mainWindowId() {
    FILE *pPipe = popen("xdotool search --onlyvisible --name '^Tallyquill$' 2>/dev/null", "r");
    char sz[64] = "";
    if (pPipe) {
        if (!std::fgets(sz, sizeof sz, pPipe))
            sz[0] = '\0';
        pclose(pPipe);
    }
    std::string szId = sz;
    while (!szId.empty() && (szId.back() == '\n' || szId.back() == ' '))
        szId.pop_back();
    return szId;
}

RECT rectOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

// The strip lies at the top of the main window's client area, above the view.
bool toolbarOnItsWindow() {
    RECT rcBar = rectOf(g_mainState.hwndToolBar);
    POINT pt{0, 0};
    ClientToScreen(fnMainWindow(), &pt);
    return IsWindowVisible(g_mainState.hwndToolBar) && rcBar.left == pt.x && rcBar.bottom == pt.y &&
           rcBar.bottom - rcBar.top == TOOLBAR_TALL;
}

} // namespace

// The test hooks would drive the layer themselves; this test sets itself up without them.
class ToolbarScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        TQ_NEED_DESKTOP();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    }
};

TEST_F(ToolbarScreenTest, TipsClicksAndTheBandOnARealDesktop) {
    HWND hwndMain = fnMainWindow();
    ASSERT_TRUE(fnPumpUntil(toolbarOnItsWindow, 5000));
    readFile(TQ_SAMPLES "/wordfreq.c");
    ASSERT_GT(fnMainFile()->lineStore.lLineCount, 0);

    // A click in the view gives the main window the focus that tips ask for.
    RECT rcMain = rectOf(hwndMain);
    xdotool("mousemove " + std::to_string(rcMain.left + 200) + " " +
            std::to_string(rcMain.bottom - 80) + " click 1");
    ASSERT_TRUE(fnPumpUntil([&] { return GetFocus() == hwndMain; }, 5000));

    // A rest on Find String: the tip comes after a second and a half, centred below it.
    HWND hwndFind = buttonFor(IDT_SEARCH);
    ASSERT_NE(hwndFind, nullptr);
    POINT ptFind = centreOf(hwndFind);
    xdotool("mousemove " + at(POINT{ptFind.x - 1, ptFind.y}) + " mousemove " + at(ptFind));
    DWORD nRestStart = GetTickCount();
    ASSERT_TRUE(fnPumpUntil(fnOneLinerShown, 5000));
    EXPECT_GE(GetTickCount() - nRestStart, 1400u);
    RECT rcTip = rectOf(fnOneLinerWindow()), rcFind = rectOf(hwndFind);
    EXPECT_GT(rcTip.top, rcFind.bottom);
    EXPECT_LE(std::abs(rcTip.left + rcTip.right - rcFind.left - rcFind.right), 1);
    // Away from the button it goes at once.
    xdotool("mousemove " + std::to_string(rcMain.left + 200) + " " +
            std::to_string(rcMain.bottom - 80));
    ASSERT_TRUE(fnPumpUntil([] { return !fnOneLinerShown(); }, 3000));

    // Clicks: Report shows the report; Clear All unmasks what was masked; Close File closes.
    xdotool("mousemove " + at(centreOf(buttonFor(IDT_SHOWREPORT))) + " click 1");
    ASSERT_TRUE(fnPumpUntil([] { return fnMainFile()->reportText.nLineCount > 0; }, 5000));
    fnMaskLines(fnMainFile(), 0, 5);
    xdotool("mousemove " + at(centreOf(buttonFor(IDT_CLEARALL))) + " click 1");
    ASSERT_TRUE(
        fnPumpUntil([] { return !(fnMainFile()->lineStore.lhpLineInfoArr[0] & LI_MASKED); }, 5000));
    xdotool("mousemove " + at(centreOf(buttonFor(IDT_CLOSEFILE))) + " click 1");
    ASSERT_TRUE(fnPumpUntil([] { return fnMainFile()->lineStore.lLineCount == 0; }, 5000));
    EXPECT_EQ(GetActiveWindow(), hwndMain);

    // The band off and on again.
    SendMessage(hwndMain, WM_COMMAND, IDM_TOOLBAR, 0);
    ASSERT_TRUE(fnPumpUntil(
        [] {
            return rectOf(g_mainState.hwndToolBar).bottom - rectOf(g_mainState.hwndToolBar).top ==
                   0;
        },
        3000));
    SendMessage(hwndMain, WM_COMMAND, IDM_TOOLBAR, 0);
    ASSERT_TRUE(fnPumpUntil(toolbarOnItsWindow, 3000));

    // Moved by the window manager, the strip comes along. The main window is the one shown
    // window with the program's caption.
    std::string szMain = mainWindowId();
    ASSERT_FALSE(szMain.empty());
    xdotool("windowmove " + szMain + " 150 120");
    ASSERT_TRUE(fnPumpUntil([&] { return rectOf(hwndMain).left != rcMain.left; }, 5000));
    EXPECT_TRUE(fnPumpUntil(toolbarOnItsWindow, 3000));
    // Minimized and restored, it is there again.
    xdotool("windowminimize " + szMain);
    ASSERT_TRUE(fnPumpUntil([&] { return IsIconic(hwndMain) != FALSE; }, 5000));
    xdotool("windowactivate " + szMain);
    ASSERT_TRUE(fnPumpUntil([&] { return !IsIconic(hwndMain); }, 5000));
    EXPECT_TRUE(fnPumpUntil(toolbarOnItsWindow, 3000));
    if (const char *szDir = std::getenv("TQ_SCREENSHOTS")) {
        fnTestPumpFor(1000); // for the picture only: the desktop repaints on its own time
        std::string szShot = std::string("import -window root '") + szDir + "/toolbar.png'";
        EXPECT_EQ(std::system(szShot.c_str()), 0);
    }
    SendMessage(hwndMain, WM_COMMAND, IDM_EXIT, 0);
    fnTestPumpFor(100);
}
