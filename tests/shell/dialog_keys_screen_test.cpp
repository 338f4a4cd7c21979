// The search and option dialogs used with the keyboard alone, on a real display with a window
// manager: real key presses from xdotool reach the focused control through the desktop. Runs on
// a desktop of its own (support/desktop.h):
//   TQ_DESKTOP=1 scripts/with-desktop.sh build/tests/test_shell --gtest_filter='DialogKeys*'
#include "shell_fixture.h"
#include "support/desktop.h"
#include "support/pump.h"

#include "model/linestore.h"
#include "model/options.h"
#include "print/metrics.h"
#include "print/screenfont.h"
#include "res/advoptions.h"
#include "res/genoptions.h"
#include "res/searchbox.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"
#include "shell/fileview.h"
#include "shell/search.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keys that never come (no window manager, a dialog that lost the focus) must not leave the
// test waiting for ever: the open dialog is cancelled after a while.
void watchdog(HWND hwnd, UINT, UINT uId, DWORD) {
    KillTimer(hwnd, uId);
    if (HWND hDlg = GetActiveWindow())
        PostMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
}

#define WATCHDOG_ID 77
#define WATCHDOG_MS 20000

// Once the dialog is shown, the user clicks an empty corner of it (the desktop makes it the
// active window) and does szKeys: xdotool commands, "key ..." or "type ...", one a line.
void typeInto(HWND hDlg, const std::string &szKeys) {
    RECT rc = TestQtRect(hDlg);
    std::string szCommand = "(xdotool mousemove " + std::to_string(rc.left + 3) + " " +
                            std::to_string(rc.top + 3) + " click 1 sleep 0.3";
    size_t nAt = 0;
    while (nAt < szKeys.size()) {
        size_t nEnd = szKeys.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = szKeys.size();
        szCommand += "; xdotool " + szKeys.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
    }
    szCommand += ") >/dev/null 2>&1 &";
    EXPECT_EQ(std::system(szCommand.c_str()), 0);
}

class DialogKeysTest : public ShellTest {
  protected:
    bool bReal = false;
    void SetUp() override {
        char szCwd[PATH_MAX];
        szStartDir = getcwd(szCwd, sizeof szCwd) ? szCwd : "/";
        TQ_NEED_DESKTOP();
        bReal = true;
        setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
        dir.write("WIN.INI", "[windows]\ndevice=Default PDF,PDF," + dir.file("default.pdf") + "\n");
        fnAddResources();
        fnStartUp(PlatformInstance(), nullptr, SW_SHOWNORMAL);
        fnTestPumpFor(500);
    }

    // Opens the dialog with its command; the keys decide how it ends. Returns its result.
    int useDialog(const char *szTemplate, WORD nCommand, const std::string &szKeys) {
        TestScriptDialog(szTemplate, [=](HWND hDlg) { typeInto(hDlg, szKeys); });
        SetTimer(mainWindow(), WATCHDOG_ID, WATCHDOG_MS, watchdog);
        size_t n = TestDialogLog().size();
        command(nCommand);
        KillTimer(mainWindow(), WATCHDOG_ID);
        fnTestPumpFor(200);
        return TestDialogLog().size() > n ? TestDialogLog().back().nResult : -2;
    }
};

} // namespace

TEST_F(DialogKeysTest, EveryDialogWithTheKeyboardAlone) {
    if (!bReal)
        GTEST_SKIP() << "needs $DISPLAY, QT_QPA_PLATFORM=xcb and xdotool";
    readFile(TQ_SAMPLES "/wordfreq.c");
    fnTestPumpFor(300);

    // Search: typed text, Return for OK.
    EXPECT_EQ(useDialog(SEARCHBOX_TEMPLATE, IDM_FINDSTRING, "type WORDS\nkey Return"), 1);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 2);
    EXPECT_TRUE(g_mainState.bSearchOn);
    // The previous text is selected, so typing replaces it; Tab reaches the check box and the
    // space bar ticks it.
    EXPECT_EQ(useDialog(SEARCHBOX_TEMPLATE, IDM_FINDSTRING,
                        "type nwords\nkey --delay 100 Tab space Return"),
              1);
    EXPECT_STREQ(fnSearchText(), "nwords");
    EXPECT_TRUE(fnMainFile()->lineStore.lhpLineInfoArr[18] &
                LI_MASKED); // static int nwords, capacity;
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[17] & LI_MASKED);

    // General Options: mnemonics check radio buttons, Return is OK.
    EXPECT_EQ(useDialog(GENOPTIONS_TEMPLATE, IDM_GENOPTIONS, "key --delay 100 alt+w alt+r Return"),
              1);
    EXPECT_EQ(g_mainState.settings.nTwoLine, FT_TWO_LINES);
    EXPECT_EQ(g_mainState.settings.nOrphanAdjust, OA_RIGHT);
    // Escape is Cancel: the style chosen with its mnemonic is not applied.
    short nStyle = fnMainFile()->nFileStyle;
    EXPECT_EQ(useDialog(GENOPTIONS_TEMPLATE, IDM_GENOPTIONS, "key --delay 100 alt+7 Escape"), 0);
    EXPECT_EQ(fnMainFile()->nFileStyle, nStyle);
    // Tab runs through the groups, the margins, then the spaces per tab, whose text it selects;
    // the re-read question takes Return too.
    EXPECT_EQ(
        useDialog(
            GENOPTIONS_TEMPLATE, IDM_GENOPTIONS,
            "key --delay 100 Tab Tab Tab Tab Tab Tab Tab\ntype 4\nkey --delay 300 Return Return"),
        1);
    fnTestPumpFor(500);
    EXPECT_EQ(g_mainState.settings.nTabs, 4);
    EXPECT_EQ(GetPrivateProfileInt("Tabs", "tabsflag", 0, INI_FILE), 4u);

    // Advanced Options: the second version by its mnemonic.
    EXPECT_EQ(useDialog(ADVOPTIONS_TEMPLATE, IDM_ADVOPTIONS, "key --delay 100 alt+e Return"), 1);
    EXPECT_EQ(g_mainState.settings.nGdiVersion, GDI_VERSION2);

    // The font dialog is the desktop's own; the next face down and Return choose it.
    std::string szFace = g_mainState.screenFont.lf.lfFaceName;
    std::string szFont = "(xdotool search --sync --name '^Select Font$' windowactivate --sync "
                         "key --delay 150 Down Return) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(szFont.c_str()), 0);
    SetTimer(mainWindow(), WATCHDOG_ID, WATCHDOG_MS, watchdog);
    command(IDM_FONTS);
    KillTimer(mainWindow(), WATCHDOG_ID);
    char szStored[64] = "";
    GetPrivateProfileString("FontInfo", "logicalf.facename", "", szStored, sizeof szStored,
                            INI_FILE);
    EXPECT_STREQ(szStored, g_mainState.screenFont.lf.lfFaceName);
    EXPECT_GT(g_mainState.screenFont.nPntSizeTenths, 0);

    // Printer Lines by mnemonic, OK, and OK to the question; then the page limits, typed.
    EXPECT_EQ(useDialog(GENOPTIONS_TEMPLATE, IDM_GENOPTIONS, "key --delay 300 alt+p Return Return"),
              1);
    fnTestPumpFor(800);
    ASSERT_EQ(g_mainState.settings.nScrLineStyle, SL_PRINTER_LINES);
    EXPECT_EQ(
        useDialog(RPTPAGELIMS_TEMPLATE, IDM_RPTPAGELIMS, "type 3\nkey Tab\ntype 2\nkey Return"), 1);
    WORD nFirst = 3, nLast = 2;
    fnClampPageLimits(&nFirst, &nLast, g_mainState.pageMetrics.nPageCount);
    EXPECT_EQ(g_mainState.settings.nRptFirstPage, nFirst);
    EXPECT_EQ(g_mainState.settings.nRptLastPage, nLast);

    SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
    fnTestPumpFor(100);
}
