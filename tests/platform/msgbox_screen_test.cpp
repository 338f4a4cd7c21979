// Real message boxes on a real display, read back with xdotool: a box is wide enough for its
// caption, which the window manager would otherwise cut. Runs on a desktop of its own
// (support/desktop.h); with $TQ_SCREENSHOTS naming a directory, each box is photographed there:
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_platform --gtest_filter='MsgBoxScreen*'
#include "platform/win.h"
#include "support/desktop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Shown {
    std::string szCaption;
    std::string szText;
    std::string szGeometryFile;
};
Shown *s_pShown;

// The program's entry: one box, measured and answered by xdotool as it appears.
int showBox(HINSTANCE, HINSTANCE, char *, int) {
    // Return is pressed again until the box is gone: a key that comes before the box takes
    // input is lost.
    std::string szName = "--name '^" + s_pShown->szCaption + "$'";
    std::string szShot;
    if (const char *szDir = std::getenv("TQ_SCREENSHOTS"))
        szShot = std::string("; import -window root '") + szDir + "/msgbox-" +
                 std::to_string(s_pShown->szCaption.size()) + ".png'";
    std::string szWatch = "(xdotool search --sync --onlyvisible " + szName +
                          " getwindowgeometry --shell %1 > '" + s_pShown->szGeometryFile + "'" +
                          szShot + "; while w=$(xdotool search --onlyvisible " + szName +
                          " | head -n 1) && [ -n \"$w\" ]; do xdotool windowactivate --sync "
                          "\"$w\" key Return; sleep 0.2; done) >/dev/null 2>&1 &";
    if (std::system(szWatch.c_str()) != 0)
        return 1;
    MessageBox(nullptr, s_pShown->szText.c_str(), s_pShown->szCaption.c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int boxWidth(const TempDir &dir, const std::string &szCaption, const std::string &szText) {
    Shown shown{szCaption, szText, dir.file("geometry-" + std::to_string(szCaption.size()))};
    s_pShown = &shown;
    static char szName[] = "test_platform";
    static char *argv[] = {szName, nullptr};
    EXPECT_EQ(PlatformRunWinMain(1, argv, showBox), 0);
    std::string szGeometry = dir.read(shown.szGeometryFile.substr(dir.path().size() + 1));
    size_t n = szGeometry.find("WIDTH=");
    return n == std::string::npos ? 0 : std::atoi(szGeometry.c_str() + n + 6);
}

TEST(MsgBoxScreenTest, ABoxIsWideEnoughForItsCaption) {
    TQ_NEED_DESKTOP();
    TempDir dir;
    int nShort = boxWidth(dir, "Tallyquill", "Insufficient memory");
    int nLong = boxWidth(dir, "Tallyquill, linesplit", "Insufficient memory");
    ASSERT_GT(nShort, 0);
    // The text and buttons alone make both boxes as wide; the longer caption needs more.
    EXPECT_GT(nLong, nShort + 40) << nShort << " " << nLong;
}

} // namespace
