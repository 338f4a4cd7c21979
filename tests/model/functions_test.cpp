/*
 * Checks how blocks in C text are found and how the Functions list is built from them.
 * findFunctions stores lines, runs pass 1 and then the finder, and drains the extents they leave
 * in g_functionQueue. The list tests go further: fnClassificationRun, or extents pushed by hand
 * followed by fnBuildFunctionsList, empties the queue into rows of text in g_functionsList. Store,
 * queue, list and settings are all global, so helpers clear the queue and the fixture puts
 * settings back. Failure tests script an allocation before the run and then read the logged
 * message boxes.
 */
#include "chunked_check.h"
#include "model/appwindows.h"
#include "model/classify.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Found {
    LONG lStart, lEnd, lTop;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Found &f) {
    return os << "{" << f.lStart << ", " << f.lEnd << ", " << f.lTop << "}";
}

// Popping empties the queue, so a second call returns nothing until another run.
std::vector<Found> drainQueue() {
    std::vector<Found> found;
    while (!fnQueueEmpty(&g_functionQueue)) {
        FunctionExtent e;
        fnQueuePop(&g_functionQueue, &e);
        found.push_back({e.lStart, e.lEnd, e.lTop});
    }
    return found;
}

// Pass 1 and the finder on the lines, as a C/C++ classification runs them.
std::vector<Found> findFunctions(const std::vector<std::string> &lines) {
    fnTestStoreLines(lines);
    // Extents left in the global queue by an earlier test would come out ahead of this run's.
    fnQueueClear(&g_functionQueue);
    fnClassifyCPass1();
    fnFindCFunctions();
    return drainQueue();
}

struct FinderCase {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<Found> found; // 0-based start, end, top
};

// The results fit a running brace depth: a block starts when it goes from 0 to 1 and ends when it
// is back at 0. With a surplus closing brace the depth is -1, so the next block only moves it to 0
// and back and is missed. A stray opening brace restores the balance, and the block after it is
// found, as {6, 7, 4} shows. One-line functions directly below each other share the first one's
// top, hence {3, 3, 1} for the third of them.
const std::vector<FinderCase> kFinderCases = {
    {"three-line heading below a blank line",
     {"int x;", "", "static int", "sum(int a,", "    int b)", "{", "    return a + b;", "}"},
     {{5, 7, 2}}},
    {"one-line heading after a comment line",
     {"/* adds */", "int add(int a, int b)", "{", "    return a + b; }"},
     {{2, 3, 1}}},
    {"first function at the top, next right after its closing brace",
     {"void a()", "{", "}", "void b()", "{", "}"},
     {{1, 2, 0}, {4, 5, 3}}},
    {"heading ending with the brace after a blank line",
     {"int g;", "", "int f(void) {", "    return 1;", "}"},
     {{2, 4, 2}}},
    {"initializer with = {",
     {"int x;", "static const int table[] = { 1, 2,", "    3 };"},
     {{1, 2, 1}}},
    {"braces in strings, character literals and comments",
     {"const char *s = \"{\\\"{\";", "char c = '{', d = '\\'', e = '\\\\';", "/* { */ // {",
      "void f()", "{", "    puts(\"}\"); x = '}'; /* } */ // }", "}"},
     {{4, 6, 3}}},
    {"lone apostrophe hides nothing", {"x = 'a; void f() {", "}"}, {{0, 1, 0}}},
    {"backslash ending the line inside a character literal",
     {"c = '\\", "x = '{'; void f() {", "}"},
     {{1, 2, 1}}},
    {"surplus closing brace hides the next block", {"}", "void f()", "{", "}"}, {}},
    {"surplus closing brace, a later block after a stray opening one",
     {"}", "void f()", "{", "}", "{", "void g()", "{", "}"},
     {{6, 7, 4}}},
    {"block still open at the end of the file", {"void f() {", "    x;"}, {}},
    {"block comment opened on an earlier line",
     {"/* start", "   { still comment */ void f() {", "}"},
     {{1, 2, 1}}},
    {"string continued from the line before",
     {"const char *s = \"abc\\", "{def\"; void f() {", "}"},
     {{1, 2, 0}}},
    {"closing and opening brace on the start line",
     {"int v;", "", "void a() {", "} void b() {", "}"},
     {{2, 3, 2}, {3, 4, 3}}},
    {"consecutive one-line functions below a comment",
     {"// header", "int a() { return 1; }", "int b() { return 2; }", "int c() { return 3; }"},
     {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}}},
    {"consecutive one-line functions below a blank line",
     {"int v;", "", "int a() { return 1; }", "int b() { return 2; }", "int c() { return 3; }"},
     {{2, 2, 2}, {3, 3, 2}, {4, 4, 2}}},
    {"a start line that closed a block is a top only for its own function",
     {"void a() {", "} int b() { return 0; }", "int c() { return 1; }"},
     {{0, 1, 0}, {1, 1, 1}, {2, 2, 2}}},
    {"character literal holding a double quote hides the braces after it",
     {"char q = '\"';", "void f() {", "}"},
     {}},
};

TEST(CFunctionFinder, TableOfCases) {
    // The cases share one test, so the name in the message is what tells which of them failed.
    for (const FinderCase &c : kFinderCases)
        EXPECT_EQ(findFunctions(c.lines), c.found) << c.szName;
}

TEST(CFunctionFinder, ChunkedAsOnOneThreadOnEveryCase) {
    // The written extents are not used here, only the agreement of chunked runs with one thread.
    for (const FinderCase &c : kFinderCases)
        fnTestExpectChunkedAsOneThread(c.lines, {}, c.szName);
}

TEST(CFunctionFinder, FailedCopyKeepsTheBlocksFoundWithTheirTops) {
    fnTestStoreLines({"", "void a()", "{", "}", "", "void b()", "{", "}"});
    TestFailAllocation("finder copy", 5);
    fnQueueClear(&g_functionQueue);
    fnClassifyCPass1();
    fnFindCFunctions();

    // ASSERT stops the test here if the log is empty, so the index 0 below stays in range.
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "Local heap cannot allocate space.");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
    EXPECT_EQ(TestMessageBoxLog()[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(drainQueue(), (std::vector<Found>{{2, 3, 1}}));
}

class FunctionsListTest : public ::testing::Test {
  protected:
    // Both are globals that outlive the fixture. Left set, two-line mode would change the rows of
    // later tests, and the callback would go on adding notes.
    void TearDown() override {
        g_settings.nTwoLine = FT_ONE_LINE;
        g_pfnFunctionsWindowChanged = nullptr;
    }

    static std::vector<std::string> rows() {
        // The rows are copied, so the result stays usable after the list is rebuilt or destroyed.
        std::vector<std::string> out;
        for (LONG r = 0; r < g_functionsList.nRowCount; r++)
            out.push_back(g_functionsList.array_fctn[r]);
        return out;
    }

    void SetUp() override {
        // The notes are static and survive from one test to the next, so each test begins by
        // clearing them.
        s_notes.clear();
        // The hook is a plain function pointer, to which only a lambda without captures converts.
        // It therefore cannot reach a member of the fixture object, and the notes have to be
        // static.
        g_pfnFunctionsWindowChanged = [](int nHow) { s_notes.push_back(nHow); };
    }
    static inline std::vector<int> s_notes; // what the Functions window was told, in order
};

std::vector<std::string> fortyLineFile() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; i++)
        lines.push_back("int v" + std::to_string(i) + ";");
    lines.push_back("");
    lines.push_back("int f(void)"); // line 12
    lines.push_back("{");
    while (lines.size() < 39)
        lines.push_back("    x++;");
    lines.push_back("}"); // line 40
    return lines;
}

TEST_F(FunctionsListTest, OneLineGroupsAndTheLineLimitsRow) {
    g_settings.nTwoLine = FT_ONE_LINE;
    fnTestStoreLines(fortyLineFile());
    fnClassificationRun(FS_C);

    EXPECT_EQ(g_functionsList.nTwoLine, 0);
    EXPECT_EQ(g_functionsList.nFunctionCount, 1);
    // The limits run from the top to the end, counted from 1: top 11 and end 39 give 12 and 40.
    // The brace's own line, 13, does not appear.
    EXPECT_EQ(rows(), (std::vector<std::string>{"int f(void)", "   Line limits: 12 40  ", "  "}));
    for (LONG r = 0; r < g_functionsList.nRowCount; r++)
        EXPECT_EQ(g_functionsList.bFline_click[r], 0);
    // Building the list uses up the extents, which leaves the queue ready for the next run.
    EXPECT_TRUE(fnQueueEmpty(&g_functionQueue));
}

TEST_F(FunctionsListTest, TwoLineModeWithTopOnTheLastLine) {
    g_settings.nTwoLine = FT_TWO_LINES;
    // The initializer on the last line counts as a function. It has no line after it to show, so
    // its second heading row is empty and its group still has four rows.
    fnTestStoreLines({"int a;", "", "void f(void)", "{", "}", "", "int t[] = { 1 };"});
    fnClassificationRun(FS_C);

    EXPECT_EQ(g_functionsList.nTwoLine, 1);
    EXPECT_EQ(g_functionsList.nFunctionCount, 2);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"void f(void)", "{", "   Line limits: 3 5  ", "  ",
                                        "int t[] = { 1 };", "", "   Line limits: 7 7  ", "  "}));
}

TEST_F(FunctionsListTest, EveryBuildTellsTheWindow) {
    fnTestStoreLines({"void f()", "{", "}"});
    fnClassificationRun(FS_C);
    fnTestStoreLines({"int x;"});
    fnClassificationRun(FS_C);
    // The second file has no functions, yet the window is told all the same; otherwise it would go
    // on showing the old rows.
    EXPECT_EQ(s_notes, (std::vector<int>{FW_REBUILT, FW_REBUILT}));
    EXPECT_EQ(g_functionsList.nFunctionCount, 0);
    EXPECT_EQ(g_functionsList.nRowCount, 0);
}

TEST_F(FunctionsListTest, RebuildResetsClicksAndClearClicksRepaints) {
    fnTestStoreLines({"void f()", "{", "}", "void g()", "{", "}"});
    fnClassificationRun(FS_C);
    // Two functions of three rows each, so row 3 is the second heading.
    ASSERT_EQ(g_functionsList.nRowCount, 6);
    g_functionsList.bFline_click[0] = 1;
    g_functionsList.bFline_click[3] = 2;

    fnClearFunctionClicks();
    EXPECT_EQ(g_functionsList.bFline_click[0], 0);
    EXPECT_EQ(g_functionsList.bFline_click[3], 0);
    ASSERT_FALSE(s_notes.empty());
    EXPECT_EQ(s_notes.back(), FW_REPAINT);

    // Set again after the clearing above, so that the check below tests the rebuild and not
    // fnClearFunctionClicks.
    g_functionsList.bFline_click[3] = 1;
    fnClassificationRun(FS_C);
    EXPECT_EQ(g_functionsList.bFline_click[3], 0);
    EXPECT_EQ(g_functionsList.nFunctionCount, 2);
}

TEST_F(FunctionsListTest, FortranRecordsKeepTheirOwnTops) {
    fnTestStoreLines({"      PROGRAM P", "      END"});
    // The extent is pushed by hand and the list built directly, with no classification in between.
    // The heading comes from lTop, and the limits are 0 + 1 and 1 + 1.
    FunctionExtent unit = {0, 1, 0};
    fnQueuePush(&g_functionQueue, &unit);
    fnBuildFunctionsList();
    EXPECT_EQ(rows(), (std::vector<std::string>{"      PROGRAM P", "   Line limits: 1 2  ", "  "}));
}

TEST(LineLimitsRow, MatchesThePrintfFormat) {
    // The pairs cover a change in the number of digits, the largest 32-bit value, zero and a
    // negative number.
    const long alValues[][2] = {{12, 40},        {1, 1},           {9, 10},
                                {99999, 100000}, {2147483647L, 0}, {-5, 7}};
    for (const auto &values : alValues) {
        // At most 15 characters of label, two numbers of 11 with a blank before each, two closing
        // blanks and the terminator make 42, so 64 is enough for 32-bit values.
        char szExpected[64], szRow[64];
        std::snprintf(szExpected, sizeof szExpected, "%s %ld %ld  ", "   Line limits:", values[0],
                      values[1]);
        fnLineLimitsRow(szRow, values[0], values[1]);
        EXPECT_STREQ(szRow, szExpected);
    }
}

// nSkip is how many allocations at the site succeed before one fails.
struct BuildFailureCase {
    const char *szSite;
    int nSkip;
    const char *szCaption;
    std::vector<std::string> rows; // what the list keeps
};

// Enough functions for the groups to be made in parts, on one and on two heading lines; the
// last function's top is the file's last line, which has no second line to show.
TEST_F(FunctionsListTest, ManyGroupsMadeInPartsKeepTheirPlaces) {
    const LONG lFunctions = 9001;
    std::vector<std::string> lines;
    for (LONG f = 0; f < lFunctions; f++) {
        lines.push_back("      SUBROUTINE S" + std::to_string(f) + "(A)");
        lines.push_back("      END");
    }
    lines.pop_back();
    for (int nTwoLine : {FT_ONE_LINE, FT_TWO_LINES}) {
        fnTestStoreLines(lines);
        for (LONG f = 0; f < lFunctions; f++) {
            // The clamp matters for the last function alone: f = 9000 would give an end of 18001,
            // one past the file, and becomes 18000.
            FunctionExtent extent = {2 * f, std::min<LONG>(2 * f + 1, 2 * lFunctions - 2), 2 * f};
            fnQueuePush(&g_functionQueue, &extent);
        }
        g_settings.nTwoLine = nTwoLine;
        fnBuildFunctionsList();
        std::vector<std::string> want;
        for (LONG f = 0; f < lFunctions; f++) {
            want.push_back(lines[2 * f]);
            // The last function's next line would be past the end of the file, so an empty row is
            // expected in its place.
            if (nTwoLine == FT_TWO_LINES)
                want.push_back(2 * f + 1 < (LONG)lines.size() ? lines[2 * f + 1] : "");
            char szLimits[64];
            // The same clamp counted from 1: the last row reads 18001 18001, while the first reads
            // 1 2.
            std::snprintf(szLimits, sizeof szLimits, "   Line limits: %ld %ld  ", 2 * f + 1L,
                          std::min<long>(2 * f + 2, 2 * lFunctions - 1));
            want.push_back(szLimits);
            want.push_back("  ");
        }
        EXPECT_EQ(g_functionsList.nFunctionCount, lFunctions);
        EXPECT_EQ(rows(), want) << nTwoLine;
    }
}

TEST_F(FunctionsListTest, FailedAllocationsLeaveCompleteGroupsOnly) {
    // If either array is refused, no group is kept. If a row is refused, the groups before it stay
    // and the rows already made for its own group are dropped, so the list never ends in part of a
    // group.
    const std::vector<BuildFailureCase> cases = {
        {"array_fctn", 0, "Tallyquill, array_fctn", {}},
        {"bFline_click", 0, "Tallyquill, bFline_click", {}},
        // Three rows of the first group, then the second group's first row fails.
        {"function row", 3, "Tallyquill, array_fctn", {"void f()", "   Line limits: 1 3  ", "  "}},
        // The second group's line-limits row fails: its heading row is not kept.
        {"function row", 4, "Tallyquill, array_fctn", {"void f()", "   Line limits: 1 3  ", "  "}},
    };
    for (const BuildFailureCase &c : cases) {
        fnTestStoreLines({"void f()", "{", "}", "void g()", "{", "}"});
        TestFailAllocation(c.szSite, c.nSkip);
        fnClassificationRun(FS_C);

        std::string szWhat = std::string(c.szSite) + " after " + std::to_string(c.nSkip);
        ASSERT_EQ(TestMessageBoxLog().size(), 1u) << szWhat;
        EXPECT_EQ(TestMessageBoxLog()[0].szText, "Insufficient memory") << szWhat;
        EXPECT_EQ(TestMessageBoxLog()[0].szCaption, c.szCaption) << szWhat;
        EXPECT_EQ(TestMessageBoxLog()[0].uIcon, (UINT)MB_ICONEXCLAMATION) << szWhat;
        EXPECT_EQ(rows(), c.rows) << szWhat;
        // In one-line mode a group is three rows, so three rows kept mean one function and none
        // mean zero.
        EXPECT_EQ(g_functionsList.nFunctionCount, (LONG)c.rows.size() / 3) << szWhat;
        // The queue is emptied after a failure too; extents left there would turn up in the next
        // file's list.
        EXPECT_TRUE(fnQueueEmpty(&g_functionQueue)) << szWhat;
    }
}

TEST_F(FunctionsListTest, CreateAndDestroy) {
    // Destroying first makes the creation start from nothing, whatever earlier tests left in the
    // global list.
    fnDestroyFunctionsList();
    EXPECT_EQ(fnCreateFunctionsList(), 1);
    EXPECT_EQ(g_functionsList.nFunctionCount, 0);
    EXPECT_EQ(g_functionsList.nRowCount, 0);
    fnTestStoreLines({"void f()", "{", "}"});
    fnClassificationRun(FS_C);
    EXPECT_EQ(g_functionsList.nRowCount, 3);
    fnDestroyFunctionsList();
    // The pointer is cleared along with the row count, so the list holds no reference to released
    // rows.
    EXPECT_EQ(g_functionsList.array_fctn, nullptr);
    EXPECT_EQ(g_functionsList.nRowCount, 0);
}

} // namespace
