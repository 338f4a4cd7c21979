// The main window's commands, driven as the user drives them: through the menu's command ids,
// with a scripted companion in place of the file dialog.
#include "shell_fixture.h"

#include "controls/toolbar.h"
#include "model/commands.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "shell/textwnd.h"
#include "support/failing_memory.h"

#include <array>
#include <cstdio>
#include <functional>
#include <regex>
#include <vector>

// Hand-counted: 2 blank lines, 3 comment lines, 8 program lines; two functions.
static const char SAMPLE_C[] = "/* counts */\n"
                               "int one(void)\n"
                               "{\n"
                               "    return 1; /* program */\n"
                               "}\n"
                               "\n"
                               "// two\n"
                               "int two(void)\n"
                               "{\n"
                               "\n"
                               "    /* nothing */\n"
                               "    return 2;\n"
                               "}\n";

// The tests share one pattern: write a source into the temporary directory, load it with readFile
// or a scripted companion, send a command id, then look at the global window state and at the
// LoadedFile that fnMainFile() returns. That file's lines, masks, report and function list outlive
// a single command, so the order of the steps inside a test matters.
class CommandsTest : public ShellTest {
  protected:
    std::string szSample;
    void SetUp() override {
        ShellTest::SetUp();
        szSample = dir.write("src/sample.c", SAMPLE_C);
    }

    // Copies the text out, so the result still holds the old report after a later command rebuilds
    // or clears it. With no report built, the result is an empty vector.
    static std::vector<std::string> reportLines() {
        std::vector<std::string> lines;
        for (WORD i = 0; i < fnMainFile()->reportText.nLineCount; i++)
            lines.push_back(fnMainFile()->reportText.szLines[i]);
        return lines;
    }

    // Runs the batch program through the shell and collects its output as the expected report.
    // Home points to a directory that does not exist, so settings kept there cannot sway the
    // counts. The path goes between single quotes and so must not contain one. If the pipe cannot
    // be opened, the result is empty.
    static std::vector<std::string> cliReport(const std::string &szPath) {
        std::string szCommand = "TALLYQUILL_HOME=/nonexistent '" TQ_CLI "' report '" + szPath + "'";
        std::vector<std::string> lines;
        FILE *pPipe = popen(szCommand.c_str(), "r");
        std::array<char, 512> buf;
        // One fgets call takes at most 511 characters, so a longer line would arrive as two or
        // more entries.
        while (pPipe && fgets(buf.data(), (int)buf.size(), pPipe)) {
            std::string szLine = buf.data();
            // The ends are cut off because the lines held in memory are compared with these as
            // whole strings.
            while (!szLine.empty() && (szLine.back() == '\n' || szLine.back() == '\r'))
                szLine.pop_back();
            lines.push_back(szLine);
        }
        if (pPipe)
            pclose(pPipe);
        return lines;
    }

    // Counts by the LI_MASKED bit alone. A line that carries just LI_SHOWN_MASKED does not count,
    // which is why the tests of the clear commands look at that bit separately.
    static LONG maskedLines() {
        LONG n = 0;
        for (LONG l = 0; l < fnMainFile()->lineStore.lLineCount; l++)
            n += (fnMainFile()->lineStore.lhpLineInfoArr[l] & LI_MASKED) ? 1 : 0;
        return n;
    }
};

TEST_F(CommandsTest, StartUpShowsThreeWindowsAndKeepsDebugHidden) {
    EXPECT_EQ(caption(mainWindow()), "Tallyquill");
    EXPECT_EQ(caption(window(WINDOW_REPORT)), "Report");
    EXPECT_EQ(caption(window(WINDOW_FUNCTIONS)), "Functions");
    EXPECT_EQ(caption(window(WINDOW_DEBUG)), "Debug");
    EXPECT_TRUE(IsWindowVisible(mainWindow()));
    EXPECT_TRUE(IsWindowVisible(window(WINDOW_REPORT)));
    EXPECT_TRUE(IsWindowVisible(window(WINDOW_FUNCTIONS)));
    EXPECT_FALSE(IsWindowVisible(window(WINDOW_DEBUG)));
    EXPECT_EQ(g_mainState.bControlsMade, 1);
    EXPECT_EQ(g_mainState.bToolbarOn, 1);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
}

TEST_F(CommandsTest, ReadFileSetsCaptionAndEmptiesReportAndFunctions) {
    // A first load with a report fills both lists, so that finding them empty after the second
    // load proves that the load cleared them.
    readFile(szSample);
    command(IDM_SHOWREPORT);
    ASSERT_GT(fnMainFile()->reportText.nLineCount, 0);
    ASSERT_GT(fnMainFile()->functionsList.nRowCount, 0);

    // The same path under another display name tells the two sources apart: the caption takes the
    // name as the companion gave it, \"Sample.c\", while szFileName comes from the path and stays
    // \"sample.c\".
    readFile(szSample, "Sample.c");
    EXPECT_EQ(caption(mainWindow()), "Sample.c -- analysis via Tallyquill");
    EXPECT_EQ(std::string(g_mainState.szFilePath), szSample);
    EXPECT_EQ(std::string(g_mainState.szFileName), "sample.c");
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 13);
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, 0);
    EXPECT_EQ(fnMainFile()->functionsList.nRowCount, 0);
    EXPECT_EQ(fnTextWindowState(WINDOW_REPORT)->lRowCount, 0);
    EXPECT_EQ(fnMainFile()->nFileStyle, FS_C);
    EXPECT_EQ(fnMainFile()->bFunctionsDone, 0);
    // Only the blank lines are known until the report or the functions are asked for.
    EXPECT_TRUE(fnMainFile()->lineStore.lhpLineInfoArr[5] & LI_BLANK);
    EXPECT_FALSE(fnMainFile()->lineStore.lhpLineInfoArr[0] & LI_COMMENT);
    // The main window has to take input again once the companion has answered.
    EXPECT_TRUE(IsWindowEnabled(mainWindow()));
    EXPECT_NE(g_mainState.pLineBuff, nullptr);
    // The buffer for a screen line follows the width measured by this load, so it has to be sized
    // after the load and not before.
    EXPECT_EQ(g_mainState.nLineBuffSize, fnMainFile()->lineStore.nLineWidth + 20);
    // The file's directory became current, so that its mask file is found by bare name.
    char szCwd[PATH_MAX];
    ASSERT_NE(getcwd(szCwd, sizeof szCwd), nullptr);
    EXPECT_EQ(std::filesystem::path(szCwd), std::filesystem::path(dir.file("src")));
}

TEST_F(CommandsTest, ReadFileLogsMemoryToTheDebugWindow) {
    readFile(szSample);
    const std::vector<TestDebugEntry> &log = TestDebugLog();
    ASSERT_GE(log.size(), 2u);
    // The entries are addressed from the start of the log, so anything logged ahead of these two
    // would shift them and fail the test.
    EXPECT_EQ(log[0].nWindow, WINDOW_MAIN);
    EXPECT_EQ(log[0].szText.rfind("stack available ", 0), 0u);
    EXPECT_EQ(log[0].szText.substr(log[0].szText.size() - 30), std::string(30, ' '));
    EXPECT_EQ(log[1].szText.rfind("largest contig heap mem available ", 0), 0u);
    EXPECT_EQ(log[1].szText.substr(log[1].szText.size() - 12), std::string(12, ' '));
    EXPECT_FALSE(IsWindowVisible(window(WINDOW_DEBUG)));
}

TEST_F(CommandsTest, CancelledSelectionChangesNothing) {
    readFile(szSample);
    command(IDM_SHOWREPORT);
    fnMaskLines(fnMainFile(), 1, 4);
    std::vector<std::string> before = reportLines();
    std::string szOther = dir.write("other.c", "int x;\n");
    // The answer still names a real, readable file, so if the sample stays loaded it is the status
    // 2 that decided it and not a failed load.
    scriptCompanion(szOther, "other.c", "2");
    command(IDM_READFILE);
    EXPECT_EQ(caption(mainWindow()), "sample.c -- analysis via Tallyquill");
    EXPECT_EQ(std::string(g_mainState.szFilePath), szSample);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 13);
    EXPECT_EQ(maskedLines(), 4);
    EXPECT_EQ(reportLines(), before);
    for (int n = 0; n < WINDOW_COUNT; n++)
        EXPECT_TRUE(IsWindowEnabled(window(n))) << n;
}

TEST_F(CommandsTest, AnyStatusButCancelIsAChoice) {
    // The path is the sample's but the name is \"three\", so the caption shows that the answer was
    // accepted and which part of it was used.
    scriptCompanion(szSample, "three", "3");
    command(IDM_READFILE);
    EXPECT_EQ(caption(mainWindow()), "three -- analysis via Tallyquill");
}

TEST_F(CommandsTest, ShowReportClassifiesFirstAndCountsAsTheBatchCommandDoes) {
    readFile(szSample);
    command(IDM_SHOWREPORT);
    EXPECT_EQ(fnMainFile()->bFunctionsDone, 1);
    std::vector<std::string> lines = reportLines();
    ASSERT_EQ(lines.size(), (size_t)REPORT_LINES);
    // Both programs must give the same text line for line, headings included, when nothing is
    // masked.
    EXPECT_EQ(lines, cliReport(szSample));
    // Blank, comment and program rows by hand: normal, masked, total.
    auto row = [&](const char *szLabel) {
        for (const std::string &s : lines)
            if (s.rfind(szLabel, 0) == 0)
                return s.substr(s.size() - 26);
        return std::string();
    };
    EXPECT_EQ(row("Blank"), "       2        0        2");
    EXPECT_EQ(row("Comments"), "       3        0        3");
    EXPECT_EQ(row("Program"), "       8        0        8");
    const TextWindowState *pReport = fnTextWindowState(WINDOW_REPORT);
    EXPECT_EQ(pReport->lRowCount, REPORT_LINES);
    // The report opens scrolled down to row 4, or as far as it can scroll if the window is tall
    // enough to leave less than that.
    EXPECT_EQ(pReport->lVertPos, std::min<LONG>(4, pReport->lVertMax));
}

TEST_F(CommandsTest, ClearBlanksKeepsOtherMasksAndClickMarks) {
    readFile(szSample);
    command(IDM_SHOWREPORT);
    fnMaskLines(fnMainFile(), 0, 12);
    fnMainFile()->functionsList.bFline_click[0] = 1;
    command(IDM_CLEARBLANKS);
    for (LONG l = 0; l < 13; l++) {
        WORD w = fnMainFile()->lineStore.lhpLineInfoArr[l];
        bool bBlank = w & LI_BLANK;
        // Compares two truth values: a blank line must have lost both mask bits, and any other
        // line must still have at least one of them.
        EXPECT_EQ((w & (LI_MASKED | LI_SHOWN_MASKED)) == 0, bBlank) << l;
    }
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 1);
    // The report was rebuilt: the masked counts moved.
    EXPECT_NE(reportLines(), cliReport(szSample));
}

TEST_F(CommandsTest, ClearAllUnmasksEverythingAndClearsClickMarks) {
    readFile(szSample);
    command(IDM_SHOWREPORT);
    fnMaskLines(fnMainFile(), 0, 12);
    fnMainFile()->functionsList.bFline_click[0] = 1;
    command(IDM_CLEARALL);
    EXPECT_EQ(maskedLines(), 0);
    for (LONG l = 0; l < 13; l++)
        EXPECT_EQ(fnMainFile()->lineStore.lhpLineInfoArr[l] & LI_SHOWN_MASKED, 0) << l;
    // Here the click mark goes along with the masks, unlike after the command that clears blanks
    // alone.
    EXPECT_EQ(fnMainFile()->functionsList.bFline_click[0], 0);
    // With no mask left, the counts must again be those of a batch run without masks.
    EXPECT_EQ(reportLines(), cliReport(szSample));
}

TEST_F(CommandsTest, ClearAllWithoutReportBuildsNone) {
    readFile(szSample);
    // Clearing masks refreshes a report that is already there; it must not bring one into being
    // when the user has not asked for it.
    command(IDM_CLEARALL);
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, 0);
}

TEST_F(CommandsTest, CloseFileResetsCaptionReportAndFunctions) {
    // The file, its report and its functions are all filled first, so each zero or empty value
    // below is the result of the close.
    readFile(szSample);
    command(IDM_SHOWREPORT);
    command(IDM_CLOSEFILE);
    EXPECT_EQ(caption(mainWindow()), "Tallyquill");
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, 0);
    EXPECT_EQ(fnMainFile()->functionsList.nRowCount, 0);
    EXPECT_EQ(std::string(g_mainState.szFileName), "");
    EXPECT_EQ(fnMainFile()->nFileStyle, FS_NONE);
    EXPECT_EQ(fnMainFile()->lineStore.nLineWidth, 0);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
}

TEST_F(CommandsTest, FailedLoadLeavesNoFile) {
    readFile(szSample);
    // The sample is loaded at this point. A load that fails does not fall back to it: the earlier
    // file is gone as well, and the state is that of a closed file.
    readFile(dir.file("missing.c"));
    EXPECT_EQ(caption(mainWindow()), "Tallyquill");
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
    EXPECT_EQ(std::string(g_mainState.szFilePath), "");
    EXPECT_EQ(g_mainState.bReRead, 0);
    EXPECT_FALSE(TestMessageBoxLog().empty());
}

// The Debug window hears, for the Report window, the memory left at every build or clear of the
// report: Read File's load, Show Report, Close File. A load that fails clears it only through
// its Close File, sent once, a line over 1000 characters included (it used to be sent twice).
TEST_F(CommandsTest, EachBuildOrClearOfTheReportLogsTheMemoryLeftOnce) {
    // The second line has 1001 characters, one more than the limit, so the load fails on its
    // length after a good first line.
    std::string szLong = dir.write("long.c", "int x;\n" + std::string(1001, 'x') + "\n");
    struct {
        const char *szName;
        std::function<void()> fnStep;
    } const steps[] = {
        {"Read File's load", [&] { readFile(szSample); }},
        {"Show Report", [] { command(IDM_SHOWREPORT); }},
        {"Show Report again", [] { command(IDM_SHOWREPORT); }},
        {"Close File", [] { command(IDM_CLOSEFILE); }},
        {"a missing file", [&] { readFile(dir.file("missing.c")); }},
        {"a line over 1000 characters", [&] { readFile(szLong); }},
    };
    // regex_match has to cover the entire entry, so the padding must be exactly 23 blanks and
    // nothing may follow it.
    const std::regex entry("Local Memory left:  [0-9]+ {23}");
    for (const auto &step : steps) {
        SCOPED_TRACE(step.szName);
        // Taken before the step, so that the entries of earlier steps are left out. The window
        // filter below is needed because a load also logs memory for the main window.
        size_t nFrom = TestDebugLog().size();
        step.fnStep();
        std::vector<std::string> entries;
        for (size_t i = nFrom; i < TestDebugLog().size(); i++)
            if (TestDebugLog()[i].nWindow == WINDOW_REPORT)
                entries.push_back(TestDebugLog()[i].szText);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(std::regex_match(entries[0], entry)) << "[" << entries[0] << "]";
    }
    ASSERT_FALSE(TestMessageBoxLog().empty());
    EXPECT_EQ(TestMessageBoxLog().back().szText, "Line too large.");
    EXPECT_EQ(TestMessageBoxLog().back().szCaption, "Tallyquill, linesplit");
    EXPECT_EQ(caption(mainWindow()), "Tallyquill");
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
}

TEST_F(CommandsTest, LineBufferFailureKeepsTheFileLoaded) {
    // The screen line's buffer, line width and 20, made once the load has measured the width.
    FailingMemory fail(0, -1, [](const FailingMemory::Request &r) {
        const LineStore &store = fnMainFile()->lineStore;
        return r.kind == FailingMemory::MALLOC && store.lLineCount == 13 &&
               r.nBytes == (size_t)store.nLineWidth + 20;
    });
    readFile(szSample);
    EXPECT_EQ(fail.refused(), 1);
    ASSERT_FALSE(TestMessageBoxLog().empty());
    const TestMessageBox &box = TestMessageBoxLog().back();
    EXPECT_EQ(box.szText, "Local heap cannot allocate space, pLineBuff.");
    EXPECT_EQ(box.szCaption, "Tallyquill");
    EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(box.hwndOwner, mainWindow());
    // The text was complete before the buffer was asked for, so losing the buffer costs a message
    // and not the file.
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 13);
    EXPECT_EQ(caption(mainWindow()), "sample.c -- analysis via Tallyquill");
    EXPECT_EQ(g_mainState.bReRead, 0);
}

TEST_F(CommandsTest, ReReadKeepsStyleAndSkipsTheSelection) {
    readFile(szSample);
    // An ordinary load of sample.c sets FS_C. Putting another value here makes it visible whether
    // the re-read worked out the style again.
    fnMainFile()->nFileStyle = FS_NONE;
    g_mainState.bReRead = 1;
    useCompanion("#!/bin/sh\nexit 1\n"); // would cancel, were it asked
    command(IDM_READFILE);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 13);
    EXPECT_EQ(fnMainFile()->nFileStyle, FS_NONE);
    // The flag serves one load: it must be down again afterwards, or the next Read File would skip
    // the selection too.
    EXPECT_EQ(g_mainState.bReRead, 0);
}

TEST_F(CommandsTest, ToolbarCommandTogglesTheBand) {
    EXPECT_EQ(g_mainState.bToolbarOn, 1);
    command(IDM_TOOLBAR);
    EXPECT_EQ(g_mainState.bToolbarOn, 0);
    command(IDM_TOOLBAR);
    EXPECT_EQ(g_mainState.bToolbarOn, 1);
    // Switching the band off and on must leave the controls made.
    EXPECT_EQ(g_mainState.bControlsMade, 1);
}

TEST_F(CommandsTest, ToolbarButtonsSendTheirMenuCommands) {
    readFile(szSample);
    // The toolbar's ids differ from the menu's but must have the same effects. Close comes last,
    // since the other two need a loaded file.
    command(IDT_SHOWREPORT);
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, REPORT_LINES);
    fnMaskLines(fnMainFile(), 0, 12);
    command(IDT_CLEARALL);
    EXPECT_EQ(maskedLines(), 0);
    command(IDT_CLOSEFILE);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
}

// The program's own strip, clicked as a person clicks it: every picture is there, and a
// press and release on a button runs the command it stands for.
TEST_F(CommandsTest, ClickingTheToolbarsButtonsRunsTheirCommands) {
    HWND hwndToolbar = g_mainState.hwndToolBar;
    ASSERT_TRUE(IsWindow(hwndToolbar));
    std::vector<HWND> buttons;
    // Walks the direct children of the strip. The handles are kept because the click helper below
    // searches the same list.
    for (HWND hwnd = GetWindow(hwndToolbar, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
        buttons.push_back(hwnd);
    ASSERT_EQ(buttons.size(), 10u);
    for (HWND hwnd : buttons) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        EXPECT_EQ(rc.right, 32);
        EXPECT_EQ(rc.bottom, 32);
        // A drawn picture: something other than the menu colour inside the frame.
        int nDrawn = 0;
        // Leaves out a border two pixels wide and samples the inner 28 by 28, which is 784 pixels.
        // More than 40 of them must differ from the background, so a few stray dots do not pass
        // for a picture.
        for (int y = 2; y < 30; y++)
            for (int x = 2; x < 30; x++)
                nDrawn += TestWindowPixel(hwnd, x, y) != GetSysColor(COLOR_MENU);
        EXPECT_GT(nDrawn, 40);
    }
    auto click = [&](short nCommand) {
        for (HWND hwnd : buttons) {
            // Each button window keeps a pointer to its toolbar entry in its window data, so a
            // button is found by the command it sends and not by its position.
            const auto *pEntry = (const ToolBarEntry *)GetWindowLongPtr(hwnd, BTW_ENTRY);
            if (pEntry->command != nCommand)
                continue;
            bool bReleased = false;
            // The hook is set before the press so that the release can come while messages are
            // being run. It sends one release and returns true; bReleased makes later calls return
            // false, so that they add no further input.
            TestSetIdleHook([&] {
                if (bReleased)
                    return false;
                bReleased = true;
                TestMouse(hwnd, WM_LBUTTONUP, 10, 10);
                return true;
            });
            TestMouse(hwnd, WM_LBUTTONDOWN, 10, 10);
            TestDispatchPending();
            // The hook refers to local variables of this call, so it has to be removed before they
            // go out of scope.
            TestSetIdleHook(nullptr);
            return;
        }
        // Reached when no entry matches, since a match returns from inside the loop. Without it, a
        // missing button would look like a command that had no effect.
        ADD_FAILURE() << "no button sends " << nCommand;
    };
    readFile(szSample);
    SetActiveWindow(mainWindow());
    click(IDT_SHOWREPORT);
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, REPORT_LINES);
    fnMaskLines(fnMainFile(), 0, 12);
    click(IDT_CLEARALL);
    EXPECT_EQ(maskedLines(), 0);
    click(IDT_CLOSEFILE);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 0);
    // Clicking the buttons must not leave the keyboard focus on one of them.
    EXPECT_EQ(GetFocus(), mainWindow());
}

TEST_F(CommandsTest, CharactersTypedIntoTheMainWindowAreIgnored) {
    readFile(szSample);
    EXPECT_EQ(SendMessage(mainWindow(), WM_CHAR, 'x', 0), 0);
    EXPECT_EQ(fnMainFile()->lineStore.lLineCount, 13);
}

// The desktop program takes the rule set from TLYQUILL.INI when it starts.
class ModernRulesStartTest : public CommandsTest {
  protected:
    void startUp() override {
        // The settings file has to exist before the base class starts the program, because the
        // rule set is chosen during start-up.
        dir.write("TLYQUILL.INI", "[Rules]\nrules=modern\n");
        CommandsTest::startUp();
    }
};

TEST_F(ModernRulesStartTest, ReportAndFunctionsCountByTheModernRules) {
    // The double quote inside a character constant must not open a string that swallows the remark
    // after it, and the namespace's brace must not count as a function. That leaves one comment
    // line and one function.
    std::string szFile = dir.write("src/quote.cpp", "namespace demo {\n"
                                                    "char quote() { return '\"'; }\n"
                                                    "// remark\n"
                                                    "}\n");
    readFile(szFile);
    command(IDM_SHOWREPORT);
    std::vector<std::string> lines = reportLines();
    ASSERT_EQ(lines.size(), (size_t)REPORT_LINES);
    EXPECT_EQ(lines[1], "File Style:  C++, modern rules");
    EXPECT_EQ(lines[7], "Comments         1        0        1");
    ASSERT_EQ(fnMainFile()->functionsList.nFunctionCount, 1);
    EXPECT_EQ(std::string(fnMainFile()->functionsList.array_fctn[0]),
              "char quote() { return '\"'; }");
}

// A load split over threads runs out of memory as a serial one does: the user hears of it once,
// whatever the threads met, and the file is closed; a slice that only lost a block still loads.
TEST_F(CommandsTest, ALoadOnThreadsThatRunsOutOfMemoryTellsItOnce) {
    std::string szText;
    for (int i = 0; i < 5000; i++)
        szText += "int v" + std::to_string(i) + " = " + std::to_string(i) + "; /* c */\n";
    std::string szBig = dir.write("big.c", szText);
    // With this tuning a load of the 5000 lines runs in four slices, which nSlicesUsed confirms
    // further down.
    fnMainFile()->tuning = LoadTuning{4, 0};
    struct {
        const char *szName;
        // nSkip requests are let through before the refusals begin, and nTimes is how many are
        // then refused; -1 sets no limit.
        int nSkip, nTimes; // among the text blocks
        std::vector<std::string> boxes;
        LONG lLines;
        const char *szCaption;
    } const cases[] = {
        {"every text block refused", 0, -1, {"Tallyquill: Insufficient memory"}, 0, "Tallyquill"},
        {"the second block refused", 1, 1, {}, 5000, "big.c -- analysis via Tallyquill"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        size_t nFrom = TestMessageBoxLog().size();
        {
            // Refuses aligned requests alone. The block around it ends the refusals before the
            // next load, which needs its memory back.
            FailingMemory fail(c.nSkip, c.nTimes, FailingMemory::kindOf(FailingMemory::ALIGNED));
            readFile(szBig);
            EXPECT_GT(fail.refused(), 0);
        }
        std::vector<std::string> boxes;
        for (size_t i = nFrom; i < TestMessageBoxLog().size(); i++) {
            const TestMessageBox &box = TestMessageBoxLog()[i];
            boxes.push_back(box.szCaption + ": " + box.szText);
            EXPECT_EQ(box.hwndOwner, mainWindow());
        }
        // Compares the complete list, so a second message from another thread would fail the first
        // case, and any message at all would fail the second.
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(fnLineCount(fnMainFile()), c.lLines);
        EXPECT_EQ(caption(mainWindow()), c.szCaption);
        if (c.lLines > 0) {
            // Index 4999 is the last line. Its text shows that the slice that was refused a block
            // still delivered its lines in the right place.
            EXPECT_STREQ(fnLineText(fnMainFile(), 4999), "int v4999 = 4999; /* c */");
        }
        // The next load has all it needs, on threads.
        readFile(szBig);
        EXPECT_EQ(fnMainFile()->nSlicesUsed, 4u);
        EXPECT_EQ(fnLineCount(fnMainFile()), 5000);
        // The count may have grown only by the boxes of the refused load; the good load after it
        // adds none.
        EXPECT_EQ(TestMessageBoxLog().size(), nFrom + c.boxes.size());
    }
}

// The file is the main window's: a new main window starts with one of its own, and between two
// windows there is a file of no lines, so nothing of the last one's report, functions or masks
// is left for the next to find.
TEST_F(CommandsTest, EachMainWindowStartsWithAFileOfItsOwn) {
    readFile(szSample);
    command(IDM_SHOWREPORT);
    fnMaskLines(fnMainFile(), 0, 3);
    ASSERT_EQ(fnMainFile()->reportText.nLineCount, REPORT_LINES);
    ASSERT_GT(fnMainFile()->functionsList.nRowCount, 0);
    SendMessage(mainWindow(), WM_COMMAND, IDM_EXIT, 0);
    // The first pass looks at the state right after the exit, with no main window; the second
    // resets the test platform, starts the program again and repeats the same checks.
    for (bool bStarted : {false, true}) {
        SCOPED_TRACE(bStarted ? "the next main window" : "between the two");
        if (bStarted) {
            TestReset();
            startUp();
        }
        // Fetched anew in each pass, because a pointer kept from before the restart would belong
        // to the earlier state.
        const LoadedFile *pFile = fnMainFile();
        EXPECT_EQ(fnLineCount(pFile), 0);
        EXPECT_EQ(pFile->reportText.nLineCount, 0);
        EXPECT_EQ(pFile->functionsList.nRowCount, 0);
        EXPECT_EQ(pFile->nFileStyle, FS_NONE);
        EXPECT_EQ(pFile->bFunctionsDone, 0);
        EXPECT_TRUE(pFile->diagnostics.empty());
    }
    EXPECT_EQ(fnTextWindowState(WINDOW_REPORT)->lRowCount, 0);
    EXPECT_EQ(fnTextWindowState(WINDOW_FUNCTIONS)->lRowCount, 0);
}

// A source opened through a symbolic link in another folder: the desktop saves its masks beside
// the link under the link's name, and the batch command finds them there, for the file alone
// and in a tree run (JSON), where it once looked beside the link's target and found none.
TEST_F(CommandsTest, ALinkedSourcesMasksAreOneFileForBothPrograms) {
    std::filesystem::create_directories(dir.file("work"));
    std::filesystem::create_symlink(szSample, dir.file("work/link.c"));
    readFile(dir.file("work/link.c"));
    for (LONG l = 0; l < 5; l++)
        fnMainFile()->lineStore.lhpLineInfoArr[l] |= LI_MASKED;
    command(IDM_SAVEGRA);
    ASSERT_TRUE(std::filesystem::exists(dir.file("work/link.GRA")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("src/sample.GRA")));

    struct Case {
        std::string szArgs, szWant;
    };
    const std::vector<Case> cases = {
        {"report --apply-gra '" + dir.file("work/link.c") + "'",
         "All              8        5       13"},
        {"report --json --apply-gra '" + dir.file("work/link.c") + "'", "\"all\":5}}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szArgs);
        // Error output is joined to the normal output, so that a failed run shows its message in
        // the test's report.
        std::string szCommand = "TALLYQUILL_HOME=/nonexistent '" TQ_CLI "' " + c.szArgs + " 2>&1";
        std::string szOut;
        FILE *pPipe = popen(szCommand.c_str(), "r");
        std::array<char, 512> buf;
        size_t n;
        while (pPipe && (n = fread(buf.data(), 1, buf.size(), pPipe)) > 0)
            szOut.append(buf.data(), n);
        ASSERT_TRUE(pPipe);
        // pclose gives the program's exit status, so correct text followed by a failing exit does
        // not pass.
        EXPECT_EQ(pclose(pPipe), 0) << szOut;
        EXPECT_NE(szOut.find(c.szWant), std::string::npos) << szOut;
    }
}
