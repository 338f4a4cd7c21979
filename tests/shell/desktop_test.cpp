// The window set under a real window manager that decorates every frame its own way (openbox):
// the companion's file dialog stays in front of the main window that waits for it, and a text
// window minimized from its frame comes back. Runs on a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='DesktopScreen*'
// The pointer and keys go through the desktop (xdotool); the window manager's view of the
// windows (their stacking and state) is read back from the root window's properties.
#include "support/desktop.h"
#include "support/pump.h"
#include "support/temp_dir.h"

#include "platform/testing.h"
#include "res/amenu.h"
#include "res/resources.h"
#include "shell/winmain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// Helpers the scripts share: the X stacking order as the window manager keeps it (bottom
// first, ids in decimal), and a bounded wait for a shell condition, polled.
const char s_szScriptHead[] = "#!/bin/bash\n"
                              "stacking() {\n"
                              "  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g' |\n"
                              "    tr ' ' '\\n' | while read w; do printf '%d ' \"$w\"; done\n"
                              "}\n"
                              "below() { local s=\" $(stacking)\"; s=${s%% $2 *}; "
                              "[[ \"$s\" == *\" $1\"* ]]; }\n"
                              "await() { for i in $(seq 1 200); do eval \"$1\" && return 0; "
                              "sleep 0.05; done; return 1; }\n"
                              "find() { xdotool search --onlyvisible --name \"$1\" | head -1; }\n";

// Succeeds while any window of the set is on the screen.
const char s_szAnyOfOurWindows[] =
    "xdotool search --onlyvisible --name '^(Tallyquill|Report|Functions)$' >/dev/null";

class DesktopScreenTest : public ::testing::Test {
  protected:
    TempDir dir;

    void SetUp() override {
        TQ_NEED_DESKTOP();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        SetActiveWindow(fnMainWindow());
        // Until the window manager has framed and shown the three windows.
        ASSERT_TRUE(pumpUntil([] {
            return std::system("xdotool search --onlyvisible --name '^Functions$' >/dev/null && "
                               "xdotool search --onlyvisible --name '^Report$' >/dev/null && "
                               "xdotool search --onlyvisible --name '^Tallyquill$' >/dev/null") ==
                   0;
        }));
    }

    void TearDown() override {
        if (IsWindow(fnMainWindow()))
            SendMessage(fnMainWindow(), WM_COMMAND, IDM_EXIT, 0);
        // Until the desktop has taken the windows away, so that a later test meets none.
        EXPECT_TRUE(pumpUntil([] { return std::system(s_szAnyOfOurWindows) != 0; }));
        unsetenv("TALLYQUILL_PICKFILE");
    }

    // Runs the program's messages until the condition holds, for at most ten seconds.
    template <class Condition> static bool pumpUntil(Condition condition) {
        for (int n = 0; n < 200; n++) {
            if (condition())
                return true;
            fnTestPumpFor(50);
        }
        return condition();
    }

    std::string script(const std::string &szName, const std::string &szBody) {
        std::string szPath = dir.write(szName, s_szScriptHead + szBody);
        chmod(szPath.c_str(), 0755);
        return szPath;
    }

    static std::string screenPoint(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        return std::to_string(pt.x) + " " + std::to_string(pt.y);
    }
};

// The companion runs as its own program. While the main window waits for it, a click on
// another window of the set and then on the main window raises the main window, yet the
// dialog stays above it.
TEST_F(DesktopScreenTest, TheFileDialogStaysInFrontOfTheMainWindow) {
    std::string szResult = dir.file("stacking.txt");
    // The real companion, started through a wrapper that also drives the desktop around it.
    std::string szDriver = script(
        "driver.sh",
        "await '[ -n \"$(find ^Tallyquill$)\" ]' && main=$(find '^Tallyquill$')\n"
        "await '[ -n \"$(find ^Report$)\" ]' && report=$(find '^Report$')\n"
        "'" TQ_PICKFILE "' &\n"
        "pick=$!\n"
        "await \"xdotool search --onlyvisible --pid $pick >/dev/null\" || { kill $pick; exit 1; }\n"
        "dialog=$(xdotool search --onlyvisible --pid $pick | tail -1)\n"
        "xdotool mousemove " +
            screenPoint(g_windowTable[WINDOW_REPORT].hwnd, 20, 20) +
            " click 1\n"
            "await \"below $main $report\"\n"
            "xdotool mousemove " +
            screenPoint(fnMainWindow(), 40, 8) +
            " click 1\n"
            "await \"below $report $main\"\n"
            "echo \"main=$main dialog=$dialog stacking=$(stacking)\" > '" +
            szResult +
            "'\n"
            "xprop -id $dialog WM_TRANSIENT_FOR >> '" +
            szResult +
            "'\n"
            "xdotool windowactivate --sync $dialog key Escape\n"
            "wait $pick || true\n");
    setenv("TALLYQUILL_PICKFILE", szDriver.c_str(), 1);
    SendMessage(fnMainWindow(), WM_COMMAND, IDM_READFILE, 0);

    std::string szSeen = dir.read("stacking.txt");
    ASSERT_NE(szSeen, "") << "the driver saw no dialog";
    auto field = [&](const std::string &szKey) {
        size_t n = szSeen.find(szKey + "=");
        return n == std::string::npos ? std::string()
                                      : szSeen.substr(n + szKey.size() + 1,
                                                      szSeen.find(' ', n) - n - szKey.size() - 1);
    };
    std::string szMain = field("main"), szDialog = field("dialog");
    std::string szStacking = " " + szSeen.substr(szSeen.find("stacking=") + 9);
    size_t nMain = szStacking.find(" " + szMain + " ");
    size_t nDialog = szStacking.find(" " + szDialog + " ");
    ASSERT_NE(nMain, std::string::npos) << szSeen;
    ASSERT_NE(nDialog, std::string::npos) << szSeen;
    EXPECT_GT(nDialog, nMain) << "the dialog went under the main window: " << szSeen;
    // The program is usable again once the dialog was cancelled.
    EXPECT_TRUE(IsWindowEnabled(fnMainWindow()));
}

// openbox puts a minimize button on the text windows' frames although they have no minimize
// box; the window manager's minimize is undone and the window is back in its place.
TEST_F(DesktopScreenTest, AFunctionsWindowMinimizedByTheDesktopComesBack) {
    std::string szResult = dir.file("states.txt");
    // Every change of the window's state is logged as the window manager makes it.
    std::string szDriver = script(
        "minimize.sh",
        "await '[ -n \"$(find ^Functions$)\" ]' && w=$(find '^Functions$')\n"
        "log='" +
            dir.file("spy.txt") +
            "'\n"
            "xprop -spy -id $w WM_STATE > \"$log\" &\n"
            "spy=$!\n"
            "states() { grep -o 'state: [A-Za-z]*' \"$log\" | sed 's/state: //' | tr '\\n' ' '; }\n"
            "await '[[ \"$(states)\" == Normal* ]]'\n"
            "xdotool windowminimize $w\n"
            "await '[[ \"$(states)\" == *Iconic*Normal* ]]'\n"
            "kill $spy\n"
            "states > '" +
            szResult + ".tmp' && mv '" + szResult + ".tmp' '" + szResult + "'\n");
    RECT rcBefore;
    GetWindowRect(g_windowTable[WINDOW_FUNCTIONS].hwnd, &rcBefore);
    ASSERT_EQ(std::system(("'" + szDriver + "' >/dev/null 2>&1 &").c_str()), 0);
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(szResult); }))
        << "the window manager's states of the window: " << dir.read("spy.txt");
    // The desktop did minimize it, and then it was shown again.
    EXPECT_EQ(dir.read("states.txt"), "Normal Iconic Normal ");
    HWND hwndFunctions = g_windowTable[WINDOW_FUNCTIONS].hwnd;
    EXPECT_FALSE(IsIconic(hwndFunctions));
    EXPECT_TRUE(IsWindowVisible(hwndFunctions));
    RECT rcAfter;
    GetWindowRect(hwndFunctions, &rcAfter);
    EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));
}

} // namespace
