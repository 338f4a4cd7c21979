// The General Options dialog as the user fills it in, what it writes to TLYQUILL.INI, and
// command 161 acting on the change flags.
#include "shell_fixture.h"

#include "model/commands.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "print/metrics.h"
#include "res/genoptions.h"
#include "settings/store.h"
#include "shell/fileview.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Compared whole with the box text; the line breaks here are \r\n, unlike the \n\r of the message
// about pages.
#define REREAD_QUESTION                                                                            \
    "In this case changing margins, tabs, screen\r\nline style or the inclusion of line "          \
    "numbers\r\nmeans the file must be read in again."

// Drives the General Options dialog through run(), which scripts the user's actions, sends
// IDM_GENOPTIONS and keeps the dialog's result. Tests then compare g_mainState.settings, the
// change flags and the INI file with what the user did.
class GenOptionsTest : public ShellTest {
  protected:
    // No test expects -2, so a dialog that never ran cannot pass for one ended by Cancel (0) or OK
    // (1).
    int nResult = -2;

    // The user does fnUser in the dialog and presses OK; the re-read question, if any, is
    // answered nAnswer.
    void run(std::function<void(HWND)> fnUser, int nAnswer = IDOK, int nButton = IDOK) {
        TestScriptMessageBoxes({nAnswer});
        // The script is queued before the command because the command returns only when the dialog
        // is closed. It captures by value, as the dialog calls it later.
        TestScriptDialog(GENOPTIONS_TEMPLATE, [=](HWND hDlg) {
            fnUser(hDlg);
            // Lets messages posted by the user's actions be handled before the closing button is
            // pressed.
            TestDispatchPending();
            EXPECT_TRUE(TestPressButton(hDlg, nButton));
        });
        command(IDM_GENOPTIONS);
        // A failed ASSERT leaves run() but not the calling test; nResult then keeps its earlier
        // value.
        ASSERT_FALSE(TestDialogLog().empty());
        nResult = TestDialogLog().back().nResult;
    }

    std::string ini() const { return dir.read(INI_FILE); }

    static int iniInt(const char *szSection, const char *szKey) {
        return (int)GetPrivateProfileInt(szSection, szKey, -1, INI_FILE);
    }

    // A missing key reads as "(none)", which no margin text can equal, so a value that was not
    // written is told from a zero one.
    static std::string iniText(const char *szSection, const char *szKey) {
        char sz[64];
        GetPrivateProfileString(szSection, szKey, "(none)", sz, sizeof sz, INI_FILE);
        return sz;
    }

    // Names the raised flags in the order of the table, not the order of the user's clicks, each
    // followed by a blank. Changed tabs that need a re-read give "tabs reread ", and no change
    // gives an empty string.
    static std::string flags() {
        const OptionChanges &c = g_mainState.changes;
        std::string sz;
        struct {
            WORD bFlag;
            const char *szName;
        } const all[] = {
            {c.bChgSpacing, "spacing "}, {c.bChgStyle, "style "},     {c.bChgTabs, "tabs "},
            {c.bChgScrLine, "scrline "}, {c.bChgTwoLine, "twoline "}, {c.bChgMargins, "margins "},
            {c.bChgOrphan, "orphan "},   {c.bChgLineNum, "linenum "}, {c.bReRead, "reread "}};
        for (const auto &f : all)
            if (f.bFlag)
                sz += f.szName;
        return sz;
    }

    static std::vector<std::string> boxTexts() {
        std::vector<std::string> v;
        for (const TestMessageBox &box : TestMessageBoxLog())
            v.push_back(box.szText);
        return v;
    }

    static std::string field(HWND hDlg, int nId) {
        char sz[600];
        GetDlgItemText(hDlg, nId, sz, sizeof sz);
        return sz;
    }

    // Walks the ids upwards, so expected lists must be in ascending order. The line number box is
    // skipped because it is a check box that tests look at separately.
    static std::vector<int> checkedRadios(HWND hDlg) {
        std::vector<int> v;
        for (int nId = 110; nId <= 191; nId++)
            if (nId != IDC_GO_LINENUM && IsDlgButtonChecked(hDlg, nId) == BST_CHECKED)
                v.push_back(nId);
        return v;
    }
};

// Returns the action for run() to carry out once the dialog is open. Id and text are captured by
// value, since the arguments are gone by then.
std::function<void(HWND)> type(int nId, const std::string &szText) {
    return [=](HWND hDlg) { EXPECT_TRUE(TestTypeText(hDlg, nId, szText)); };
}

std::function<void(HWND)> press(int nId) {
    return [=](HWND hDlg) { EXPECT_TRUE(TestPressButton(hDlg, nId)); };
}

std::function<void(HWND)> nothing() {
    return [](HWND) {};
}

} // namespace

TEST_F(GenOptionsTest, TheDialogShowsTheSettingsWithTheFocusOnTheScreenLines) {
    struct {
        const char *szName;
        Settings settings;
        short nFileStyle; // the loaded file's
        // The file style button comes from nFileStyle, not from the settings. That is why the
        // hand-edited case still checks 132 while its other values match no button.
        std::vector<int> radios;
        // Checked for 120 alone: 121 and the hand-edited 125 both leave the box clear.
        bool bLineNum;
        // Margins are shown rounded to two decimals, 1.006 as 1.01 and 0.004 as 0.00, while the
        // tab count is shown as stored, even -4.
        const char *szTB, *szLR, *szTabs;
    } const cases[] = {
        {"the defaults",
         {220, 110, 120, 140, 150, 190, 8, 210, 0.80, 0.60, 1, 1, 0, RS_CLASSIC},
         132,
         {110, 132, 140, 150, 190},
         true,
         "0.80",
         "0.60",
         "8"},
        {"every other choice, margins with more decimals than shown",
         {220, 113, 121, 141, 151, 191, 3, 210, 1.006, 0.004, 1, 1, 0, RS_CLASSIC},
         131,
         {113, 131, 141, 151, 191},
         false,
         "1.01",
         "0.00",
         "3"},
        {"hand-edited values check nothing and show what they are",
         {220, 119, 125, 139, 152, 195, -4, 210, 0.8, 0.6, 1, 1, 0, RS_CLASSIC},
         132,
         {132},
         false,
         "0.80",
         "0.60",
         "-4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        g_mainState.settings = c.settings;
        fnMainFile()->nFileStyle = c.nFileStyle;
        run(
            [&](HWND hDlg) {
                EXPECT_EQ(checkedRadios(hDlg), c.radios);
                EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_GO_LINENUM) == BST_CHECKED, c.bLineNum);
                EXPECT_EQ(field(hDlg, IDC_GO_MARGINTB), c.szTB);
                EXPECT_EQ(field(hDlg, IDC_GO_MARGINLR), c.szLR);
                EXPECT_EQ(field(hDlg, IDC_GO_TABS), c.szTabs);
                for (int nId : {IDC_GO_MARGINTB, IDC_GO_MARGINLR, IDC_GO_TABS}) {
                    // EM_GETSEL packs the start in the low word and the end in the high word. From
                    // 0 to the text's length means the whole field is selected, so typing replaces
                    // it.
                    LRESULT nSel = SendDlgItemMessage(hDlg, nId, EM_GETSEL, 0, 0);
                    EXPECT_EQ(LOWORD(nSel), 0) << nId;
                    EXPECT_EQ(HIWORD(nSel), field(hDlg, nId).size()) << nId;
                }
                // Button ids double as setting values, so the style in force names the button that
                // should have the focus. The hand-edited 139 has no button, and then any focus
                // will do.
                HWND hwndScrLine = GetDlgItem(hDlg, c.settings.nScrLineStyle);
                if (hwndScrLine) {
                    EXPECT_EQ(GetFocus(), hwndScrLine);
                } else {
                    EXPECT_NE(GetFocus(), nullptr);
                }
            },
            IDOK, IDCANCEL);
        EXPECT_EQ(nResult, 0);
    }
}

TEST_F(GenOptionsTest, ARadioButtonIsCheckedWithinItsGroupOnly) {
    run(
        [](HWND hDlg) {
            // 113 and 130 come last and must displace 112 and 131 within their own groups, leaving
            // 141, 151 and 191 from the other groups checked.
            for (int nId : {112, 131, 141, 151, 191, 113, 130})
                TestPressButton(hDlg, nId);
            TestDispatchPending();
            EXPECT_EQ(checkedRadios(hDlg), (std::vector<int>{113, 130, 141, 151, 191}));
        },
        IDOK, IDCANCEL);
}

// One row of the table below: the starting screen line style, what the user does, whether the
// re-read question must appear and how it is answered, then the expected dialog result, flags and
// state.
struct EditCase {
    const char *szName;
    short nScrLine; // the screen lines in force
    std::function<void(HWND)> fnUser;
    bool bAsked;
    int nAnswer;
    int nResult;
    const char *szFlags;
    std::function<void()> fnCheck; // the settings and the file afterwards
};

TEST_F(GenOptionsTest, EachChangeIsAppliedFlaggedAndWrittenAfterTheQuestionWhereOneIsDue) {
    // Gives -1 for a missing key, which is how the unchanged tab count is shown not to have been
    // written.
    auto iniOf = [](const char *szSection, const char *szKey) {
        return (int)GetPrivateProfileInt(szSection, szKey, -1, INI_FILE);
    };
    auto textOf = [](const char *szSection, const char *szKey) {
        char sz[64];
        GetPrivateProfileString(szSection, szKey, "(none)", sz, sizeof sz, INI_FILE);
        return std::string(sz);
    };
    // Tabs, screen line style, and in Printer Lines also margins and line numbers, bring up the
    // question; spacing, file style, function top and orphans do not. For the field limit, the
    // first nine characters of "1.0000000009" are "1.0000000", so the margin is exactly 1.0.
    const EditCase cases[] = {
        {"spacing alone in File Lines asks nothing", 140, press(112), false, IDOK, 1, "spacing ",
         [&] {
             EXPECT_EQ(g_mainState.settings.nSpacing, 112);
             EXPECT_EQ(iniOf("VertSpace", "spacing"), 112);
         }},
        {"margins in File Lines ask nothing, and both are written", 140,
         type(IDC_GO_MARGINTB, "1.5"), false, IDOK, 1, "margins ",
         [&] {
             EXPECT_EQ(g_mainState.settings.dMarginTB, 1.5);
             EXPECT_EQ(textOf("Margins", "margintb"), "1.50");
             // This margin was not touched, yet it is written along with the other: the two share
             // one change flag.
             EXPECT_EQ(textOf("Margins", "marginlr"), "0.60");
         }},
        {"line numbers in File Lines ask nothing", 140, press(IDC_GO_LINENUM), false, IDOK, 1,
         "linenum ",
         [&] {
             EXPECT_EQ(g_mainState.settings.nLineNum, 121);
             EXPECT_EQ(iniOf("LineNum", "linenumflag"), 121);
         }},
        {"margins in Printer Lines ask first", 141, type(IDC_GO_MARGINLR, "1"), true, IDOK, 1,
         "margins reread ", [&] { EXPECT_EQ(g_mainState.settings.dMarginLR, 1.0); }},
        {"line numbers in Printer Lines ask first", 141, press(IDC_GO_LINENUM), true, IDOK, 1,
         "linenum reread ", [&] { EXPECT_EQ(g_mainState.settings.nLineNum, 121); }},
        {"switching to Printer Lines asks", 140, press(141), true, IDOK, 1, "scrline reread ",
         [&] {
             EXPECT_EQ(g_mainState.settings.nScrLineStyle, 141);
             EXPECT_EQ(iniOf("ScrLineStyle", "scrlinestylflag"), 141);
         }},
        {"the same spaces per tab after a blank is no change", 140, type(IDC_GO_TABS, " 8"), false,
         IDOK, 1, "", [&] { EXPECT_EQ(iniOf("Tabs", "tabsflag"), -1); }},
        {"0 spaces per tab asks and stores 1", 140, type(IDC_GO_TABS, "0"), true, IDOK, 1,
         "tabs reread ",
         [&] {
             // A stored count lies between 1 and 16: 0 is raised to 1 here, and the next two rows
             // bring both 40 and -3 to 16.
             EXPECT_EQ(g_mainState.settings.nTabs, 1);
             EXPECT_EQ(iniOf("Tabs", "tabsflag"), 1);
         }},
        {"40 spaces per tab store 16", 140, type(IDC_GO_TABS, "40"), true, IDOK, 1, "tabs reread ",
         [&] { EXPECT_EQ(g_mainState.settings.nTabs, 16); }},
        {"-3 spaces per tab store 16", 140, type(IDC_GO_TABS, "-3"), true, IDOK, 1, "tabs reread ",
         [&] { EXPECT_EQ(g_mainState.settings.nTabs, 16); }},
        {"a number stops at the first other character", 140, type(IDC_GO_TABS, "4x2"), true, IDOK,
         1, "tabs reread ", [&] { EXPECT_EQ(g_mainState.settings.nTabs, 4); }},
        {"text that is no number is 0", 140,
         [](HWND hDlg) { TestTypeText(hDlg, IDC_GO_MARGINTB, "abc"); }, false, IDOK, 1, "margins ",
         [&] {
             // Text without a leading number is taken as 0 and accepted as a margin, with no
             // message to the user.
             EXPECT_EQ(g_mainState.settings.dMarginTB, 0.0);
             EXPECT_EQ(textOf("Margins", "margintb"), "0.00");
         }},
        {"only nine characters of a field are read", 140, type(IDC_GO_MARGINTB, "1.0000000009"),
         false, IDOK, 1, "margins ", [&] { EXPECT_EQ(g_mainState.settings.dMarginTB, 1.0); }},
        {"file style, Function Top and orphans, the style not written", 140,
         [](HWND hDlg) {
             TestPressButton(hDlg, FS_FORTRAN);
             TestPressButton(hDlg, FT_TWO_LINES);
             TestPressButton(hDlg, OA_RIGHT);
         },
         false, IDOK, 1, "style twoline orphan ",
         [&] {
             // The file style belongs to the loaded file and not to the settings, so it is checked
             // there and has no INI key to look up.
             EXPECT_EQ(fnMainFile()->nFileStyle, FS_FORTRAN);
             EXPECT_EQ(g_mainState.settings.nTwoLine, FT_TWO_LINES);
             EXPECT_EQ(g_mainState.settings.nOrphanAdjust, OA_RIGHT);
             EXPECT_EQ(iniOf("TwoLineTop", "twolineflag"), 151);
             EXPECT_EQ(iniOf("OrphanAdj", "orphanadjustflag"), 191);
         }},
        {"Cancel in the question applies nothing, not even what needs no re-read", 140,
         [](HWND hDlg) {
             // In File Lines neither spacing nor line numbers would ask; the tab count does.
             // Refusing the question must drop all three changes, so the question has to come
             // before anything is applied.
             TestPressButton(hDlg, 113);
             TestPressButton(hDlg, IDC_GO_LINENUM);
             TestTypeText(hDlg, IDC_GO_TABS, "4");
         },
         true, IDCANCEL, 0, "",
         [&] {
             EXPECT_EQ(g_mainState.settings.nSpacing, 110);
             EXPECT_EQ(g_mainState.settings.nLineNum, 120);
             EXPECT_EQ(g_mainState.settings.nTabs, 8);
         }},
        {"OK with nothing changed", 140, nothing(), false, IDOK, 1, "", [] {}},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.szName);
        // Every row starts afresh: no INI file, default settings, no file style. The row's screen
        // line style goes in after the defaults, which would otherwise overwrite it.
        std::remove(dir.file(INI_FILE).c_str());
        fnDefaultSettings(&g_mainState.settings);
        fnMainFile()->nFileStyle = FS_NONE;
        g_mainState.settings.nScrLineStyle = c.nScrLine;
        // The message log grows from row to row, so only boxes added after this point belong to
        // the current one.
        size_t nBoxes = TestMessageBoxLog().size();
        run(c.fnUser, c.nAnswer);
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(flags(), c.szFlags);
        std::vector<std::string> asked;
        for (size_t i = nBoxes; i < TestMessageBoxLog().size(); i++)
            asked.push_back(TestMessageBoxLog()[i].szText);
        EXPECT_EQ(asked, c.bAsked ? std::vector<std::string>{REREAD_QUESTION}
                                  : std::vector<std::string>{});
        if (c.bAsked) {
            const TestMessageBox &box = TestMessageBoxLog().back();
            EXPECT_EQ(box.hwndOwner, mainWindow());
            EXPECT_EQ(box.uButtons, (UINT)MB_OKCANCEL);
            EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
        }
        // Result 0 means nothing was accepted, so not even an empty section may have been written.
        if (c.nResult == 0) {
            EXPECT_EQ(ini(), "");
        }
        c.fnCheck();
    }
}

TEST_F(GenOptionsTest, AMarginWithMoreDecimalsThanShownCountsAsChangedWhenConfirmed) {
    dir.write(INI_FILE, "[Margins]\nmargintb=0.806\nmarginlr=0.6\n");
    Settings_LoadOptions(&g_mainState.settings);
    // The user touches nothing, but the field shows 0.806 as 0.81, and OK compares the 0.81 it
    // reads back with the stored 0.806.
    run(nothing());
    EXPECT_EQ(flags(), "margins ");
    EXPECT_EQ(g_mainState.settings.dMarginTB, 0.81);
    EXPECT_EQ(iniText("Margins", "margintb"), "0.81");
    // Stored as 0.6 before and written again as 0.60, although its value is the same.
    EXPECT_EQ(iniText("Margins", "marginlr"), "0.60");
}

TEST_F(GenOptionsTest, EverythingChangedIsWrittenInTheOrderItIsApplied) {
    // The clicks are deliberately in another order than the flags and the sections, so neither
    // result can come from the order of input.
    run([](HWND hDlg) {
        TestPressButton(hDlg, IDC_GO_LINENUM);
        TestTypeText(hDlg, IDC_GO_TABS, "4");
        TestPressButton(hDlg, FS_C);
        TestPressButton(hDlg, VS_200);
        TestPressButton(hDlg, SL_PRINTER_LINES);
        TestPressButton(hDlg, FT_TWO_LINES);
        TestTypeText(hDlg, IDC_GO_MARGINLR, "0.5");
        TestPressButton(hDlg, OA_RIGHT);
    });
    EXPECT_EQ(flags(), "spacing style tabs scrline twoline margins orphan linenum reread ");
    // The file starts out absent, so new sections line up in the order they were written. The file
    // style raises its flag but leaves no section. Lookups elsewhere spell this one VertSpace,
    // which works because profile names are matched without regard to case.
    EXPECT_EQ(ini(), "[OrphanAdj]\norphanadjustflag=191\n\n"
                     "[Margins]\nmargintb=0.80\nmarginlr=0.50\n\n"
                     "[TwoLineTop]\ntwolineflag=151\n\n"
                     "[ScrLineStyle]\nscrlinestylflag=141\n\n"
                     "[Vertspace]\nspacing=113\n\n"
                     "[Tabs]\ntabsflag=4\n\n"
                     "[LineNum]\nlinenumflag=121\n");
}

TEST_F(GenOptionsTest, CancelChangesNothing) {
    run(
        [](HWND hDlg) {
            TestPressButton(hDlg, VS_150);
            // Would bring up the re-read question on OK; with Cancel not even the question may
            // appear.
            TestPressButton(hDlg, SL_PRINTER_LINES);
            TestTypeText(hDlg, IDC_GO_TABS, "3");
        },
        IDOK, IDCANCEL);
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(flags(), "");
    EXPECT_TRUE(TestMessageBoxLog().empty());
    EXPECT_EQ(g_mainState.settings.nSpacing, 110);
    EXPECT_EQ(g_mainState.settings.nScrLineStyle, 140);
    EXPECT_EQ(ini(), "");
}

// ---- Command 161 ----------------------------------------------------------------------------

class GenOptionsCommandTest : public GenOptionsTest {
  protected:
    std::string szSource;

    void SetUp() override {
        GenOptionsTest::SetUp();
        std::string szText;
        // The leading tab makes the tab setting visible in the stored text, and 150 lines leave
        // room to scroll and to fill more than one page.
        for (int i = 1; i <= 150; i++)
            szText += "\tint item" + std::to_string(i) + ";\n";
        szSource = dir.write("src/demo.c", szText);
        // Names a printer before the file is read, so that page metrics can be had when a test
        // switches to Printer Lines.
        dir.write("WIN.INI", "[windows]\ndevice=Default PDF,PDF," + dir.file("default.pdf") + "\n");
        readFile(szSource);
        for (int i = 0; i < 40; i++)
            SendMessage(mainWindow(), WM_VSCROLL, SB_LINEDOWN, 0);
        TestDispatchPending();
        ASSERT_EQ(g_mainState.fileView.lTopLine, 40);
    }
};

TEST_F(GenOptionsCommandTest, AChangeThatNeedsAReReadReadsTheSameFileAgainInPlace) {
    size_t nCompanions = TestWinExecLog().size();
    run(type(IDC_GO_TABS, "2"));
    // The flag in g_mainState.changes stays up to tell what the last dialog changed;
    // g_mainState.bReRead is a separate one and is down again once the file has been read.
    EXPECT_EQ(flags(), "tabs reread ");
    // Read File was posted; it runs once the dialog's command is over.
    EXPECT_STREQ(fnLineText(fnMainFile(), 0), "  int item1;");
    EXPECT_EQ(TestWinExecLog().size(), nCompanions);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 40);
    EXPECT_FALSE(g_mainState.bReRead);
    EXPECT_EQ(fnLineCount(fnMainFile()), 150);
}

TEST_F(GenOptionsCommandTest, SpacingAloneOnlyRemeasuresTheView) {
    WORD nPitch = g_mainState.fileView.nLinePitch;
    run(press(VS_200));
    EXPECT_EQ(g_mainState.fileView.nLinePitch,
              fnLinePitch(VS_200, g_mainState.screenFont.nLineHeight));
    EXPECT_GT(g_mainState.fileView.nLinePitch, nPitch);
    EXPECT_TRUE(boxTexts().empty());
    // Spacing in File Lines affects the view alone, so no report text may have been built. A
    // change of style, in the next test, does build it.
    EXPECT_EQ(fnMainFile()->reportText.nLineCount, 0);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 40);
}

TEST_F(GenOptionsCommandTest, AStyleChangeShowsTheFunctionsAndTheReportInThatStyle) {
    run(press(FS_FORTRAN));
    EXPECT_EQ(fnMainFile()->nFileStyle, FS_FORTRAN);
    EXPECT_TRUE(fnMainFile()->bFunctionsDone);
    EXPECT_GT(fnMainFile()->reportText.nLineCount, 0);
    // Every line of the C file starts with a tab made blanks: FORTRAN takes none as comment.
    EXPECT_EQ(fnLineCategory(fnMainFile()->lineStore.lhpLineInfoArr[0], FS_FORTRAN), LC_PROGRAM);
}

TEST_F(GenOptionsCommandTest, SpacingInPrinterLinesWarnsThatPagesMayHaveChanged) {
    // The switch itself asks and reads the file again, which gives the page count that the spacing
    // change is measured against.
    run(press(SL_PRINTER_LINES));
    ASSERT_EQ(g_mainState.settings.nScrLineStyle, SL_PRINTER_LINES);
    WORD nPages = g_mainState.pageMetrics.nPageCount;
    ASSERT_GT(nPages, 1);
    // Both report limits are put on the last page, the place where a changed page count would be
    // most likely to move them.
    g_mainState.settings.nRptFirstPage = nPages;
    g_mainState.settings.nRptLastPage = nPages;
    size_t nBoxes = TestMessageBoxLog().size();
    run(press(VS_200));
    EXPECT_EQ(flags(), "spacing ");
    EXPECT_GT(g_mainState.pageMetrics.nPageCount, nPages);
    // One new box, the notice about pages. Spacing needs no re-read even in Printer Lines, so the
    // question does not appear.
    ASSERT_EQ(TestMessageBoxLog().size(), nBoxes + 1);
    EXPECT_EQ(TestMessageBoxLog().back().szText,
              "Pages may have changed. Make sure that you \n\rare satisfied with pages chosen "
              "for the report \n\rin the Report window.");
    EXPECT_GT(fnMainFile()->reportText.nLineCount, 0);
    // Twice the spacing, fewer lines a page, more pages: the limits stay where they were.
    EXPECT_EQ(g_mainState.settings.nRptLastPage, nPages);
}

TEST_F(GenOptionsCommandTest, CancelLeavesTheViewAsItWas) {
    WORD nPitch = g_mainState.fileView.nLinePitch;
    run(press(VS_200), IDOK, IDCANCEL);
    EXPECT_EQ(flags(), "");
    EXPECT_EQ(g_mainState.fileView.nLinePitch, nPitch);
    // A bottom of 0 means an empty invalid rectangle: the cancelled dialog left nothing of the
    // main window to repaint.
    EXPECT_EQ(TestInvalidRect(mainWindow()).bottom, 0);
}

TEST_F(GenOptionsCommandTest, WithoutAFileAReReadReadsNothing) {
    command(IDM_CLOSEFILE);
    size_t nBoxes = TestMessageBoxLog().size();
    // The question depends on the setting and not on a file being loaded, so it is asked here too
    // and answered with OK.
    run(type(IDC_GO_TABS, "4"));
    EXPECT_EQ(g_mainState.settings.nTabs, 4);
    // Only the question: no message about a file that is not there.
    EXPECT_EQ(TestMessageBoxLog().size(), nBoxes + 1);
    // The request must be cleared even though nothing was read; left standing, it would still be
    // there for the next file opened.
    EXPECT_FALSE(g_mainState.bReRead);
    EXPECT_EQ(fnLineCount(fnMainFile()), 0);
}
