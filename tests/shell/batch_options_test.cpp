// The batch command reads the options the dialogs write: with the same TLYQUILL.INI it gives the
// report and the lines the desktop program shows, in the Printer Lines mode too.
#include "shell_fixture.h"

#include "model/report.h"
#include "res/advoptions.h"
#include "res/genoptions.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compares two programs that share one directory: the desktop code runs inside the test, and the
// batch command runs as a child process. Options set in the dialog can reach the child only
// through the INI file in that directory.
class BatchOptionsTest : public ShellTest {
  protected:
    std::string szSource;

    void SetUp() override {
        // The device entry holds the printer's name, driver and port, the port being a file in the
        // test's directory. It is written ahead of the base SetUp so that it exists before
        // anything there runs.
        dir.write("WIN.INI", "[windows]\ndevice=Default PDF,PDF," + dir.file("default.pdf") + "\n");
        ShellTest::SetUp();
        std::string szText = "/* a long comment line that a narrow page has to wrap once or "
                             "twice over, to see the pieces counted */\n";
        // Each round adds a statement and an empty line, which makes 281 lines with the comment,
        // enough for several pages. The leading tab makes the tab width visible.
        for (int i = 1; i <= 140; i++)
            szText += "\tint item" + std::to_string(i) + " = " + std::to_string(i) + ";\n\n";
        szSource = dir.write("src/wide.c", szText);
    }

    // Runs the batch command and returns its output line by line. Error output is merged in, so
    // messages can be checked as well. The exit status is not reported, and a failed popen gives
    // no lines.
    std::vector<std::string> cli(const std::string &szArgs) const {
        std::string szCommand =
            "TALLYQUILL_HOME='" + dir.path() + "' '" TQ_CLI "' " + szArgs + " 2>&1";
        std::vector<std::string> lines;
        FILE *pPipe = popen(szCommand.c_str(), "r");
        std::array<char, 2048> buf;
        while (pPipe && fgets(buf.data(), (int)buf.size(), pPipe)) {
            std::string szLine = buf.data();
            if (!szLine.empty() && szLine.back() == '\n')
                szLine.pop_back();
            lines.push_back(szLine);
        }
        if (pPipe)
            pclose(pPipe);
        return lines;
    }

    // Has the shell build the report and then copies its lines out of the main file's record, in a
    // form that compares directly with the output of cli.
    static std::vector<std::string> desktopReport() {
        command(IDM_SHOWREPORT);
        std::vector<std::string> lines;
        for (WORD i = 0; i < fnMainFile()->reportText.nLineCount; i++)
            lines.push_back(fnMainFile()->reportText.szLines[i]);
        return lines;
    }

    // The user sets options in General Options, answering OK to the question.
    static void setOptions(std::function<void(HWND)> fnUser) {
        // Both answers and the dialog's script are registered before the command is sent.
        TestScriptMessageBoxes({IDOK, IDOK});
        TestScriptDialog(GENOPTIONS_TEMPLATE, [=](HWND hDlg) {
            fnUser(hDlg);
            TestDispatchPending();
            TestPressButton(hDlg, IDOK);
        });
        command(IDM_GENOPTIONS);
        TestDispatchPending();
    }
};

} // namespace

TEST_F(BatchOptionsTest, FileLinesWithTheDialogsOptions) {
    readFile(szSource);
    setOptions([](HWND hDlg) {
        TestTypeText(hDlg, IDC_GO_TABS, "3");
        TestPressButton(hDlg, IDC_GO_LINENUM);
    });
    ASSERT_EQ(g_mainState.settings.nTabs, 3);
    std::vector<std::string> lines = cli("lines '" + szSource + "'");
    ASSERT_GT(lines.size(), 2u);
    // The first line is the long comment, so the second holds item1, with its tab expanded to the
    // width of 3 just chosen.
    EXPECT_EQ(lines[1], "P 0000    int item1 = 1;");
    EXPECT_EQ(cli("report '" + szSource + "'"), desktopReport());
}

TEST_F(BatchOptionsTest, PrinterLinesAreCountedPageByPageAsOnTheDesktop) {
    readFile(szSource);
    setOptions([](HWND hDlg) {
        TestPressButton(hDlg, SL_PRINTER_LINES);
        TestPressButton(hDlg, VS_150);
        // The wide margin leaves less room for text than the default of 0.60, so the long comment
        // line has to wrap.
        TestTypeText(hDlg, IDC_GO_MARGINLR, "1.9");
        TestPressButton(hDlg, OA_RIGHT);
    });
    ASSERT_EQ(g_mainState.settings.nScrLineStyle, SL_PRINTER_LINES);
    std::vector<std::string> desktop = desktopReport();
    ASSERT_GT(desktop.size(), 8u);
    EXPECT_NE(desktop[2].find("Pages 1 through"), std::string::npos) << desktop[2];
    // A report of a single page would not show that pages are counted alike, so more than one is
    // required.
    EXPECT_NE(desktop[2], "Report on:   Pages 1 through 1");
    EXPECT_EQ(cli("report '" + szSource + "'"), desktop);

    // The page limits chosen in the dialog, and --pages, count the same pages.
    TestScriptDialog(RPTPAGELIMS_TEMPLATE, [](HWND hDlg) {
        // Typed in the wrong order on purpose: the dialog exchanges them, so they match 2-3. The
        // limits are not kept in the INI file, hence the batch command gets them as an argument.
        TestTypeText(hDlg, IDC_RPL_FIRST, "3");
        TestTypeText(hDlg, IDC_RPL_LAST, "2");
        TestPressButton(hDlg, IDOK);
    });
    command(IDM_RPTPAGELIMS);
    std::vector<std::string> pages = desktopReport();
    EXPECT_EQ(pages[2], "Report on:   Pages 2 through 3");
    EXPECT_EQ(cli("report '" + szSource + "' --pages 2-3"), pages);
}

// No options were stored in this test's directory, so the batch command runs with file lines, the
// default, and refuses the page range.
TEST_F(BatchOptionsTest, PagesForTheReportOnlyWithPrinterLines) {
    std::vector<std::string> out = cli("report '" + szSource + "' --pages 1-2");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "tallyquill-cli: --pages with report needs the Printer Lines mode "
                      "(scrlinestylflag=141) (try --help)");
}
