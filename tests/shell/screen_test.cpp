// The program on a real desktop (support/desktop.h): reads the sample through a scripted
// companion (or the real one), shows the report and the functions, masks a function, opens the
// About box and the help, and checks each time that the screen shows what the windows painted:
// the pixels of a screenshot of the whole screen against the windows' own images, and the About
// box where the layer put it. The screenshots stay in $TQ_SCREENSHOTS when it names a directory.
#include "shell_fixture.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "model/functions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A screenshot of the whole screen, read back as plain RGB.
struct Shot {
    int nWidth = 0, nHeight = 0;
    std::vector<unsigned char> rgb;
    COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
            return CLR_INVALID;
        const unsigned char *p = &rgb[((size_t)y * nWidth + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

Shot screenshot(const std::string &szDir, const char *szName) {
    fnTestPumpFor(700, 20000);
    std::string szPng = szDir + "/" + szName, szPpm = szPng + ".ppm";
    std::string szCommand =
        "import -window root '" + szPng + "' && convert '" + szPng + "' -depth 8 '" + szPpm + "'";
    Shot shot;
    EXPECT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
    std::ifstream in(szPpm, std::ios::binary);
    std::string szMagic;
    int nMax = 0;
    in >> szMagic >> shot.nWidth >> shot.nHeight >> nMax;
    in.get();
    EXPECT_EQ(szMagic, "P6");
    shot.rgb.resize((size_t)shot.nWidth * shot.nHeight * 3);
    in.read((char *)shot.rgb.data(), (std::streamsize)shot.rgb.size());
    EXPECT_TRUE(in) << "cannot read " << szPpm;
    std::remove(szPpm.c_str());
    return shot;
}

// The share of a grid of points over the window's client area where the screen shows the
// pixel the window painted.
double shownShare(const Shot &shot, HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int nSame = 0, nAll = 0;
    for (int y = 2; y < rc.bottom - 2; y += std::max(1, (int)rc.bottom / 24))
        for (int x = 2; x < rc.right - 2; x += std::max(1, (int)rc.right / 24)) {
            POINT pt{x, y};
            ClientToScreen(hwnd, &pt);
            nAll++;
            nSame += shot.at(pt.x, pt.y) == TestWindowPixel(hwnd, x, y);
        }
    return nAll ? (double)nSame / nAll : 0.0;
}

// How many points of a grid over the rectangle differ between two shots.
int changedPoints(const Shot &a, const Shot &b, const RECT &rc) {
    int n = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2; y += 4)
        for (int x = rc.left + 2; x < rc.right - 2; x += 4)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

} // namespace

// The test hooks keep windows off the screen, so this test sets itself up without them.
class ScreenTest : public ShellTest {
  protected:
    std::string szShots;
    void SetUp() override {
        TQ_NEED_DESKTOP();
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        const char *szDir = std::getenv("TQ_SCREENSHOTS");
        szShots = szDir ? szDir : dir.path();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        // A test program has no help folder beside it.
        setenv("TALLYQUILL_HELP_DIR", TQ_HELP_SOURCES, 1);
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    }
};

TEST_F(ScreenTest, ReadReportFunctions) {
    Shot shot = screenshot(szShots, "01-start.png");
    EXPECT_GT(shownShare(shot, mainWindow()), 0.95);
    // With $TQ_SCREEN_PICKFILE the real companion asks, and whoever runs the test (a person,
    // or xdotool) picks the sample in its dialog.
    if (const char *szPickfile = std::getenv("TQ_SCREEN_PICKFILE")) {
        setenv("TALLYQUILL_PICKFILE", szPickfile, 1);
        command(IDM_READFILE);
    } else {
        readFile(TQ_SAMPLES "/wordfreq.c");
    }
    Shot shotRead = screenshot(szShots, "02-read.png");
    // The file's text is on the screen, where the view painted it.
    EXPECT_GT(shownShare(shotRead, mainWindow()), 0.95);
    RECT rcView;
    GetClientRect(mainWindow(), &rcView);
    POINT ptView{0, 0};
    ClientToScreen(mainWindow(), &ptView);
    OffsetRect(&rcView, ptView.x, ptView.y);
    EXPECT_GT(changedPoints(shot, shotRead, rcView), 50) << "the text was not drawn";

    command(IDM_SHOWREPORT);
    Shot shotReport = screenshot(szShots, "03-report.png");
    HWND hwndReport = GetActiveWindow();
    ASSERT_NE(hwndReport, nullptr);
    EXPECT_NE(hwndReport, mainWindow());
    EXPECT_GT(shownShare(shotReport, hwndReport), 0.95);

    command(IDM_SHOWFUNCTIONS);
    ASSERT_GT(fnMainFile()->functionsList.nFunctionCount, 1);
    // A click on the second function's title masks its lines.
    int nPitch = g_mainState.fixedFont.nLineHeight * 12 / 10;
    SendMessage(window(WINDOW_FUNCTIONS), WM_LBUTTONDOWN, MK_LBUTTON,
                MAKELPARAM(10, 3 * nPitch + nPitch / 2));
    command(IDM_SHOWREPORT);
    Shot shotMasked = screenshot(szShots, "04-functions-masked.png");
    EXPECT_GT(shownShare(shotMasked, GetActiveWindow()), 0.95);

    // The About box is modal: its script takes the shot and presses OK. It is on the screen
    // where the layer says it is.
    RECT rcAbout{};
    Shot shotAbout;
    TestScriptDialog("AboutBox", [&](HWND hDlg) {
        shotAbout = screenshot(szShots, "05-about.png");
        GetWindowRect(hDlg, &rcAbout);
        TestPressButton(hDlg, IDOK);
    });
    command(IDM_ABOUT);
    ASSERT_GT(rcAbout.right, rcAbout.left);
    Shot shotAfter = screenshot(szShots, "05b-after-about.png");
    EXPECT_GT(changedPoints(shotAbout, shotAfter, rcAbout), 50) << "the About box was not shown";

    command(IDM_HELPTOPIC);
    Shot shotHelp = screenshot(szShots, "06-help-topic8.png");
    EXPECT_GT(changedPoints(shotAfter, shotHelp, RECT{0, 0, shotHelp.nWidth, shotHelp.nHeight}), 50)
        << "the help window was not shown";
}
