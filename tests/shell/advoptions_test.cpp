// Advanced Options (the GDI version of the shading on paper), the report page limits dialog,
// and commands 162 and 67.
#include "shell_fixture.h"

#include "model/options.h"
#include "print/metrics.h"
#include "res/advoptions.h"
#include "settings/optiondlgs.h"
#include "settings/store.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Adds to the shell fixture a way to run one dialog with scripted input and get its result. It
// also keeps the global page metrics, since the page limits test overwrites the page count.
class AdvOptionsTest : public ShellTest {
  protected:
    PageMetrics saved;
    void SetUp() override {
        ShellTest::SetUp();
        saved = g_mainState.pageMetrics;
    }
    // The metrics go back before the base class tears down, so its code sees the values that its
    // own SetUp left.
    void TearDown() override {
        g_mainState.pageMetrics = saved;
        ShellTest::TearDown();
    }

    std::string ini() const { return dir.read(INI_FILE); }

    // Runs the dialog that a command opens. The user's actions are scripted first, then the
    // command is sent, and the result is taken from the dialog log. If the log has not grown, no
    // dialog was logged and the answer is -2, which differs from the 1 and 0 that the tests expect
    // for OK and Cancel.
    static int dialog(const char *szTemplate, WORD nCommand, std::function<void(HWND)> fnUser) {
        TestScriptDialog(szTemplate, [=](HWND hDlg) {
            fnUser(hDlg);
            TestDispatchPending();
        });
        size_t n = TestDialogLog().size();
        command(nCommand);
        return TestDialogLog().size() > n ? TestDialogLog().back().nResult : -2;
    }

    // Returns at most 63 characters, as the buffer also holds the terminator.
    static std::string field(HWND hDlg, int nId) {
        char sz[64];
        GetDlgItemText(hDlg, nId, sz, sizeof sz);
        return sz;
    }
};

} // namespace

// OK writes the key even if nothing was pressed, while Cancel leaves the file absent and the
// setting as it was. A version without a button, such as 213, is kept and written back unchanged.
TEST_F(AdvOptionsTest, OkWritesTheVersionEvenWhenUnchanged) {
    struct {
        const char *szName;
        short nSetting;
        int nPress; // 0: none
        int nButton;
        int nResult;
        short nWant;
        const char *szIni;
    } const cases[] = {
        {"unchanged", GDI_VERSION1, 0, IDOK, 1, 210, "[PrntrGDIVer]\nversion=210\n"},
        {"changed", GDI_VERSION1, GDI_VERSION2, IDOK, 1, 211, "[PrntrGDIVer]\nversion=211\n"},
        {"back again", GDI_VERSION2, GDI_VERSION1, IDOK, 1, 210, "[PrntrGDIVer]\nversion=210\n"},
        {"hand-edited and kept", 213, 0, IDOK, 1, 213, "[PrntrGDIVer]\nversion=213\n"},
        {"cancelled", GDI_VERSION1, GDI_VERSION2, IDCANCEL, 0, 210, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        // Each case starts without a file, so the expected text can only come from its own OK, and
        // the cancelled case can expect none.
        std::remove(dir.file(INI_FILE).c_str());
        g_mainState.settings.nGdiVersion = c.nSetting;
        std::vector<int> checked;
        HWND hwndFocus = nullptr, hwndWant = nullptr;
        int nResult = dialog(ADVOPTIONS_TEMPLATE, IDM_ADVOPTIONS, [&](HWND hDlg) {
            for (int nId : {GDI_VERSION1, GDI_VERSION2})
                if (IsDlgButtonChecked(hDlg, nId) == BST_CHECKED)
                    checked.push_back(nId);
            hwndFocus = GetFocus();
            // The radio buttons use the version numbers as their control ids. 210 therefore finds
            // its button, while 213 finds none and gives a null handle, which selects the second
            // set of checks below.
            hwndWant = GetDlgItem(hDlg, c.nSetting);
            if (c.nPress)
                TestPressButton(hDlg, c.nPress);
            TestDispatchPending();
            TestPressButton(hDlg, c.nButton);
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(g_mainState.settings.nGdiVersion, c.nWant);
        EXPECT_EQ(ini(), c.szIni);
        if (hwndWant) {
            EXPECT_EQ(checked, std::vector<int>{c.nSetting});
            EXPECT_EQ(hwndFocus, hwndWant);
        } else {
            EXPECT_TRUE(checked.empty());
            // With no button to check, the focus must still land on some control.
            EXPECT_NE(hwndFocus, nullptr);
        }
    }
}

// Limits in the wrong order are exchanged and then brought into the range 1 to the page count: 5
// and 2 become 2 and 5, and 7 and 9 of 3 pages both become 3. With no pages the upper bound wins
// over the 1, and both are 0.
TEST(PageLimitsTest, ExchangedThenBetweenOneAndThePageCount) {
    struct {
        const char *szName;
        WORD nFirst, nLast, nPages;
        WORD nWantFirst, nWantLast;
    } const cases[] = {
        {"5 and 2 are exchanged", 5, 2, 9, 2, 5},
        {"both beyond the count", 7, 9, 3, 3, 3},
        {"0 is page 1", 0, 0, 4, 1, 1},
        {"65535 is the last page", 1, 65535, 6, 1, 6},
        {"no pages", 1, 1, 0, 0, 0},
        {"in range", 2, 3, 4, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        WORD nFirst = c.nFirst, nLast = c.nLast;
        fnClampPageLimits(&nFirst, &nLast, c.nPages);
        EXPECT_EQ(nFirst, c.nWantFirst);
        EXPECT_EQ(nLast, c.nWantLast);
    }
}

// The typed text becomes a 16-bit number before it is limited: "-1" wraps to 65535 and ends as
// page 4 of 4, while "x" and an empty field give 0 and so page 1.
TEST_F(AdvOptionsTest, PageLimitsAreTakenAsTypedAndCancelKeepsThem) {
    struct {
        const char *szName;
        const char *szFirst, *szLast;
        WORD nPages;
        int nButton;
        WORD nWantFirst, nWantLast;
    } const cases[] = {
        {"5 and 2", "5", "2", 9, IDOK, 2, 5},
        {"0 and 0", "0", "0", 9, IDOK, 1, 1},
        {"-1 reads as 65535", "1", "-1", 4, IDOK, 1, 4},
        {"7 and 9 of 3 pages", "7", "9", 3, IDOK, 3, 3},
        {"blanks, then digits up to the first other character", " 2", "3rd", 9, IDOK, 2, 3},
        {"no number is 0, page 1", "x", "", 9, IDOK, 1, 1},
        {"Cancel", "5", "6", 9, IDCANCEL, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        // Without this mode the command shows a message instead of the dialog, as the next test
        // checks.
        g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
        // The count is set directly, so no file has to be divided into pages.
        g_mainState.pageMetrics.nPageCount = c.nPages;
        // 2 and 3 must first appear in the fields, and they must still be there after Cancel.
        g_mainState.settings.nRptFirstPage = 2;
        g_mainState.settings.nRptLastPage = 3;
        std::string szShownFirst, szShownLast;
        HWND hwndFocus = nullptr, hwndFirst = nullptr;
        LRESULT nSel = 0;
        dialog(RPTPAGELIMS_TEMPLATE, IDM_RPTPAGELIMS, [&](HWND hDlg) {
            szShownFirst = field(hDlg, IDC_RPL_FIRST);
            szShownLast = field(hDlg, IDC_RPL_LAST);
            hwndFocus = GetFocus();
            hwndFirst = GetDlgItem(hDlg, IDC_RPL_FIRST);
            nSel = SendDlgItemMessage(hDlg, IDC_RPL_LAST, EM_GETSEL, 0, 0);
            TestTypeText(hDlg, IDC_RPL_FIRST, c.szFirst);
            TestTypeText(hDlg, IDC_RPL_LAST, c.szLast);
            TestPressButton(hDlg, c.nButton);
        });
        EXPECT_EQ(szShownFirst, "2");
        EXPECT_EQ(szShownLast, "3");
        EXPECT_EQ(hwndFocus, hwndFirst);
        // EM_GETSEL returns the start in the low word and the end in the high word, so 0 and 1
        // mean that the single character "3" is selected.
        EXPECT_EQ(nSel, MAKELONG(0, 1));
        EXPECT_EQ(g_mainState.settings.nRptFirstPage, c.nWantFirst);
        EXPECT_EQ(g_mainState.settings.nRptLastPage, c.nWantLast);
        // The limits are no setting of the file.
        EXPECT_EQ(ini(), "");
    }
}

TEST_F(AdvOptionsTest, PageLimitsOnlyWithPrinterLinesOnTheScreen) {
    g_mainState.settings.nScrLineStyle = SL_FILE_LINES;
    command(IDM_RPTPAGELIMS);
    EXPECT_TRUE(TestDialogLog().empty());
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    // The comparison is exact, including the order of the line break, \n before \r.
    EXPECT_EQ(TestMessageBoxLog()[0].szText,
              "Report page limits only with printer lines\n\ron the screen.");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
    EXPECT_EQ(TestMessageBoxLog()[0].uIcon, (UINT)MB_ICONEXCLAMATION);
}

TEST_F(AdvOptionsTest, TheReportMenuOffersThePageLimits) {
    std::vector<TestMenuItem> items = TestOpenMenu(mainWindow(), 1);
    ASSERT_FALSE(items.empty());
    // The ampersand marks the letter for the keyboard, here p, and is part of the stored text.
    // Taking the last item also fixes its place at the end of the menu.
    EXPECT_EQ(items.back().szText, "Report &page limits ...");
    g_mainState.settings.nScrLineStyle = SL_PRINTER_LINES;
    TestScriptDialog(RPTPAGELIMS_TEMPLATE, [](HWND hDlg) { TestPressButton(hDlg, IDCANCEL); });
    EXPECT_TRUE(TestMenuCommand(mainWindow(), IDM_RPTPAGELIMS));
    TestDispatchPending();
    ASSERT_EQ(TestDialogLog().size(), 1u);
    EXPECT_EQ(TestDialogLog()[0].szTemplate, RPTPAGELIMS_TEMPLATE);
}
