// The program on a real display, for screenshots: runs only when $TQ_SCREENSHOTS names a
// directory (and $DISPLAY an X server, e.g. Xvfb), reads the sample through a scripted
// companion (or the real one), shows the report and the functions, masks a function and saves
// screenshots of the whole screen there with ImageMagick's import.
#include "shell_fixture.h"
#include "support/pump.h"

#include "model/functions.h"

#include <cstdlib>
#include <string>

static void screenshot(const std::string &szDir, const char *szName) {
    fnTestPumpFor(700, 20000);
    std::string szCommand = "import -window root '" + szDir + "/" + szName + "'";
    EXPECT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
}

// The test hooks keep windows off the screen, so this test sets itself up without them.
class ScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        if (!std::getenv("TQ_SCREENSHOTS") || !std::getenv("DISPLAY"))
            return;
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        // A test program has no help folder beside it.
        setenv("TALLYQUILL_HELP_DIR", TQ_HELP_SOURCES, 1);
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    }
};

TEST_F(ScreenTest, ReadReportFunctions) {
    const char *szDir = std::getenv("TQ_SCREENSHOTS");
    if (!szDir || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $TQ_SCREENSHOTS directory or no display";
    screenshot(szDir, "01-start.png");
    // With $TQ_SCREEN_PICKFILE the real companion asks, and whoever runs the test (a person,
    // or xdotool) picks the sample in its dialog.
    if (const char *szPickfile = std::getenv("TQ_SCREEN_PICKFILE")) {
        setenv("TALLYQUILL_PICKFILE", szPickfile, 1);
        command(IDM_READFILE);
    } else {
        readFile(TQ_SAMPLES "/wordfreq.c");
    }
    screenshot(szDir, "02-read.png");
    command(IDM_SHOWREPORT);
    screenshot(szDir, "03-report.png");
    command(IDM_SHOWFUNCTIONS);
    ASSERT_GT(g_functionsList.nFunctionCount, 1);
    // A click on the second function's title masks its lines.
    int nPitch = g_fixedFont.nLineHeight * 12 / 10;
    SendMessage(window(WINDOW_FUNCTIONS), WM_LBUTTONDOWN, MK_LBUTTON,
                MAKELPARAM(10, 3 * nPitch + nPitch / 2));
    command(IDM_SHOWREPORT);
    screenshot(szDir, "04-functions-masked.png");
    // The About box is modal: its script takes the shot and presses OK.
    TestScriptDialog("AboutBox", [&](HWND hDlg) {
        screenshot(szDir, "05-about.png");
        TestPressButton(hDlg, IDOK);
    });
    command(IDM_ABOUT);
    command(IDM_HELPTOPIC);
    screenshot(szDir, "06-help-topic8.png");
}
