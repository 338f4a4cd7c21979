// File selection through the companion: the exchange in "FileName32", the wait and its end.
#include "shell_fixture.h"

#include "model/functions.h"
#include "model/linestore.h"
#include "res/filefilter.h"
#include "settings/store.h"
#include "shell/filesel.h"
#include "support/failing_memory.h"
#include "support/odd_files.h"

#include <fstream>

#include <string>
#include <vector>

// Watches the main window's timer messages, which the wait dispatches: on each the four
// windows must be disabled, and a click on the Functions window must come to nothing.
static WNDPROC s_pfnMainProc;
static int s_nTicks;
static int s_nEnabledSeen;

static int s_nToolbarEnabledSeen;
static std::vector<COLORREF> s_buttonDuringWait; // the first toolbar button's pixels

static std::vector<COLORREF> buttonPixels() {
    std::vector<COLORREF> v;
    HWND hwndButton = GetWindow(g_mainState.hwndToolBar, GW_CHILD);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            v.push_back(TestWindowPixel(hwndButton, x, y));
    return v;
}

static LRESULT watchWait(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_TIMER && wParam == PICK_TIMER_ID) {
        s_nTicks++;
        s_nToolbarEnabledSeen += IsWindowEnabled(g_mainState.hwndToolBar) ? 1 : 0;
        s_buttonDuringWait = buttonPixels();
        for (const WindowEntry &entry : g_windowTable)
            s_nEnabledSeen += IsWindowEnabled(entry.hwnd) ? 1 : 0;
        TestMouse(g_windowTable[WINDOW_FUNCTIONS].hwnd, WM_LBUTTONDOWN, 10, 2);
        TestMouse(g_windowTable[WINDOW_FUNCTIONS].hwnd, WM_LBUTTONUP, 10, 2);
    }
    return CallWindowProc(s_pfnMainProc, hwnd, uMsg, wParam, lParam);
}

class FileSelectionTest : public ShellTest {
  protected:
    char szPath[FILE_PATH_SIZE] = "unchanged";
    char szName[FILE_PATH_SIZE] = "unchanged";
    char szTitle[FILE_TITLE_SIZE] = "unchanged";

    int pick() { return fnPickFile(mainWindow(), szPath, szName, szTitle); }

    void expectUnchanged() {
        EXPECT_EQ(std::string(szPath), "unchanged");
        EXPECT_EQ(std::string(szName), "unchanged");
        EXPECT_EQ(std::string(szTitle), "unchanged");
    }

    void expectWindowsEnabled() {
        for (int n = 0; n < WINDOW_COUNT; n++)
            EXPECT_TRUE(IsWindowEnabled(window(n))) << n;
    }

    // Picks szFile through a companion that answers a moment later, after a few looks at the
    // status, with every tick of the wait watched (watchWait).
    int pickWatched(const std::string &szFile) {
        scriptCompanion(szFile, "w.c", "1");
        std::string szScript = dir.read("companion.sh");
        useCompanion("#!/bin/sh\nsleep 0.3\n" + szScript.substr(szScript.find('\n') + 1));
        s_nTicks = s_nEnabledSeen = s_nToolbarEnabledSeen = 0;
        s_pfnMainProc = (WNDPROC)SetWindowLongPtr(mainWindow(), GWL_WNDPROC, (LONG_PTR)watchWait);
        int nResult = pick();
        SetWindowLongPtr(mainWindow(), GWL_WNDPROC, (LONG_PTR)s_pfnMainProc);
        return nResult;
    }
};

TEST_F(FileSelectionTest, ChoiceFillsTheNamesAndEntersTheDirectory) {
    std::string szFile = dir.write("deep/src/Main.c", "int main;\n");
    scriptCompanion(szFile, "Main.c title", "1");
    ASSERT_EQ(pick(), 1);
    EXPECT_EQ(std::string(szPath), szFile);
    EXPECT_EQ(std::string(szName), "Main.c");
    EXPECT_EQ(std::string(szTitle), "Main.c title");
    char szCwd[PATH_MAX];
    ASSERT_NE(getcwd(szCwd, sizeof szCwd), nullptr);
    EXPECT_EQ(std::filesystem::path(szCwd), std::filesystem::path(dir.file("deep/src")));
    expectWindowsEnabled();
    // The timer is gone: nothing is left for the window's queue.
    EXPECT_TRUE(SetTimer(mainWindow(), PICK_TIMER_ID, 1000, nullptr));
    KillTimer(mainWindow(), PICK_TIMER_ID);
}

TEST_F(FileSelectionTest, CancelLeavesTheBuffers) {
    scriptCompanion("/ignored/x.c", "x.c", "2");
    EXPECT_EQ(pick(), 0);
    expectUnchanged();
    expectWindowsEnabled();
}

TEST_F(FileSelectionTest, CompanionThatEndsWithoutAnAnswerIsACancel) {
    useCompanion("#!/bin/sh\nexit 0\n");
    EXPECT_EQ(pick(), 0);
    expectUnchanged();
    expectWindowsEnabled();
    EXPECT_TRUE(TestMessageBoxLog().empty()) << "a companion that ended well had nothing to say";
    // The program is still usable: the next selection works.
    std::string szFile = dir.write("after.c", "int after;\n");
    readFile(szFile);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 1);
    EXPECT_EQ(caption(mainWindow()), "after.c -- analysis via Tallyquill");
}

TEST_F(FileSelectionTest, CompanionThatDiesIsACancel) {
    useCompanion("#!/bin/sh\nkill -9 $$\n");
    EXPECT_EQ(pick(), 0);
    expectWindowsEnabled();
}

TEST_F(FileSelectionTest, CompanionThatCannotStartIsACancel) {
    setenv("TALLYQUILL_PICKFILE", dir.file("no-such-companion").c_str(), 1);
    EXPECT_EQ(pick(), 0);
    expectUnchanged();
    expectWindowsEnabled();
}

TEST_F(FileSelectionTest, WindowsAreDisabledWhileTheCompanionRuns) {
    readFile(dir.write("f.c", "int f(void)\n{\n}\n"));
    command(IDM_SHOWFUNCTIONS);
    ASSERT_EQ(fnMainFile()->functionsList.nFunctionCount, 1);
    ASSERT_EQ(pickWatched(dir.write("w.c", "int w;\n")), 1);
    EXPECT_EQ(std::string(szName), "w.c");
    EXPECT_GT(s_nTicks, 0);
    EXPECT_EQ(s_nEnabledSeen, 0);
    TestDispatchPending();
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 0);
    expectWindowsEnabled();
}

// The toolbar goes with the windows: disabled, and drawn so at once (the wait takes no paint
// messages), then back as it was.
TEST_F(FileSelectionTest, TheToolbarIsDisabledAndShownSoWhileTheCompanionRuns) {
    std::vector<COLORREF> before = buttonPixels();
    ASSERT_EQ(pickWatched(dir.write("w.c", "int w;\n")), 1);
    ASSERT_GT(s_nTicks, 0);
    EXPECT_EQ(s_nToolbarEnabledSeen, 0);
    EXPECT_NE(s_buttonDuringWait, before) << "the button did not look disabled";
    EXPECT_TRUE(IsWindowEnabled(g_mainState.hwndToolBar));
    TestDispatchPending();
    EXPECT_EQ(buttonPixels(), before);
}

// The answer of an earlier session, or of another program, in the shared section or in another
// request's, is never taken for this request's; the request's own section is gone once read.
TEST_F(FileSelectionTest, OnlyTheRequestsOwnAnswerIsTaken) {
    std::string szOld = dir.write("old.c", "int old;\n");
    dir.write("TLYQUILL.INI", "[FileName32]\nfilename=" + szOld +
                                  "\ntitlename32=old.c\nstatus=1\n"
                                  "[FileName32.1.1]\nfilename=" +
                                  szOld + "\ntitlename32=old.c\nstatus=1\n");
    useCompanion("#!/bin/sh\nexit 0\n");
    EXPECT_EQ(pick(), 0);
    expectUnchanged();
    std::string szMine = dir.write("mine.c", "int mine;\n");
    scriptCompanion(szMine, "mine.c", "1");
    ASSERT_EQ(pick(), 1);
    EXPECT_EQ(std::string(szPath), szMine);
    std::string szIni = dir.read("TLYQUILL.INI");
    EXPECT_NE(szIni.find("[FileName32]\nfilename=" + szOld), std::string::npos) << szIni;
    EXPECT_NE(szIni.find("[FileName32.1.1]"), std::string::npos) << szIni;
    EXPECT_EQ(szIni.find("mine.c"), std::string::npos) << szIni;
}

// Two programs reading files at once: this program's companion has written the chosen file but
// not yet its status when the other program's companion answers; each program must take its
// own. The other companion is a process of its own and answers as the other program, built from
// the same code, asked it to: in a request section of its own where this program names one.
TEST_F(FileSelectionTest, TwoProgramsEachTakeTheirOwnAnswer) {
    std::string szOther = dir.write("other.c", "int other;\n");
    std::string szMine = dir.write("mine.c", "int mine;\n");
    scriptCompanion(szOther, "other.c", "1");
    std::string szOtherScript = dir.write("other-companion.sh", dir.read("companion.sh"));
    chmod(szOtherScript.c_str(), 0755);
    scriptCompanion(szMine, "mine.c", "0");
    std::string szMineScript = dir.read("companion.sh");
    // Its status last, and nothing after it: the program may take the answer at once.
    useCompanion(szMineScript +
                 "TALLYQUILL_PICK_SECTION=${TALLYQUILL_PICK_SECTION:+FileName32.999999.1} '" +
                 szOtherScript +
                 "' || exit 1\n"
                 "awk -v s=\"[$section]\" '/^\\[/ { in_s = (tolower($0) == tolower(s)) } "
                 "in_s && /^status=/ { $0 = \"status=1\" } { print }' \"$ini\" > \"$ini.new\" && "
                 "mv \"$ini.new\" \"$ini\"\n");
    ASSERT_EQ(pick(), 1);
    EXPECT_EQ(std::string(szPath), szMine);
    EXPECT_EQ(GetPrivateProfileInt("FileName32.999999.1", INI_KEY_STATUS, 0, INI_FILE), 1u)
        << "the other program's answer is left for it";
}

// The companion answers in the file the program reads: where the program cannot write it,
// Read File says so at once and starts no companion, whose answer could not be written either.
TEST_F(FileSelectionTest, ASettingsFileThatCannotBeWrittenStopsTheSelection) {
    std::string szHome = dir.file("full");
    std::filesystem::create_directories(szHome);
    odd::FullDisk disk(szHome);
    std::string szOld = dir.write("old.c", "int old;\n");
    std::ofstream(szHome + "/TLYQUILL.INI")
        << "[FileName32]\nfilename=" << szOld << "\ntitlename32=old.c\nstatus=1\n";
    disk.fill();
    setenv("TALLYQUILL_HOME", szHome.c_str(), 1);
    useCompanion("#!/bin/sh\ntouch '" + dir.file("started") + "'\n");
    int nResult = pick();
    setenv("TALLYQUILL_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(nResult, 0);
    expectUnchanged();
    expectWindowsEnabled();
    EXPECT_FALSE(std::filesystem::exists(dir.file("started")));
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText.rfind("The file selection could not be started: ", 0),
              0u)
        << TestMessageBoxLog()[0].szText;
}


TEST_F(FileSelectionTest, NoTimerIsReported) {
    {
        // Nothing can be had, the wait's timer among it.
        FailingMemory fail;
        EXPECT_EQ(pick(), 0);
    }
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No more internal timers available!");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, mainWindow());
    expectUnchanged();
    expectWindowsEnabled();
}

TEST(AnswerSection, OnlyARequestsNameIsTaken) {
    const std::pair<const char *, const char *> cases[] = {
        {"FileName32.123.4", "FileName32.123.4"},
        {nullptr, "FileName32"},
        {"", "FileName32"},
        {"FileName32.", "FileName32"},
        {"FontInfo", "FileName32"},
        {"FileName32.1]\n[FontInfo", "FileName32"},
        {"FileName32x.1", "FileName32"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fnAnswerSection(c.first), c.second) << (c.first ? c.first : "NULL");
}

TEST(BareName, AfterTheLastSeparator) {
    struct Case {
        const char *szPath;
        const char *szName;
    } cases[] = {
        {"/home/u/src/main.c", "main.c"},
        {"C:\\SRC\\MAIN.C", "MAIN.C"},
        {"main.c", "main.c"},
        {"", ""},
        {"/dir/", ""},
        {"a/b\\c.f", "c.f"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(fnBareName(c.szPath)), c.szName) << c.szPath;
}

// The file dialog's filters as the user reads them, each with the patterns it shows. "Every
// File" must show every name, those without a dot (Makefile, /bin/ls) included.
TEST(FileFilterTest, EveryFileShowsNamesWithoutADot) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *p = szSourceFileFilter; *p;) {
        std::string szText = p;
        p += szText.size() + 1;
        std::string szPatterns = p;
        p += szPatterns.size() + 1;
        pairs.emplace_back(szText, szPatterns);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"C/C++ Files (*.c; *.cpp)", "*.c;*.cpp;*.cxx"},
        {"Fortran Files (*.f; *.for)", "*.f;*.for"},
        {"Every File (*)", "*"},
    };
    EXPECT_EQ(pairs, expected);
}
