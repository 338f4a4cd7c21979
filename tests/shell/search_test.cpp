// Search: the matching rule, Find String, Next and End Search through the "SearchBox" dialog
// as the user fills it in, the highlight on the view, and "Gray all further lines that match".
#include "view_fixture.h"

#include "res/searchbox.h"
#include "shell/search.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <string>
#include <vector>

// ---- Matching -------------------------------------------------------------------------------

// The search reads the main window's file; these tests give it one of their own, no window.
class FindStringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        g_mainState.pFile = std::make_unique<LoadedFile>();
        ASSERT_TRUE(fnCreateLineStore(fnMainFile()));
    }
    void TearDown() override {
        g_mainState.pFile.reset();
        TestReset();
    }
};

TEST_F(FindStringTest, IgnoresTheCaseOfTheLettersAToZOnly) {
    struct {
        const char *szName;
        std::vector<std::string> lines;
        const char *szSearch;
        LONG lStart;
        int nFound;
        LONG lWant; // the position afterwards
    } const cases[] = {
        {"lower finds mixed inside a word", {"nothing", "xAbCx"}, "abc", 0, 1, 1},
        {"upper finds lower", {"x", "y", "abc"}, "ABC", 0, 1, 2},
        {"mixed text finds mixed line", {"aBc"}, "AbC", 0, 1, 0},
        {"an underscore is not a dash", {"a_b", "a-b"}, "A-B", 0, 1, 1},
        {"brackets are not braces", {"f[1]"}, "f{1}", 0, 0, 0},
        {"Latin-1 letters keep their case", {"caf\xc9"}, "caf\xe9", 0, 0, 0},
        {"Latin-1 letters match themselves", {"x", "CAF\xe9"}, "caf\xe9", 0, 1, 1},
        {"the start line is searched", {"abc", "abc"}, "abc", 1, 1, 1},
        {"lines before the start are not", {"abc", "x"}, "abc", 1, 0, 1},
        {"a start past the end finds nothing", {"abc"}, "abc", 1, 0, 1},
        {"an empty text matches the first line searched", {"a", "b", "c"}, "", 2, 1, 2},
        {"a text longer than the line", {"ab"}, "abc", 0, 0, 0},
        {"no lines", {}, "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        fnTestStoreLines(fnMainFile(), c.lines);
        fnMainFile()->lineStore.nLineWidth = 10;
        LONG l = c.lStart;
        EXPECT_EQ(fnFindString(c.szSearch, &l), c.nFound);
        EXPECT_EQ(l, c.lWant);
    }
}

TEST_F(FindStringTest, EachBufferThatCannotBeHadIsNamed) {
    // The copy of the text searched for ("abc" and its zero), then the line buffer (the line
    // width and 20).
    struct {
        const char *szSite;
        size_t nBytes;
        const char *szText;
    } const cases[] = {
        {"pTempStr", 4, "Local heap cannot allocate space, pTempStr."},
        {"pTempLine", 23, "Local heap cannot allocate space, pTempLine."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szSite);
        TestReset();
        fnTestStoreLines(fnMainFile(), {"abc"});
        fnMainFile()->lineStore.nLineWidth = 3;
        FailingMemory fail(0, -1, FailingMemory::exactly(FailingMemory::MALLOC, c.nBytes));
        LONG l = 0;
        EXPECT_EQ(fnFindString("abc", &l), 0);
        ASSERT_EQ(TestMessageBoxLog().size(), 1u);
        EXPECT_EQ(TestMessageBoxLog()[0].szText, c.szText);
        EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
        EXPECT_EQ(TestMessageBoxLog()[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    }
}

// ---- The commands ---------------------------------------------------------------------------

class SearchTest : public ViewTest {
  protected:
    // The user types szText into the dialog, sets the check box as asked and presses OK.
    static void findString(const std::string &szText, bool bGrayAll = false) {
        TestScriptDialog(SEARCHBOX_TEMPLATE, [=](HWND hDlg) {
            EXPECT_TRUE(TestTypeText(hDlg, IDC_SEARCH_TEXT, szText));
            if (bGrayAll) {
                EXPECT_TRUE(TestPressButton(hDlg, IDC_SEARCH_GRAYALL));
            }
            TestDispatchPending();
            EXPECT_TRUE(TestPressButton(hDlg, IDOK));
        });
        command(IDM_FINDSTRING);
    }

    // 60 numbered lines, "needle" (in varying case) on the given 1-based lines.
    static void loadWithNeedles(const std::vector<int> &needles, int nLines = 60) {
        std::vector<std::string> lines;
        for (int i = 1; i <= nLines; i++)
            lines.push_back("line " + std::to_string(i));
        for (int n : needles)
            lines[n - 1] += n % 2 ? " NeEdLe" : " needle";
        load(lines);
    }

    static std::vector<std::string> boxTexts() {
        std::vector<std::string> v;
        for (const TestMessageBox &box : TestMessageBoxLog())
            v.push_back(box.szText);
        return v;
    }

    // The user clicks the bar's arrows until the top line is lTop.
    static void scrollTo(LONG lTop) {
        for (int n = 0; n < 200 && g_mainState.fileView.lTopLine != lTop; n++)
            SendMessage(mainWindow(), WM_VSCROLL,
                        g_mainState.fileView.lTopLine < lTop ? SB_LINEDOWN : SB_LINEUP, 0);
        TestDispatchPending();
    }
};

TEST_F(SearchTest, FindStartsAtTheTopLineAndNextAfterIt) {
    loadWithNeedles({4, 9, 20, 30});
    ASSERT_GT(g_mainState.fileView.lMaxTopLine, 30);
    findString("NEEDLE");
    EXPECT_EQ(g_mainState.fileView.lTopLine, 3);
    EXPECT_EQ(lSearchLine, 3);
    EXPECT_TRUE(g_mainState.bSearchOn);
    // The match is on the top line now: Find again finds it there.
    findString("needle");
    EXPECT_EQ(g_mainState.fileView.lTopLine, 3);
    command(IDM_NEXT);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 8);
    // The user scrolls to a line that matches: Next does not search the top line itself.
    scrollTo(19);
    ASSERT_EQ(g_mainState.fileView.lTopLine, 19);
    command(IDM_NEXT);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 29);
    EXPECT_EQ(lSearchLine, 29);
    EXPECT_TRUE(boxTexts().empty());
    // Past the last match the highlight goes and the user is told.
    command(IDM_NEXT);
    EXPECT_FALSE(g_mainState.bSearchOn);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 29);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not find string"});
    // Next does nothing while no highlight is on.
    command(IDM_NEXT);
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

TEST_F(SearchTest, AMatchNearTheEndIsHighlightedWhereItStands) {
    loadWithNeedles({59});
    findString("needle");
    EXPECT_EQ(lSearchLine, 58);
    EXPECT_EQ(g_mainState.fileView.lTopLine, g_mainState.fileView.lMaxTopLine);
    ASSERT_LT(g_mainState.fileView.lTopLine, 58);
    int nRow = 58 - g_mainState.fileView.lTopLine;
    // Black on white turns blue on the found line, and on that line only.
    COLORREF crFound = fnSearchTextColor(BLACK, WHITE);
    EXPECT_TRUE(rowShows(nRow, 14, crFound));
    EXPECT_FALSE(rowShows(nRow, 14, BLACK));
    EXPECT_FALSE(rowShows(nRow - 1, 7, crFound));
    EXPECT_TRUE(rowShows(nRow - 1, 7, BLACK));
    command(IDM_ENDSEARCH);
    EXPECT_FALSE(g_mainState.bSearchOn);
    EXPECT_FALSE(rowShows(nRow, 14, crFound));
    EXPECT_TRUE(rowShows(nRow, 14, BLACK));
}

TEST_F(SearchTest, NothingFoundOrNoFileSaysSo) {
    struct {
        const char *szName;
        bool bFile;
    } const cases[] = {{"a file without the text", true}, {"no file", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        if (c.bFile)
            loadWithNeedles({});
        else
            command(IDM_CLOSEFILE);
        size_t nBefore = TestMessageBoxLog().size();
        findString("needle");
        EXPECT_FALSE(g_mainState.bSearchOn);
        EXPECT_EQ(g_mainState.fileView.lTopLine, 0);
        ASSERT_EQ(TestMessageBoxLog().size(), nBefore + 1);
        const TestMessageBox &box = TestMessageBoxLog().back();
        EXPECT_EQ(box.szText, "Could not find string");
        EXPECT_EQ(box.szCaption, "Tallyquill");
        EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
    }
}

TEST_F(SearchTest, GrayAllMasksEveryFurtherMatchAndLeavesTheView) {
    loadWithNeedles({2, 12, 13, 40, 60});
    scrollTo(10);
    ASSERT_EQ(g_mainState.fileView.lTopLine, 10);
    findString("needle", true);
    for (LONG l = 0; l < 60; l++) {
        bool bWant = l == 11 || l == 12 || l == 39 || l == 59;
        EXPECT_EQ(masked(l), bWant) << l;
        EXPECT_EQ(shownMasked(l), bWant) << l;
    }
    EXPECT_EQ(g_mainState.fileView.lTopLine, 10);
    EXPECT_FALSE(g_mainState.bSearchOn);
    EXPECT_TRUE(TestMessageBoxLog().empty());
    // The masked rows are painted as masked at once: gray behind them.
    EXPECT_EQ(blankCell(1, 5), GRAY);
    EXPECT_EQ(blankCell(0, 5), WHITE);
    // Nothing matches: nothing is masked and nothing is said.
    findString("haystack", true);
    EXPECT_TRUE(TestMessageBoxLog().empty());
    EXPECT_FALSE(masked(0));
}

TEST_F(SearchTest, TheDialogOffersThePreviousTextSelectedAndCancelKeepsEverything) {
    loadWithNeedles({5, 7});
    findString("needle");
    ASSERT_EQ(lSearchLine, 4);
    std::string szShown;
    LRESULT nSel = 0;
    HWND hwndFocus = nullptr, hwndEdit = nullptr;
    TestScriptDialog(SEARCHBOX_TEMPLATE, [&](HWND hDlg) {
        char sz[200];
        GetDlgItemText(hDlg, IDC_SEARCH_TEXT, sz, sizeof sz);
        szShown = sz;
        nSel = SendDlgItemMessage(hDlg, IDC_SEARCH_TEXT, EM_GETSEL, 0, 0);
        hwndFocus = GetFocus();
        hwndEdit = GetDlgItem(hDlg, IDC_SEARCH_TEXT);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_SEARCH_GRAYALL), (UINT)BST_UNCHECKED);
        TestTypeText(hDlg, IDC_SEARCH_TEXT, "line");
        TestPressButton(hDlg, IDC_SEARCH_GRAYALL);
        TestPressButton(hDlg, IDCANCEL);
    });
    command(IDM_FINDSTRING);
    EXPECT_EQ(szShown, "needle");
    EXPECT_EQ(LOWORD(nSel), 0);
    EXPECT_EQ(HIWORD(nSel), 6);
    EXPECT_EQ(hwndFocus, hwndEdit);
    // Cancel changed nothing: the same text, the same highlight, and Next goes on from it.
    EXPECT_STREQ(fnSearchText(), "needle");
    EXPECT_TRUE(g_mainState.bSearchOn);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 4);
    EXPECT_FALSE(masked(0));
    command(IDM_NEXT);
    EXPECT_EQ(g_mainState.fileView.lTopLine, 6);
}

TEST_F(SearchTest, ALongTextKeepsItsFirst126Characters) {
    std::string szLong(200, 'q');
    load({"x", szLong});
    findString(szLong);
    EXPECT_EQ(std::string(fnSearchText()), std::string(126, 'q'));
    EXPECT_EQ(lSearchLine, 1);
}

TEST_F(SearchTest, ASearchTextThatCannotBeStoredLeavesNone) {
    loadWithNeedles({3});
    findString("needle");
    ASSERT_TRUE(g_mainState.bSearchOn);
    // The search text's buffer: "line" and its zero.
    FailingMemory fail(0, 1, FailingMemory::exactly(FailingMemory::MALLOC, 5));
    TestScriptDialog(SEARCHBOX_TEMPLATE, [](HWND hDlg) {
        TestTypeText(hDlg, IDC_SEARCH_TEXT, "line");
        TestPressButton(hDlg, IDOK);
        TestDispatchPending();
        // The dialog stays open after the message; the user cancels it.
        EXPECT_TRUE(IsWindow(hDlg));
        TestPressButton(hDlg, IDCANCEL);
    });
    command(IDM_FINDSTRING);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Local heap cannot allocate space."});
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, mainWindow());
    EXPECT_EQ(fnSearchText(), nullptr);
    // Without a search text Next does nothing, though the highlight is still on.
    LONG lTop = g_mainState.fileView.lTopLine;
    command(IDM_NEXT);
    EXPECT_EQ(g_mainState.fileView.lTopLine, lTop);
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

TEST_F(SearchTest, ReadFileTurnsTheHighlightOff) {
    std::string szFile = dir.write("a.c", "int x;\nint needle;\n");
    readFile(szFile);
    findString("needle");
    ASSERT_TRUE(g_mainState.bSearchOn);
    readFile(szFile);
    EXPECT_FALSE(g_mainState.bSearchOn);
}
