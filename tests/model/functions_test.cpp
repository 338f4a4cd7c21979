/*
 * Checks how C functions are found and how the Functions list is built from them. Stored lines go
 * through pass 1 and then the finder, which queues a start, end and top for each block it accepts;
 * the list builder takes these records from the queue and turns each into a group of three or four
 * rows. The finder tests read the queue directly, while the list tests run the whole
 * classification or fill the queue by hand. Later tests refuse memory at chosen requests and
 * expect a list of complete groups, one message and an empty queue.
 */
#include "chunked_check.h"
#include "model/classify.h"
#include "model/functions.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/parallel.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Counted from 0: lStart is the line of the opening brace, lEnd that of the closing one, and lTop
// the line where the heading begins.
struct Found {
    LONG lStart, lEnd, lTop;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Found &f) {
    return os << "{" << f.lStart << ", " << f.lEnd << ", " << f.lTop << "}";
}

std::vector<Found> drainQueue(LoadedFile *pFile) {
    std::vector<Found> found;
    while (!fnQueueEmpty(&pFile->functionQueue)) {
        FunctionExtent e;
        fnQueuePop(&pFile->functionQueue, &e);
        found.push_back({e.lStart, e.lEnd, e.lTop});
    }
    return found;
}

// Pass 1 and the finder on the lines, as a C/C++ classification runs them.
std::vector<Found> findFunctions(const std::vector<std::string> &lines) {
    // A new model for each call starts with an empty queue, so nothing has to be cleared.
    ModelFile file;
    fnTestStoreLines(&file, lines);
    fnClassifyCPass1(&file);
    fnFindCFunctions(&file);
    return drainQueue(&file);
}

struct FinderCase {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<Found> found; // 0-based start, end, top
};

// A block at the outermost level counts, an array initializer included. The top goes up to the
// line after a blank line, a comment line or the end of an earlier block: a brace at 5 with a
// blank line at 1 gives 2. One-line functions do not stop that search, so three in a row below a
// comment at 0 share top 1. A surplus closing brace takes the depth to -1 and the next opening one
// only brings it back to 0, so that block is not found.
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
    for (const FinderCase &c : kFinderCases)
        EXPECT_EQ(findFunctions(c.lines), c.found) << c.szName;
}

TEST(CFunctionFinder, ChunkedAsOnOneThreadOnEveryCase) {
    for (const FinderCase &c : kFinderCases)
        fnTestExpectChunkedAsOneThread(c.lines, {}, c.szName);
}

// A file of the test's own with the settings the list is built by.
class FunctionsListTest : public ::testing::Test {
  protected:
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (LONG r = 0; r < m_file.functionsList.nRowCount; r++)
            out.push_back(m_file.functionsList.array_fctn[r]);
        return out;
    }
    // The run ends by building the list with the current m_settings, so a test has to change those
    // first.
    void classify(const std::vector<std::string> &lines) {
        fnTestStoreLines(&m_file, lines);
        fnClassificationRun(&m_file, m_settings, FS_C);
    }

    ModelFile m_file;
    // Only the list itself is const through this reference. The arrays it points to are not, which
    // lets a test set clicks in bFline_click.
    const FunctionsList &m_list = m_file.functionsList;
    Settings m_settings;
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
    m_settings.nTwoLine = FT_ONE_LINE;
    classify(fortyLineFile());

    EXPECT_EQ(m_list.nTwoLine, 0);
    EXPECT_EQ(m_list.nFunctionCount, 1);
    // A group is heading, limits and spacer. The limits count from 1 and start at the heading, not
    // at the brace: top 11 and end 39 give 12 and 40.
    EXPECT_EQ(rows(), (std::vector<std::string>{"int f(void)", "   Line limits: 12 40  ", "  "}));
    for (LONG r = 0; r < m_list.nRowCount; r++)
        EXPECT_EQ(m_list.bFline_click[r], 0);
    EXPECT_TRUE(fnQueueEmpty(&m_file.functionQueue));
}

TEST_F(FunctionsListTest, TwoLineModeWithTopOnTheLastLine) {
    m_settings.nTwoLine = FT_TWO_LINES;
    classify({"int a;", "", "void f(void)", "{", "}", "", "int t[] = { 1 };"});

    EXPECT_EQ(m_list.nTwoLine, 1);
    EXPECT_EQ(m_list.nFunctionCount, 2);
    // Groups have a fourth row here, the line after the top. For the array that line does not
    // exist, so the row is empty rather than left out and the groups keep equal length.
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"void f(void)", "{", "   Line limits: 3 5  ", "  ",
                                        "int t[] = { 1 };", "", "   Line limits: 7 7  ", "  "}));
}

// The desktop shows the new rows when a build says so.
TEST_F(FunctionsListTest, EveryBuildSaysTheListWasRebuilt) {
    classify({"void f()", "{", "}"});
    EXPECT_TRUE(m_file.bFunctionsRebuilt);
    // Cleared by hand so that the next build has to set it, even with no function to list.
    m_file.bFunctionsRebuilt = false;
    classify({"int x;"});
    EXPECT_TRUE(m_file.bFunctionsRebuilt);
    EXPECT_EQ(m_list.nFunctionCount, 0);
    EXPECT_EQ(m_list.nRowCount, 0);
}

// Clearing the clicks changes no row: the desktop repaints the list, it is not rebuilt.
TEST_F(FunctionsListTest, RebuildResetsClicksAndClearClicksKeepsTheRows) {
    classify({"void f()", "{", "}", "void g()", "{", "}"});
    ASSERT_EQ(m_list.nRowCount, 6);
    // Rows 0 and 3 are the headings of the two groups of three rows.
    m_list.bFline_click[0] = 1;
    m_list.bFline_click[3] = 2;

    m_file.bFunctionsRebuilt = false;
    fnClearFunctionClicks(&m_file);
    EXPECT_EQ(m_list.bFline_click[0], 0);
    EXPECT_EQ(m_list.bFline_click[3], 0);
    EXPECT_FALSE(m_file.bFunctionsRebuilt);
    EXPECT_EQ(m_list.nRowCount, 6);

    // A click set again here must be gone after the rebuild, although the text is the same.
    m_list.bFline_click[3] = 1;
    fnClassificationRun(&m_file, m_settings, FS_C);
    EXPECT_EQ(m_list.bFline_click[3], 0);
    EXPECT_EQ(m_list.nFunctionCount, 2);
}

TEST_F(FunctionsListTest, FortranRecordsKeepTheirOwnTops) {
    fnTestStoreLines(&m_file, {"      PROGRAM P", "      END"});
    // Queued by hand, without a classification, so that the builder is tested alone.
    FunctionExtent unit = {0, 1, 0};
    fnQueuePush(&m_file.functionQueue, &unit);
    fnBuildFunctionsList(&m_file, m_settings);
    EXPECT_EQ(rows(), (std::vector<std::string>{"      PROGRAM P", "   Line limits: 1 2  ", "  "}));
}

TEST(LineLimitsRow, MatchesThePrintfFormat) {
    // The pairs cover a change in the number of digits, the largest 32-bit number, zero and a
    // negative number.
    const long alValues[][2] = {{12, 40},        {1, 1},           {9, 10},
                                {99999, 100000}, {2147483647L, 0}, {-5, 7}};
    for (const auto &values : alValues) {
        // fnLineLimitsRow is given no size, so the buffer has to be large enough. The longest row
        // here takes 31 bytes with its terminator.
        char szExpected[64], szRow[64];
        std::snprintf(szExpected, sizeof szExpected, "%s %ld %ld  ", "   Line limits:", values[0],
                      values[1]);
        fnLineLimitsRow(szRow, values[0], values[1]);
        EXPECT_STREQ(szRow, szExpected);
    }
}

// Enough functions for the groups to be made in parts, on one and on two heading lines; the
// last function's top is the file's last line, which has no second line to show.
const LONG MANY_FUNCTIONS = 9001;

std::vector<std::string> manyUnits() {
    std::vector<std::string> lines;
    for (LONG f = 0; f < MANY_FUNCTIONS; f++) {
        lines.push_back("      SUBROUTINE S" + std::to_string(f) + "(A)");
        lines.push_back("      END");
    }
    // Dropping the last END leaves 18001 lines and puts the last heading at index 18000, the end
    // of the file.
    lines.pop_back();
    return lines;
}

void queueManyUnits(LoadedFile *pFile, const std::vector<std::string> &lines) {
    fnTestStoreLines(pFile, lines);
    for (LONG f = 0; f < MANY_FUNCTIONS; f++) {
        // The minimum matters for the last function alone: its end becomes 18000 instead of 18001,
        // which would be past the last line.
        FunctionExtent extent = {2 * f, std::min<LONG>(2 * f + 1, 2 * MANY_FUNCTIONS - 2), 2 * f};
        fnQueuePush(&pFile->functionQueue, &extent);
    }
}

std::vector<std::string> manyUnitsRows(const std::vector<std::string> &lines, int nTwoLine) {
    std::vector<std::string> want;
    for (LONG f = 0; f < MANY_FUNCTIONS; f++) {
        want.push_back(lines[2 * f]);
        if (nTwoLine == FT_TWO_LINES)
            want.push_back(2 * f + 1 < (LONG)lines.size() ? lines[2 * f + 1] : "");
        char szLimits[64];
        // Numbers from 1: the first function gives 1 and 2, the last 18001 and 18001.
        std::snprintf(szLimits, sizeof szLimits, "   Line limits: %ld %ld  ", 2 * f + 1L,
                      std::min<long>(2 * f + 2, 2 * MANY_FUNCTIONS - 1));
        want.push_back(szLimits);
        want.push_back("  ");
    }
    return want;
}

TEST_F(FunctionsListTest, ManyGroupsMadeInPartsKeepTheirPlaces) {
    std::vector<std::string> lines = manyUnits();
    for (int nTwoLine : {FT_ONE_LINE, FT_TWO_LINES}) {
        // Queued again for each mode because a build empties the queue.
        queueManyUnits(&m_file, lines);
        m_settings.nTwoLine = nTwoLine;
        fnBuildFunctionsList(&m_file, m_settings);
        EXPECT_EQ(m_list.nFunctionCount, MANY_FUNCTIONS);
        EXPECT_EQ(rows(), manyUnitsRows(lines, nTwoLine)) << nTwoLine;
    }
}

// The parts ask for their row blocks at the same time, so which part meets the refusal differs
// from run to run; whichever it is, the list ends after the last group before it that every part
// completed, and says so once.
TEST_F(FunctionsListTest, ARefusedRowBlockInPartsLeavesCompleteGroupsInOrder) {
    std::vector<std::string> lines = manyUnits();
    std::vector<std::string> whole = manyUnitsRows(lines, FT_ONE_LINE);
    bool bShortened = false;
    // Each value lets that many large blocks through before one is refused, so the refusal comes
    // at different stages of the build.
    for (int nSkip : {0, 1, 2, 3, 5, 8}) {
        queueManyUnits(&m_file, lines);
        FailingMemory fail(nSkip, 1, FailingMemory::atLeast(FailingMemory::MALLOC, 65536));
        fnBuildFunctionsList(&m_file, m_settings);
        std::vector<std::string> messages = fnTestTakeMessages(&m_file);
        LONG lGroups = m_list.nFunctionCount;
        // Three rows for each group counted, so no group is left half made.
        EXPECT_EQ(m_list.nRowCount, 3 * lGroups) << nSkip;
        std::vector<std::string> got = rows();
        EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << nSkip;
        // A build that made too few large requests met no refusal, and its list must be whole.
        if (fail.refused() == 0) {
            EXPECT_EQ(lGroups, MANY_FUNCTIONS) << nSkip;
            EXPECT_TRUE(messages.empty()) << nSkip;
            continue;
        }
        bShortened = true;
        EXPECT_LT(lGroups, MANY_FUNCTIONS) << nSkip;
        EXPECT_EQ(messages,
                  (std::vector<std::string>{"Tallyquill, array_fctn: Insufficient memory"}))
            << nSkip;
        EXPECT_TRUE(fnQueueEmpty(&m_file.functionQueue)) << nSkip;
    }
    // At least one value must have met a refusal, or the loop would have checked only whole lists.
    EXPECT_TRUE(bShortened);
    // With memory back the next build is whole.
    queueManyUnits(&m_file, lines);
    fnBuildFunctionsList(&m_file, m_settings);
    EXPECT_EQ(rows(), whole);
}

struct BuildFailureCase {
    const char *szWhat;
    FailingMemory::Choice choice;
    int nSkip;
    size_t nHeading; // characters of each function's heading line; 0: "void f()" and "void g()"
    const char *szCaption;
    LONG lGroups; // the groups the list keeps, each as the whole list has it
};

// Functions of three lines after a hundred blank ones, so that every line number in their
// line-limits rows has three digits: the rows of a group are its heading, a 26-byte row and
// "  ", and with blocks of 65536 bytes the first block ends where the table says.
std::vector<std::string> longHeadings(size_t nHeading) {
    std::vector<std::string> lines(100, "");
    for (int f = 0; f < 80; f++)
        lines.insert(lines.end(), {"void f" + std::string(nHeading - 8, 'x') + "()", "{", "}"});
    return lines;
}

TEST_F(FunctionsListTest, FailedAllocationsLeaveCompleteGroupsOnly) {
    using FM = FailingMemory;
    // Two functions make six rows, so the first two cases pick an array by the exact size of its
    // request. With headings of 1000 a group takes 1001 + 26 + 3 = 1030 bytes; 63 groups use 64890
    // of 65536, and the 646 left cannot hold another heading. With 920 a group takes 950; 68 use
    // 64600, the next heading takes 921 of the 936 left, and 15 are too few for the limits row.
    const std::vector<BuildFailureCase> cases = {
        {"array_fctn", FM::exactly(FM::REALLOC, 6 * sizeof(char *)), 0, 0, "Tallyquill, array_fctn",
         0},
        {"bFline_click", FM::exactly(FM::REALLOC, 6 * sizeof(WORD)), 0, 0,
         "Tallyquill, bFline_click", 0},
        // 63 groups of 1030 bytes, then the 64th group's heading does not fit.
        {"a group's first row", FM::atLeast(FM::MALLOC, 65536), 1, 1000, "Tallyquill, array_fctn",
         63},
        // 68 groups of 950 bytes, then the 69th's heading fits and its line-limits row does not:
        // its heading row is not kept.
        {"a group's line-limits row", FM::atLeast(FM::MALLOC, 65536), 1, 920,
         "Tallyquill, array_fctn", 68},
    };
    for (const BuildFailureCase &c : cases) {
        std::vector<std::string> lines =
            c.nHeading ? longHeadings(c.nHeading)
                       : std::vector<std::string>{"void f()", "{", "}", "void g()", "{", "}"};
        classify(lines);
        std::vector<std::string> whole = rows();
        ASSERT_GT(whole.size(), 3u * c.lGroups) << c.szWhat;
        {
            // The scope ends before the list is read, so refusals reach only this build.
            FailingMemory fail(c.nSkip, -1, c.choice);
            classify(lines);
            EXPECT_GT(fail.refused(), 0) << c.szWhat;
        }
        std::vector<std::string> messages = fnTestTakeMessages(&m_file);
        ASSERT_EQ(messages.size(), 1u) << c.szWhat;
        EXPECT_EQ(messages[0], std::string(c.szCaption) + ": Insufficient memory") << c.szWhat;
        // What is kept must be the beginning of the whole list: 63 groups are its first 189 rows.
        EXPECT_EQ(rows(), std::vector<std::string>(whole.begin(), whole.begin() + 3 * c.lGroups))
            << c.szWhat;
        EXPECT_EQ(m_list.nFunctionCount, c.lGroups) << c.szWhat;
        // The queue is used up even after a failure, so leftover records cannot turn up in the
        // next build.
        EXPECT_TRUE(fnQueueEmpty(&m_file.functionQueue)) << c.szWhat;
    }
}

TEST_F(FunctionsListTest, CreateAndDestroy) {
    fnDestroyFunctionsList(&m_file);
    EXPECT_EQ(fnCreateFunctionsList(&m_file), 1);
    EXPECT_EQ(m_list.nFunctionCount, 0);
    EXPECT_EQ(m_list.nRowCount, 0);
    classify({"void f()", "{", "}"});
    EXPECT_EQ(m_list.nRowCount, 3);
    fnDestroyFunctionsList(&m_file);
    // Pointer and count are reset together, so no count is left that refers to freed rows.
    EXPECT_EQ(m_list.array_fctn, nullptr);
    EXPECT_EQ(m_list.nRowCount, 0);
}

} // namespace
