/*
 * Checks the text and the counts of the file report against hand-made line words. Tests put words
 * into the line store, set the file style or page limits in g_settings, call fnBuildReport and
 * read g_reportText; two call fnCountLines directly. All of these are globals, so the fixture
 * resets settings and metrics around each test and clears the report afterwards. Settings must be
 * in place before the build, which turns them into fixed text.
 */
#include "model/appwindows.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"
#include "model/report.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

const WORD BL = LI_BLANK;
const WORD CM = LI_COMMENT;
// A program line has no bit of its own: it is a word with neither the blank nor the comment bit,
// so PG | MK is the same word as MK.
const WORD PG = 0;
const WORD MK = LI_MASKED;

std::vector<std::string> reportLines() {
    std::vector<std::string> lines;
    for (WORD i = 0; i < g_reportText.nLineCount; i++)
        lines.push_back(g_reportText.szLines[i]);
    return lines;
}

struct Row {
    long lNormal, lMasked, lTotal;
    bool operator==(const Row &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Row &r) {
    return os << "{" << r.lNormal << ", " << r.lMasked << ", " << r.lTotal << "}";
}

// Row 7 + n of the report (0 Blank, 1 Comments, 2 Program, 3 All), read back as numbers.
Row countRow(int n) {
    // Starting at -1 keeps a number that sscanf could not read from passing for a count of zero.
    Row r = {-1, -1, -1};
    std::sscanf(g_reportText.szLines[6 + n], "%*s %ld %ld %ld", &r.lNormal, &r.lMasked, &r.lTotal);
    return r;
}

class Report : public testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
    }
    void TearDown() override {
        // A nonzero second argument clears the report instead of building one.
        fnBuildReport("", 1);
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
    }
    // A store whose lines carry the given words; the texts do not matter to the counts.
    static void store(const std::vector<WORD> &infos) {
        fnTestStoreLines(std::vector<std::string>(infos.size(), "x"), infos);
    }
};

TEST_F(Report, WholeTextForFortranFile) {
    // The blank bit wins over the comment bit: BL, BL and BL | CM give 3 normal blanks, BL | MK
    // the masked one. The CM words give 2 and 1, the PG words 5 and 2, so All is 10 + 4 = 14.
    store({BL, BL, BL | CM, BL | MK, CM, CM, CM | MK, PG, PG, PG, PG, PG, PG | MK, PG | MK});
    g_settings.nFileStyle = FS_FORTRAN;
    fnBuildReport("TRAPEZ.F", 0);
    EXPECT_EQ(reportLines(), (std::vector<std::string>{
                                 "File Name:   TRAPEZ.F",
                                 "File Style:  FORTRAN 77",
                                 "Report on:   File lines for entire File",
                                 " ",
                                 "            Normal   Masked    Total",
                                 "            ------   ------    -----",
                                 "Blank            3        1        4",
                                 "Comments         2        1        3",
                                 "Program          5        2        7",
                                 "All             10        4       14",
                                 " ",
                                 "Note that a Comment line is one that",
                                 "   is completely comment.",
                                 "Also note that a program line is one",
                                 "   that includes any non-comment portion.",
                             }));
}

TEST_F(Report, TableRowsAreThirtySixWide) {
    store({BL, BL, BL, BL | MK, PG});
    g_settings.nFileStyle = FS_C;
    fnBuildReport("a.c", 0);
    ASSERT_EQ(g_reportText.nLineCount, 15);
    EXPECT_STREQ(g_reportText.szLines[1], "File Style:  C");
    // The columns end at characters 18, 27 and 36: 5 letters, 12 spaces and a digit make 18, and
    // each further 8 spaces and a digit add 9.
    EXPECT_EQ(std::string(g_reportText.szLines[6]), "Blank" + std::string(12, ' ') + "3" +
                                                        std::string(8, ' ') + "1" +
                                                        std::string(8, ' ') + "4");
    for (int i = 4; i < 10; i++)
        EXPECT_EQ(std::strlen(g_reportText.szLines[i]), 36u) << "row " << i + 1;
}

TEST_F(Report, MaskedBlankAndBlankInsideComment) {
    store({BL | MK, BL | CM, BL | CM | MK, CM});
    g_settings.nFileStyle = FS_C;
    fnBuildReport("a.c", 0);
    EXPECT_EQ(countRow(0), (Row{1, 2, 3}));
    EXPECT_EQ(countRow(1), (Row{1, 0, 1}));
    EXPECT_EQ(countRow(2), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(3), (Row{2, 2, 4}));
}

TEST_F(Report, StyleNoneCountsCommentsAsProgram) {
    // Without a style the comment bit is ignored but the blank bit still counts: CM and PG are the
    // 2 normal program lines, CM | MK the masked one, and BL | CM | MK stays a masked blank.
    store({BL, CM, CM | MK, BL | CM | MK, PG});
    g_settings.nFileStyle = FS_NONE;
    fnBuildReport("notes.txt", 0);
    EXPECT_STREQ(g_reportText.szLines[1], "File Style:  None");
    EXPECT_EQ(countRow(0), (Row{1, 1, 2}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{2, 1, 3}));
    EXPECT_EQ(countRow(3), (Row{3, 2, 5}));
}

// Every word the count can meet, with the bits around the counted ones set and not, over ranges
// of every length and start: the same counts as taking each line's category one by one.
TEST_F(Report, CountsOfEveryWordAndRangeAreThoseOfEachLinesCategory) {
    std::vector<WORD> infos;
    // Bits 0, 3 and 4 of w are kept, and either of bits 1 and 2 turns into LI_OPEN_STRING and the
    // top bit. So w = 9 gives 9 alone, and w = 11 gives 9 with both added.
    for (WORD w = 0; w < 32; w++)
        infos.push_back((WORD)((w & 0x19) | (w & 0x06 ? LI_OPEN_STRING | 0x8000 : 0)));
    // 7 and 32 share no factor, so w * 7 % 32 takes each value from 0 to 31 once, in a scattered
    // order (0, 7, 14, 21, 28, 3 and so on).
    for (WORD w = 0; w < 32; w++)
        infos.push_back((WORD)(w * 7 % 32 | LI_LINE_COMMENT));
    store(infos);
    // lLast starts one before lFirst, an empty range that must count nothing. The size is cast to
    // LONG because lLast begins at -1 when lFirst is 0; compared as unsigned, that would end the
    // loop at once.
    for (short nStyle : {FS_C, FS_FORTRAN, FS_NONE})
        for (LONG lFirst = 0; lFirst < 9; lFirst++)
            for (LONG lLast = lFirst - 1; lLast < (LONG)infos.size(); lLast++) {
                LONG alWant[3][2] = {};
                // Both ends belong to the range. The masked bit serves directly as the second
                // index, 0 normal and 1 masked, which needs LI_MASKED to be 1.
                for (LONG i = lFirst; i <= lLast; i++)
                    alWant[fnLineCategory(infos[i], nStyle)][infos[i] & LI_MASKED]++;
                LineCounts counts;
                fnCountLines(lFirst, lLast, nStyle, &counts);
                for (int k = 0; k < 2; k++) {
                    ASSERT_EQ(counts.lBlank[k], alWant[LC_BLANK][k]) << lFirst << "-" << lLast;
                    ASSERT_EQ(counts.lComment[k], alWant[LC_COMMENT][k]) << lFirst << "-" << lLast;
                    ASSERT_EQ(counts.lProgram[k], alWant[LC_PROGRAM][k]) << lFirst << "-" << lLast;
                }
            }
}

// Runs of alike words longer than the sums a counter holds before it is added up.
TEST_F(Report, CountsOfLongRunsOfAlikeWords) {
    std::vector<WORD> infos;
    for (WORD w : std::vector<WORD>{BL | MK, CM, BL | CM, CM | MK, PG, BL})
        infos.insert(infos.end(), w == CM ? 600001 : 1001, w);
    store(infos);
    LineCounts counts;
    // Leaves out the first and last stored words, so the BL | MK run and the final BL run each
    // lose one: normal blanks are 1001 from BL | CM plus 1000 from BL, masked ones 1000.
    fnCountLines(1, (LONG)infos.size() - 2, FS_C, &counts);
    EXPECT_EQ(counts.lBlank[0], 1001 + 1000);
    EXPECT_EQ(counts.lBlank[1], 1000);
    EXPECT_EQ(counts.lComment[0], 600001);
    EXPECT_EQ(counts.lComment[1], 1001);
    EXPECT_EQ(counts.lProgram[0], 1001);
    EXPECT_EQ(counts.lProgram[1], 0);
}

TEST_F(Report, NoFileGivesFifteenLinesOfZeros) {
    store({});
    fnBuildReport("", 0);
    ASSERT_EQ(g_reportText.nLineCount, 15);
    EXPECT_STREQ(g_reportText.szLines[0], "File Name:   ");
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(countRow(n), (Row{0, 0, 0})) << "row " << n + 7;
}

// 60 lines a page: page 1 comments, page 2 blank, page 3 program, page 4 (20 lines) masked
// program, so each count shows exactly where the range starts and ends.
class ReportPages : public Report {
  protected:
    void SetUp() override {
        // The base SetUp must run first, since it restores the defaults that the lines below
        // change. Page p covers lines (p - 1) * 60 to p * 60 - 1, counted from 0.
        Report::SetUp();
        g_settings.nFileStyle = FS_C;
        g_settings.nScrLineStyle = SL_PRINTER_LINES;
        g_pageMetrics.nLinesPerPage = 60;
    }
    static void storePages(size_t nLines) {
        std::vector<WORD> infos(200, PG);
        for (int i = 0; i < 60; i++)
            infos[i] = CM;
        for (int i = 60; i < 120; i++)
            infos[i] = BL;
        for (int i = 180; i < 200; i++)
            infos[i] = PG | MK;
        // Cutting comes last because the fills above write up to index 199.
        infos.resize(nLines);
        store(infos);
    }
    static void build(WORD nFirstPage, WORD nLastPage) {
        g_settings.nRptFirstPage = nFirstPage;
        g_settings.nRptLastPage = nLastPage;
        fnBuildReport("pages.c", 0);
        // A failed ASSERT leaves only this function, not the calling test, whose checks then still
        // run.
        ASSERT_EQ(g_reportText.nLineCount, 15);
    }
};

TEST_F(ReportPages, PagesTwoToThreeCountLines60To179) {
    storePages(200);
    build(2, 3);
    EXPECT_STREQ(g_reportText.szLines[2], "Report on:   Pages 2 through 3");
    EXPECT_EQ(countRow(0), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{60, 0, 60}));
}

TEST_F(ReportPages, PagesBeyondTheFileStopAtItsLastLine) {
    storePages(200);
    build(2, 9);
    EXPECT_STREQ(g_reportText.szLines[2], "Report on:   Pages 2 through 9");
    EXPECT_EQ(countRow(0), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{60, 20, 80}));
}

// Page 3 of a 150-line file is its last 30 lines, so both ranges count lines 60 to 149.
TEST_F(ReportPages, OnA150LineFileTwoToThreeAndTwoToNineAgree) {
    storePages(150);
    for (WORD nLast : {3, 9}) {
        build(2, nLast);
        EXPECT_EQ(countRow(0), (Row{60, 0, 60})) << "pages 2-" << nLast;
        EXPECT_EQ(countRow(1), (Row{0, 0, 0})) << "pages 2-" << nLast;
        EXPECT_EQ(countRow(2), (Row{30, 0, 30})) << "pages 2-" << nLast;
    }
}

// Close File sets both limits to 0; a range starting a page before the file must not be read.
TEST_F(ReportPages, PageZeroCountsNothingBeforeTheFile) {
    storePages(150);
    // Page 0 would start at line -60. Pages 0 to 0 give -60 to -1, which holds no line; pages 0 to
    // 1 give -60 to 59, of which only the 60 comments of page 1 count.
    build(0, 0);
    EXPECT_STREQ(g_reportText.szLines[2], "Report on:   Pages 0 through 0");
    EXPECT_EQ(countRow(3), (Row{0, 0, 0}));
    build(0, 1);
    EXPECT_EQ(countRow(1), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(3), (Row{60, 0, 60}));
}

TEST_F(Report, NineDigitCountWidensItsColumn) {
    // Only the info words are counted, so a zero-filled array stands in for a huge file
    // without any line texts.
    const LONG lHuge = 100000000;
    WORD *pSaved = g_lineStore.lhpLineInfoArr;
    LONG lSavedCount = g_lineStore.lLineCount;
    WORD *pHuge = (WORD *)std::calloc((size_t)lHuge, sizeof(WORD));
    ASSERT_NE(pHuge, nullptr);
    g_lineStore.lhpLineInfoArr = pHuge;
    g_lineStore.lLineCount = lHuge;
    g_settings.nFileStyle = FS_C;
    fnBuildReport("big.c", 0);
    // Restored before the checks on the report, so that a failed one cannot leave the global store
    // pointing at the freed array.
    g_lineStore.lhpLineInfoArr = pSaved;
    g_lineStore.lLineCount = lSavedCount;
    std::free(pHuge);
    ASSERT_EQ(g_reportText.nLineCount, 15);
    // Nine digits do not fit the normal and total columns, so each grows by one character and the
    // row is 38 wide instead of 36.
    EXPECT_STREQ(g_reportText.szLines[8], "Program   100000000        0 100000000");
    EXPECT_STREQ(g_reportText.szLines[9], "All       100000000        0 100000000");
}

TEST_F(Report, ClearLeavesNoLines) {
    store({PG});
    fnBuildReport("a.c", 0);
    ASSERT_EQ(g_reportText.nLineCount, 15);
    fnBuildReport("a.c", 1);
    EXPECT_EQ(g_reportText.nLineCount, 0);
    for (char *szLine : g_reportText.szLines)
        EXPECT_EQ(szLine, nullptr);
}

TEST_F(Report, EveryBuildLogsMemoryForTheReportWindow) {
    store({PG});
    fnBuildReport("a.c", 0);
    fnBuildReport("a.c", 1);
    const std::vector<TestDebugEntry> &log = TestDebugLog();
    ASSERT_EQ(log.size(), 2u);
    // regex_match needs the whole text to fit, so the number must be followed by exactly 23 spaces
    // and nothing else.
    std::regex entry("Local Memory left:  [0-9]+ {23}");
    for (const TestDebugEntry &e : log) {
        EXPECT_EQ(e.nWindow, WINDOW_REPORT);
        EXPECT_TRUE(std::regex_match(e.szText, entry)) << "[" << e.szText << "]";
    }
}

TEST_F(Report, AllocationFailureKeepsOnlyLinesOfThisRun) {
    store({PG, BL});
    fnBuildReport("OLD.C", 0);
    ASSERT_EQ(g_reportText.nLineCount, 15);
    // Lets four report lines be made and fails the fifth, once: the build at the end works without
    // a reset.
    TestFailAllocation("report line", 4, 1);
    fnBuildReport("NEW.C", 0);
    EXPECT_EQ(reportLines(),
              (std::vector<std::string>{"File Name:   NEW.C", "File Style:  None",
                                        "Report on:   File lines for entire File", " "}));
    // Null slots show both that no line of OLD.C is left and that the build stops at the failure
    // instead of going on to the next line.
    for (int i = 4; i < REPORT_LINES; i++)
        EXPECT_EQ(g_reportText.szLines[i], nullptr) << "line " << i;
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    const TestMessageBox &box = TestMessageBoxLog()[0];
    EXPECT_EQ(box.szText, "Local heap cannot allocate space.");
    EXPECT_EQ(box.szCaption, "Tallyquill");
    EXPECT_EQ(box.uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(box.uButtons, (UINT)MB_OK);
    EXPECT_EQ(box.hwndOwner, fnMainWindow());

    // The next build, with memory back, is whole again.
    fnBuildReport("NEW.C", 0);
    EXPECT_EQ(g_reportText.nLineCount, 15);
}

TEST_F(Report, AllocationFailureOnFirstLineLeavesNoReport) {
    store({PG});
    fnBuildReport("OLD.C", 0);
    TestFailAllocation("report line");
    fnBuildReport("NEW.C", 0);
    EXPECT_EQ(g_reportText.nLineCount, 0);
    EXPECT_EQ(g_reportText.szLines[0], nullptr);
    EXPECT_EQ(TestMessageBoxLog().size(), 1u);
}

} // namespace
