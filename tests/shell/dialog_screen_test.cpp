// The search and option dialogs on a real display, for screenshots beside their templates: runs
// on a desktop of its own (support/desktop.h); the shots go to $TQ_SCREENSHOTS when it names a
// directory. Each dialog is opened by its command; its script takes the shot and cancels it.
#include "shell_fixture.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "model/options.h"
#include "res/advoptions.h"
#include "res/genoptions.h"
#include "res/searchbox.h"

#include <cstdlib>
#include <string>

namespace {

void shoot(const std::string &szDir, const std::string &szName) {
    fnTestPumpFor(700, 20000);
    std::string szCommand = "import -window root '" + szDir + "/" + szName + "'";
    EXPECT_EQ(std::system(szCommand.c_str()), 0) << szCommand;
}

class DialogScreenTest : public ShellTest {
  protected:
    const char *szDir = nullptr;
    std::string szShots;
    void SetUp() override {
        TQ_NEED_DESKTOP();
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        szShots = std::getenv("TQ_SCREENSHOTS") ? std::getenv("TQ_SCREENSHOTS") : dir.path();
        szDir = szShots.c_str();
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
    }

    void openAndShoot(const char *szTemplate, WORD nCommand, const char *szShot) {
        bool bShown = false;
        TestScriptDialog(szTemplate, [&](HWND hDlg) {
            bShown = true;
            shoot(szDir, szShot);
            TestPressButton(hDlg, IDCANCEL);
        });
        command(nCommand);
        EXPECT_TRUE(bShown) << szTemplate;
    }
};

} // namespace

TEST_F(DialogScreenTest, EachDialogAsTheUserSeesIt) {
    readFile(TQ_SAMPLES "/wordfreq.c");
    openAndShoot(SEARCHBOX_TEMPLATE, IDM_FINDSTRING, "10-search.png");
    openAndShoot(GENOPTIONS_TEMPLATE, IDM_GENOPTIONS, "11-general-options.png");
    openAndShoot(ADVOPTIONS_TEMPLATE, IDM_ADVOPTIONS, "12-advanced-options.png");
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    openAndShoot(RPTPAGELIMS_TEMPLATE, IDM_RPTPAGELIMS, "13-page-limits.png");
    g_mainState.settings.nScrLineStyle = SL_FILE_LINES;
}
