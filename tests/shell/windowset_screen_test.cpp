// The window set on a real desktop (support/desktop.h): the window manager's activation of a
// window stays with it, the first click after the file dialog masks a line, the ratio bar shows
// the file that was read, the text windows follow a resize from the top edge, a companion that
// fails says so, and Ctrl+C copies a text window. Runs on a desktop of its own:
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='WindowSetScreen*'
// The pointer and keys go through the desktop (xdotool); what the desktop shows is read back
// from the root window's properties, the windows' geometry, the screen and the clipboard.
#include "shell_fixture.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "model/loadedfile.h"
#include "model/report.h"
#include "shell/fileview.h"
#include "shell/textwnd.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string output(const std::string &szCommand) {
    return fnOutput(szCommand);
}

// The desktop's id of the one shown window with this title, in decimal.
std::string windowId(const std::string &szTitle) {
    return output("xdotool search --onlyvisible --name '^" + szTitle + "$' | head -1");
}

// The window the window manager says is active, in decimal ("0" for none).
std::string activeWindowId() {
    std::string sz = output("xprop -root _NET_ACTIVE_WINDOW");
    size_t n = sz.find("0x");
    return n == std::string::npos ? "" : std::to_string(std::stoul(sz.substr(n), nullptr, 16));
}

// fnPumpUntil with the wait most of this file's steps allow.
bool pumpUntil(const std::function<bool()> &fnDone, DWORD nMs = 5000) {
    return fnPumpUntil(fnDone, nMs);
}

void tick(HWND, UINT, UINT, DWORD) {}

// Serves the program's messages as its own loop does, waiting for the next event rather than
// looking every few milliseconds, so that the desktop's news is taken the moment it arrives;
// until the condition holds or nMs have gone by.
bool serveUntil(const std::function<bool()> &fnDone, DWORD nMs = 10000) {
    UINT uTimer = SetTimer(nullptr, 0, 20, tick);
    DWORD nEnd = GetTickCount() + nMs;
    MSG msg;
    while (!fnDone() && GetTickCount() < nEnd && GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, uTimer);
    return fnDone();
}

// Once the desktop has made szId active: whether it stays active for the next second, read back
// every few milliseconds while the program goes on serving its messages. The windows it was
// active in instead are listed in *pszSeen.
bool staysActive(const std::string &szId, std::string *pszSeen) {
    if (!pumpUntil([&] { return activeWindowId() == szId; }, 3000)) {
        *pszSeen = "never active: " + activeWindowId();
        return false;
    }
    bool bStayed = true;
    DWORD nEnd = GetTickCount() + 1000;
    while (GetTickCount() < nEnd) {
        fnTestPumpFor(30);
        std::string szNow = activeWindowId();
        if (szNow != szId) {
            bStayed = false;
            *pszSeen += szNow + " ";
        }
    }
    return bStayed;
}

std::string at(POINT pt) {
    return std::to_string(pt.x) + " " + std::to_string(pt.y);
}

std::string clientPoint(HWND hwnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return at(pt);
}

// The screen's pixels in a rectangle, as the X server holds them.
std::string screenPixels(const RECT &rc) {
    return output("import -window root -crop " + std::to_string(rc.right - rc.left) + "x" +
                  std::to_string(rc.bottom - rc.top) + "+" + std::to_string(rc.left) + "+" +
                  std::to_string(rc.top) + " -depth 8 rgb:- | od -An -tx1 -v");
}

// Whether the window has nothing left to paint and the screen shows the same pixels of it
// twice running (what the program drew has reached the server), with them in *pszPixels.
bool drawn(HWND hwnd, std::string *pszPixels) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    if (GetUpdateRect(hwnd, nullptr, FALSE))
        return false;
    std::string szFirst = screenPixels(rc);
    *pszPixels = screenPixels(rc);
    return szFirst == *pszPixels;
}

RECT desktopRect(const std::string &szId) {
    DesktopRect rc = fnDesktopRect(szId);
    return RECT{rc.left, rc.top, rc.right, rc.bottom};
}

RECT rectOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

std::string describe(const RECT &rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom) + ")";
}

} // namespace

// The program meets the real desktop, message boxes and all.
class WindowSetScreenTest : public ShellTest {
  protected:
    std::string szMain, szReport, szFunctions; // the desktop's ids of the three windows

    void SetUp() override {
        TQ_NEED_DESKTOP();
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        unsetenv("TALLYQUILL_PICKFILE");
        TestUseRealDesktop();
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        ASSERT_TRUE(pumpUntil([&] {
            szMain = windowId("Tallyquill");
            szReport = windowId("Report");
            szFunctions = windowId("Functions");
            return !szMain.empty() && !szReport.empty() && !szFunctions.empty();
        })) << "the window manager did not show the three windows";
        // Until the window manager has framed the main window where the program put it, and
        // the program has heard of the frame.
        ASSERT_TRUE(pumpUntil([&] {
            RECT rcDesktop = desktopRect(szMain), rcProgram = rectOf(mainWindow());
            return EqualRect(&rcDesktop, &rcProgram) != FALSE;
        })) << describe(desktopRect(szMain))
            << " for the desktop, " << describe(rectOf(mainWindow())) << " for the program";
        ASSERT_TRUE(settled()) << "the desktop has " << activeWindowId() << " active";
    }

    // The desktop's id of the window the program takes for active; empty for none of the three.
    std::string activeInProgram() {
        HWND hwnd = GetActiveWindow();
        return hwnd == mainWindow()               ? szMain
               : hwnd == window(WINDOW_REPORT)    ? szReport
               : hwnd == window(WINDOW_FUNCTIONS) ? szFunctions
                                                  : "";
    }

    // Until the desktop has made active the window the program chose: the program's own
    // requests are answered, and what the user does next is news.
    bool settled() {
        return pumpUntil([&] {
            std::string szId = activeInProgram();
            return !szId.empty() && activeWindowId() == szId;
        });
    }

    // The clipboard's text, as another program reads it; the program serves the request.
    std::string clipboard() {
        std::string szOut = dir.file("clipboard.txt");
        std::remove(szOut.c_str());
        std::system(("(timeout 10 xclip -o -selection clipboard > '" + szOut + ".part'; mv '" +
                     szOut + ".part' '" + szOut + "') &")
                        .c_str());
        pumpUntil([&] { return std::filesystem::exists(szOut); }, 12000);
        return dir.read("clipboard.txt");
    }

    // A script for the desktop's side of a test, run in the background or as the companion.
    std::string script(const std::string &szName, const std::string &szBody) {
        std::string szPath = dir.write(szName, "#!/bin/bash\n" + szBody);
        chmod(szPath.c_str(), 0755);
        return szPath;
    }

    static WORD lineInfo(LONG l) { return fnMainFile()->lineStore.lhpLineInfoArr[l]; }
};

// A window the user activates through the desktop (xdotool windowactivate, as a taskbar or a
// click on the title bar does) stays active: after the start, where the program itself left the
// Functions window active, and after commands that show the Report and Functions windows.
TEST_F(WindowSetScreenTest, TheDesktopsActivationSticks) {
    struct Step {
        const char *szName;
        WORD nCommand; // 0: none
        const std::string *pszWindow;
    };
    readFile(TQ_SAMPLES "/wordfreq.c");
    const Step steps[] = {
        {"main after the start", 0, &szMain},
        {"Report after the start", 0, &szReport},
        {"main after Show Report", IDM_SHOWREPORT, &szMain},
        {"Report after Show Report", IDM_SHOWREPORT, &szReport},
        {"main after Show Functions", IDM_SHOWFUNCTIONS, &szMain},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.szName);
        if (step.nCommand)
            command(step.nCommand);
        ASSERT_TRUE(settled()) << "the desktop has " << activeWindowId() << " active";
        fnXdotool("windowactivate " + *step.pszWindow);
        std::string szSeen;
        EXPECT_TRUE(staysActive(*step.pszWindow, &szSeen)) << "taken back to " << szSeen;
    }
    // Keys typed next go to the window the user chose: Page Down scrolls the view.
    fnXdotool("windowactivate --sync " + szMain);
    ASSERT_TRUE(pumpUntil([] { return GetActiveWindow() == fnMainWindow(); }));
    fnXdotool("key Next");
    EXPECT_TRUE(pumpUntil([] { return g_mainState.fileView.lTopLine > 0; }));
}

// The real companion's dialog answered by the user's keys: a file typed and Return, or Escape.
// Afterwards the first click on a line of the view masks it.
TEST_F(WindowSetScreenTest, TheFirstClickAfterTheFileDialogMasksALine) {
    struct Case {
        const char *szName;
        const char *szKeys; // what the user types into the dialog
    };
    const Case cases[] = {
        {"after Read File", "type --delay 10 '" TQ_SAMPLES "/wordfreq.c'; xdotool key Return"},
        {"after Cancel", "key Escape"},
    };
    int nLine = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        std::string szCompanion =
            script("companion.sh", "'" TQ_PICKFILE "' &\npick=$!\n"
                                   "xdotool search --sync --onlyvisible --pid $pick | tail -1 |\n"
                                   "  while read w; do xdotool windowactivate --sync $w; done\n"
                                   "xdotool " +
                                       std::string(c.szKeys) + "\nwait $pick\n");
        setenv("TALLYQUILL_PICKFILE", szCompanion.c_str(), 1);
        // Read File is chosen in the main window, which is active then.
        SetActiveWindow(mainWindow());
        ASSERT_TRUE(pumpUntil([&] { return activeWindowId() == szMain; }));
        command(IDM_READFILE);
        ASSERT_GT(fnLineCount(fnMainFile()), nLine);
        ASSERT_EQ(lineInfo(nLine) & LI_MASKED, 0);
        ASSERT_TRUE(pumpUntil([&] { return activeWindowId() == szMain; }))
            << "the desktop has " << activeWindowId() << " active, not the main window " << szMain;
        // Not required: the layer taking the main window for inactive is what the click tests.
        pumpUntil([&] { return GetActiveWindow() == mainWindow(); }, 2000);
        int y = nLine * g_mainState.fileView.nLinePitch + g_mainState.fileView.nLinePitch / 2;
        fnXdotool("mousemove " + clientPoint(mainWindow(), 100, y) + " click 1");
        EXPECT_TRUE(pumpUntil([&] { return (lineInfo(nLine) & LI_MASKED) != 0; }, 3000))
            << "the click did not mask line " << nLine + 1;
        nLine++;
    }
}

// A file longer than the view read into the empty view: the vertical bar shows it at once, as
// it shows it after the view went a page down and home again.
TEST_F(WindowSetScreenTest, TheBarShowsTheFileJustRead) {
    readFile(TQ_SAMPLES "/wordfreq.c");
    RECT rcView;
    GetClientRect(mainWindow(), &rcView);
    ASSERT_GT(fnLineCount(fnMainFile()), rcView.bottom / g_mainState.fileView.nLinePitch);
    RECT rcBar = rectOf(g_mainState.hwndVertBar);
    ASSERT_GT(rcBar.bottom - rcBar.top, 100);
    std::string szRead;
    ASSERT_TRUE(pumpUntil([&] { return drawn(g_mainState.hwndVertBar, &szRead); }));
    SetActiveWindow(mainWindow());
    ASSERT_TRUE(pumpUntil([&] { return activeWindowId() == szMain; }));
    fnXdotool("key Next");
    ASSERT_TRUE(pumpUntil([] { return g_mainState.fileView.lTopLine > 0; }));
    fnXdotool("key Home");
    ASSERT_TRUE(pumpUntil([] { return g_mainState.fileView.lTopLine == 0; }));
    std::string szHome;
    pumpUntil([&] { return drawn(g_mainState.hwndVertBar, &szHome) && szHome == szRead; });
    EXPECT_EQ(szRead, szHome) << "the bar looked different before the scroll";
}

// The window manager's resize from the top edge (Alt and the right button, dragged) moves the
// main window's top; the text windows stay directly below its bottom, where the desktop has it,
// after it grew and after it shrank back.
TEST_F(WindowSetScreenTest, TheTextWindowsFollowAResizeFromTheTopEdge) {
    fnXdotool("windowmove --sync " + szMain + " 100 200");
    // A move alone leaves the text windows where they are.
    ASSERT_TRUE(pumpUntil([&] {
        RECT rcDesktop = desktopRect(szMain), rcProgram = rectOf(mainWindow());
        return rcProgram.top > 150 && EqualRect(&rcDesktop, &rcProgram);
    })) << describe(desktopRect(szMain))
        << " for the desktop, " << describe(rectOf(mainWindow())) << " for the program";
    // The place Qt learns with a new size lags it by a step now and then, mostly as the window
    // grows (four times in ten here), never for certain: the drag is made many times over.
    std::vector<int> moves;
    for (int nMove : {120, 80, 100, 60, 110, 90, 70, 130})
        moves.insert(moves.end(), {-nMove, nMove});
    for (int nMove : moves) {
        SCOPED_TRACE((nMove < 0 ? "grown by " : "shrunk by ") + std::to_string(std::abs(nMove)));
        RECT rcBefore = desktopRect(szMain);
        // Down near the top edge, then up or down in a few steps, as a hand drags, with a rest
        // before the release; the program serves its messages meanwhile, as it does for a user.
        int x = rcBefore.left + 200, y = rcBefore.top + 40;
        std::string szDrag = "xdotool keydown alt mousemove " + std::to_string(x) + " " +
                             std::to_string(y) + " mousedown 3";
        for (int i = 1; i <= 6; i++)
            szDrag += "; sleep 0.05; xdotool mousemove " + std::to_string(x) + " " +
                      std::to_string(y + nMove * i / 6);
        szDrag += "; sleep 0.2; xdotool mouseup 3 keyup alt";
        std::string szDone = dir.file("dragged");
        std::remove(szDone.c_str());
        std::system(("(" + szDrag + "; touch '" + szDone + "') >/dev/null 2>&1 &").c_str());
        ASSERT_TRUE(serveUntil([&] { return std::filesystem::exists(szDone); }));
        ASSERT_TRUE(pumpUntil([&] { return desktopRect(szMain).top == rcBefore.top + nMove; }))
            << describe(desktopRect(szMain));
        // Until the program has the main window where the desktop has it and the text windows
        // below it; what does not come in time is told below.
        pumpUntil(
            [&] {
                RECT rcDesktop = desktopRect(szMain), rcProgram = rectOf(mainWindow());
                return EqualRect(&rcDesktop, &rcProgram) &&
                       desktopRect(szFunctions).top == rcDesktop.bottom &&
                       desktopRect(szReport).top == rcDesktop.bottom;
            },
            3000);
        RECT rcMain = desktopRect(szMain);
        EXPECT_EQ(rcMain.bottom, rcBefore.bottom) << "a resize from the top moved the bottom";
        RECT rcProgram = rectOf(mainWindow());
        EXPECT_TRUE(EqualRect(&rcMain, &rcProgram))
            << "the program has the main window at " << describe(rcProgram);
        for (const std::string *pszText : {&szFunctions, &szReport}) {
            RECT rcText = desktopRect(*pszText);
            EXPECT_EQ(rcText.top, rcMain.bottom)
                << "main " << describe(rcMain) << ", text window " << describe(rcText);
        }
    }
}

// Read File with a companion that cannot be started, or that fails before answering: the
// program says so in a message box, naming the program and the reason, and stays as it was.
TEST_F(WindowSetScreenTest, ACompanionThatFailsIsReported) {
    readFile(TQ_SAMPLES "/wordfreq.c");
    struct Case {
        const char *szCompanion;
        const char *szSaid;
    };
    const Case cases[] = {
        {"/nonexistent",
         "The file selection program /nonexistent could not be started: No such file or "
         "directory"},
        {"/bin/false", "The file selection program /bin/false ended without an answer: exit "
                       "status 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szCompanion);
        // The box is copied as the user copies it (Ctrl+C), read back, and answered.
        std::string szSeen = dir.file("box.txt");
        std::string szDriver =
            script("driver.sh",
                   "box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tallyquill$' | "
                   "head -1)\nxdotool windowactivate --sync $box key ctrl+c\n"
                   "for i in $(seq 100); do timeout 10 xclip -o -selection clipboard > '" +
                       szSeen + ".part' && grep -qF -- '" + c.szCompanion + "' '" + szSeen +
                       ".part' && break; sleep 0.05; done\nmv '" + szSeen + ".part' '" + szSeen +
                       "'\nxdotool windowactivate --sync $box key Return\n");
        std::remove(szSeen.c_str());
        std::system(("'" + szDriver + "' >/dev/null 2>&1 &").c_str());
        setenv("TALLYQUILL_PICKFILE", c.szCompanion, 1);
        command(IDM_READFILE);
        std::string szBox = dir.read("box.txt");
        EXPECT_NE(szBox.find("Tallyquill"), std::string::npos) << szBox;
        EXPECT_NE(szBox.find(c.szSaid), std::string::npos) << szBox;
        EXPECT_EQ(caption(mainWindow()), "wordfreq.c -- analysis via Tallyquill");
        EXPECT_EQ(fnLineCount(fnMainFile()), 71);
        for (int n = 0; n < WINDOW_COUNT; n++)
            EXPECT_TRUE(IsWindowEnabled(window(n))) << n;
    }
}

// Ctrl+C in the Report window puts the whole report on the clipboard as text, one line a row;
// in the Functions window its rows. Neither window changes.
TEST_F(WindowSetScreenTest, CtrlCCopiesATextWindow) {
    readFile(TQ_SAMPLES "/wordfreq.c");
    command(IDM_SHOWREPORT);
    command(IDM_SHOWFUNCTIONS);
    struct Case {
        const char *szName;
        int nWindow;
        const std::string *pszId;
    };
    const Case cases[] = {
        {"Report", WINDOW_REPORT, &szReport},
        {"Functions", WINDOW_FUNCTIONS, &szFunctions},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        std::string szExpected;
        const LoadedFile *pFile = fnMainFile();
        if (c.nWindow == WINDOW_REPORT)
            for (WORD i = 0; i < pFile->reportText.nLineCount; i++)
                szExpected += std::string(pFile->reportText.szLines[i]) + "\n";
        else
            for (LONG i = 0; i < pFile->functionsList.nRowCount; i++)
                szExpected += std::string(pFile->functionsList.array_fctn[i]) + "\n";
        ASSERT_GT(szExpected.size(), 100u);
        HWND hwnd = window(c.nWindow);
        SetActiveWindow(hwnd);
        ASSERT_TRUE(pumpUntil([&] { return activeWindowId() == *c.pszId; }));
        RECT rcBefore = rectOf(hwnd);
        TextWindowState stBefore = *fnTextWindowState(c.nWindow);
        fnXdotool("key ctrl+c");
        std::string szCopied;
        pumpUntil([&] { return (szCopied = clipboard()) == szExpected; });
        EXPECT_EQ(szCopied, szExpected);
        RECT rcAfter = rectOf(hwnd);
        EXPECT_TRUE(EqualRect(&rcBefore, &rcAfter));
        EXPECT_EQ(fnTextWindowState(c.nWindow)->lVertPos, stBefore.lVertPos);
        EXPECT_EQ(fnTextWindowState(c.nWindow)->nHorzPos, stBefore.nHorzPos);
        EXPECT_EQ(GetActiveWindow(), hwnd);
    }
}
