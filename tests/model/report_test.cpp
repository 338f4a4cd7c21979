/*
 * Checks the report's text and the line counts behind it, using info words set by hand instead of
 * classified text. A typical test fills the store of its own file, sets the style and the page
 * settings, builds the report, and then reads its rows back as text or as numbers. The store has
 * to be filled before the build, because the counts come from its words. Two tests call the
 * counter directly and compare it with sums taken line by line or worked out by hand. The last two
 * make allocations fail during a build and look at which lines and diagnostics remain.
 */
#include "model/linestore.h"
#include "model/options.h"
#include "model/report.h"
#include "model_file.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Short names for the words, so that a list of them reads like a file. A program line has no bit
// of its own: PG is 0, a line neither blank nor comment, and PG | MK is just the masked bit.
const WORD BL = LI_BLANK;
const WORD CM = LI_COMMENT;
const WORD PG = 0;
const WORD MK = LI_MASKED;

// Copies the texts into strings so a whole report can be compared at once. Only the first
// nLineCount entries are read; those after them may be null.
std::vector<std::string> reportLines(const LoadedFile *pFile) {
    std::vector<std::string> lines;
    for (WORD i = 0; i < pFile->reportText.nLineCount; i++)
        lines.push_back(pFile->reportText.szLines[i]);
    return lines;
}

// The three numbers of one table row, compared as a whole so that a failure shows the full row.
struct Row {
    long lNormal, lMasked, lTotal;
    bool operator==(const Row &) const = default;
};

// Lets a failed comparison print the numbers instead of the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const Row &r) {
    return os << "{" << r.lNormal << ", " << r.lMasked << ", " << r.lTotal << "}";
}

// A file of the test's own, the settings and the printer's lines per page the report is built by.
class Report : public testing::Test {
  protected:
    // A store whose lines carry the given words; the texts do not matter to the counts.
    void store(const std::vector<WORD> &infos) {
        fnTestStoreLines(&m_file, std::vector<std::string>(infos.size(), "x"), infos);
    }
    void build(const char *szFileName) {
        // The closing 0 asks for a build; ClearLeavesNoLines passes 1 there to empty the report.
        fnBuildReport(&m_file, m_settings, m_nLinesPerPage, szFileName, 0);
    }
    // The :: is needed: inside the class the plain name finds this member, which takes no file.
    std::vector<std::string> reportLines() const { return ::reportLines(&m_file); }
    const char *line(int n) const { return m_file.reportText.szLines[n]; }
    // Row 7 + n of the report (0 Blank, 1 Comments, 2 Program, 3 All), read back as numbers.
    Row countRow(int n) const {
        // Starts at -1, which no count can be, so a row that does not parse fails the comparison
        // instead of passing as zeros. The label is skipped as a single word, and the row must
        // exist, since a null text cannot be scanned.
        Row r = {-1, -1, -1};
        std::sscanf(line(6 + n), "%*s %ld %ld %ld", &r.lNormal, &r.lMasked, &r.lTotal);
        return r;
    }

    ModelFile m_file;
    // A reference into m_file, so it shows the latest build without being fetched again. It is
    // declared after m_file, the object it refers to.
    const ReportText &m_report = m_file.reportText;
    Settings m_settings;
    WORD m_nLinesPerPage = 0;
};

TEST_F(Report, WholeTextForFortranFile) {
    // Unmasked there are 3 blank lines (BL | CM counts as blank), 2 comments and 5 program lines;
    // masked there are 1, 1 and 2. That makes 10 + 4 = 14 lines in the last row.
    store({BL, BL, BL | CM, BL | MK, CM, CM, CM | MK, PG, PG, PG, PG, PG, PG | MK, PG | MK});
    m_file.nFileStyle = FS_FORTRAN;
    build("TRAPEZ.F");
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
    m_file.nFileStyle = FS_C;
    build("a.c");
    ASSERT_EQ(m_report.nLineCount, 15);
    EXPECT_STREQ(line(1), "File Style:  C");
    // The label's 5 characters, 12 blanks and a digit end the first number at column 18; 8 blanks
    // and a digit more end the others at 27 and 36.
    EXPECT_EQ(std::string(line(6)), "Blank" + std::string(12, ' ') + "3" + std::string(8, ' ') +
                                        "1" + std::string(8, ' ') + "4");
    // Rows 5 to 10 are the headings, the dashes and the four rows of counts.
    for (int i = 4; i < 10; i++)
        EXPECT_EQ(std::strlen(line(i)), 36u) << "row " << i + 1;
}

TEST_F(Report, MaskedBlankAndBlankInsideComment) {
    // The blank bit wins over the comment bit. BL | CM is the one unmasked blank, BL | MK and BL |
    // CM | MK are the two masked ones, and only the bare CM is left for the comment row.
    store({BL | MK, BL | CM, BL | CM | MK, CM});
    m_file.nFileStyle = FS_C;
    build("a.c");
    EXPECT_EQ(countRow(0), (Row{1, 2, 3}));
    EXPECT_EQ(countRow(1), (Row{1, 0, 1}));
    EXPECT_EQ(countRow(2), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(3), (Row{2, 2, 4}));
}

TEST_F(Report, StyleNoneCountsCommentsAsProgram) {
    // With no style the comment bit is ignored but the blank bit is not: CM and PG make 2 unmasked
    // program lines, CM | MK the masked one, and BL | CM | MK stays blank.
    store({BL, CM, CM | MK, BL | CM | MK, PG});
    m_file.nFileStyle = FS_NONE;
    build("notes.txt");
    EXPECT_STREQ(line(1), "File Style:  None");
    EXPECT_EQ(countRow(0), (Row{1, 1, 2}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{2, 1, 3}));
    EXPECT_EQ(countRow(3), (Row{3, 2, 5}));
}

// Every word the count can meet, with the bits around the counted ones set and not, over ranges
// of every length and start: the same counts as taking each line's category one by one.
TEST_F(Report, CountsOfEveryWordAndRangeAreThoseOfEachLinesCategory) {
    std::vector<WORD> infos;
    // Keeps three bits of w as they are and turns either of two others into bits the count has to
    // ignore.
    for (WORD w = 0; w < 32; w++)
        infos.push_back((WORD)((w & 0x19) | (w & 0x06 ? LI_OPEN_STRING | 0x8000 : 0)));
    // 7 has no factor in common with 32, so w * 7 % 32 still gives each value from 0 to 31 once,
    // only in another order: 0, 7, 14, 21, 28, 3 and so on.
    for (WORD w = 0; w < 32; w++)
        infos.push_back((WORD)(w * 7 % 32 | LI_LINE_COMMENT));
    store(infos);
    for (short nStyle : {FS_C, FS_FORTRAN, FS_NONE})
        for (LONG lFirst = 0; lFirst < 9; lFirst++)
            for (LONG lLast = lFirst - 1; lLast < (LONG)infos.size(); lLast++) {
                // The first index is the category, the second the masked bit itself, which works
                // because that bit has the value 1.
                LONG alWant[3][2] = {};
                for (LONG i = lFirst; i <= lLast; i++)
                    alWant[fnLineCategory(infos[i], nStyle)][infos[i] & LI_MASKED]++;
                LineCounts counts;
                fnCountLines(&m_file, lFirst, lLast, nStyle, &counts);
                for (int k = 0; k < 2; k++) {
                    ASSERT_EQ(counts.lBlank[k], alWant[LC_BLANK][k]) << lFirst << "-" << lLast;
                    ASSERT_EQ(counts.lComment[k], alWant[LC_COMMENT][k]) << lFirst << "-" << lLast;
                    ASSERT_EQ(counts.lProgram[k], alWant[LC_PROGRAM][k]) << lFirst << "-" << lLast;
                }
            }
}

// Runs of alike words longer than the sums a counter holds before it is added up.
TEST_F(Report, CountsOfLongRunsOfAlikeWords) {
    // The range counted below leaves out the first and last line, so the BL | MK run and the BL
    // run lose one each: 1000 masked blanks, and 1001 BL | CM plus 1000 BL unmasked. Only the bare
    // CM run is 600001 long.
    std::vector<WORD> infos;
    for (WORD w : std::vector<WORD>{BL | MK, CM, BL | CM, CM | MK, PG, BL})
        infos.insert(infos.end(), w == CM ? 600001 : 1001, w);
    store(infos);
    LineCounts counts;
    fnCountLines(&m_file, 1, (LONG)infos.size() - 2, FS_C, &counts);
    EXPECT_EQ(counts.lBlank[0], 1001 + 1000);
    EXPECT_EQ(counts.lBlank[1], 1000);
    EXPECT_EQ(counts.lComment[0], 600001);
    EXPECT_EQ(counts.lComment[1], 1001);
    EXPECT_EQ(counts.lProgram[0], 1001);
    EXPECT_EQ(counts.lProgram[1], 0);
}

TEST_F(Report, NoFileGivesFifteenLinesOfZeros) {
    // An empty store still gives the full layout, with nothing after the name's label.
    store({});
    build("");
    ASSERT_EQ(m_report.nLineCount, 15);
    EXPECT_STREQ(line(0), "File Name:   ");
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(countRow(n), (Row{0, 0, 0})) << "row " << n + 7;
}

// 60 lines a page: page 1 comments, page 2 blank, page 3 program, page 4 (20 lines) masked
// program, so each count shows exactly where the range starts and ends.
class ReportPages : public Report {
  protected:
    void SetUp() override {
        m_file.nFileStyle = FS_C;
        m_settings.nScrLineStyle = SL_PRINTER_LINES;
        m_nLinesPerPage = 60;
    }
    void storePages(size_t nLines) {
        std::vector<WORD> infos(200, PG);
        for (int i = 0; i < 60; i++)
            infos[i] = CM;
        for (int i = 60; i < 120; i++)
            infos[i] = BL;
        for (int i = 180; i < 200; i++)
            infos[i] = PG | MK;
        infos.resize(nLines);
        store(infos);
    }
    void buildPages(WORD nFirstPage, WORD nLastPage) {
        m_settings.nRptFirstPage = nFirstPage;
        m_settings.nRptLastPage = nLastPage;
        build("pages.c");
        ASSERT_EQ(m_report.nLineCount, 15);
    }
};

TEST_F(ReportPages, PagesTwoToThreeCountLines60To179) {
    // Pages count from 1 and lines from 0, so page 2 starts at (2 - 1) * 60 = 60 and page 3 ends
    // at 3 * 60 - 1 = 179.
    storePages(200);
    buildPages(2, 3);
    EXPECT_STREQ(line(2), "Report on:   Pages 2 through 3");
    EXPECT_EQ(countRow(0), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{60, 0, 60}));
}

TEST_F(ReportPages, PagesBeyondTheFileStopAtItsLastLine) {
    storePages(200);
    buildPages(2, 9);
    EXPECT_STREQ(line(2), "Report on:   Pages 2 through 9");
    EXPECT_EQ(countRow(0), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(1), (Row{0, 0, 0}));
    EXPECT_EQ(countRow(2), (Row{60, 20, 80}));
}

// Page 3 of a 150-line file is its last 30 lines, so both ranges count lines 60 to 149.
TEST_F(ReportPages, OnA150LineFileTwoToThreeAndTwoToNineAgree) {
    storePages(150);
    for (WORD nLast : {3, 9}) {
        buildPages(2, nLast);
        EXPECT_EQ(countRow(0), (Row{60, 0, 60})) << "pages 2-" << nLast;
        EXPECT_EQ(countRow(1), (Row{0, 0, 0})) << "pages 2-" << nLast;
        EXPECT_EQ(countRow(2), (Row{30, 0, 30})) << "pages 2-" << nLast;
    }
}

// Close File sets both limits to 0; a range starting a page before the file must not be read.
TEST_F(ReportPages, PageZeroCountsNothingBeforeTheFile) {
    storePages(150);
    buildPages(0, 0);
    EXPECT_STREQ(line(2), "Report on:   Pages 0 through 0");
    EXPECT_EQ(countRow(3), (Row{0, 0, 0}));
    buildPages(0, 1);
    EXPECT_EQ(countRow(1), (Row{60, 0, 60}));
    EXPECT_EQ(countRow(3), (Row{60, 0, 60}));
}

TEST_F(Report, NineDigitCountWidensItsColumn) {
    // Only the info words are counted, so a zero-filled array stands in for a huge file
    // without any line texts.
    const LONG lHuge = 100000000;
    LineStore &store = m_file.lineStore;
    // The store's own array and count are put back before any check on the report, because a
    // failed ASSERT leaves the test at once and would leave the file pointing to freed memory.
    WORD *pSaved = store.lhpLineInfoArr;
    LONG lSavedCount = store.lLineCount;
    WORD *pHuge = (WORD *)std::calloc((size_t)lHuge, sizeof(WORD));
    ASSERT_NE(pHuge, nullptr);
    store.lhpLineInfoArr = pHuge;
    store.lLineCount = lHuge;
    m_file.nFileStyle = FS_C;
    build("big.c");
    store.lhpLineInfoArr = pSaved;
    store.lLineCount = lSavedCount;
    std::free(pHuge);
    ASSERT_EQ(m_report.nLineCount, 15);
    // Nine digits take one place more than the first and last columns have, so the row is 38 wide
    // instead of 36; nothing is cut off or run together.
    EXPECT_STREQ(line(8), "Program   100000000        0 100000000");
    EXPECT_STREQ(line(9), "All       100000000        0 100000000");
}

TEST_F(Report, ClearLeavesNoLines) {
    store({PG});
    build("a.c");
    ASSERT_EQ(m_report.nLineCount, 15);
    // Clearing must null the pointers as well as reset the count, which the loop below checks
    // entry by entry.
    fnBuildReport(&m_file, m_settings, m_nLinesPerPage, "a.c", 1);
    EXPECT_EQ(m_report.nLineCount, 0);
    for (char *szLine : m_report.szLines)
        EXPECT_EQ(szLine, nullptr);
}

TEST_F(Report, AllocationFailureKeepsOnlyLinesOfThisRun) {
    store({PG, BL});
    build("OLD.C");
    ASSERT_EQ(m_report.nLineCount, 15);
    {
        // The inner block limits the failure to this one build.
        FailingMemory fail(4, 1, FailingMemory::kindOf(FailingMemory::MALLOC)); // the fifth line
        build("NEW.C");
    }
    EXPECT_EQ(reportLines(),
              (std::vector<std::string>{"File Name:   NEW.C", "File Style:  None",
                                        "Report on:   File lines for entire File", " "}));
    // The old report was full, so a text left here would be a line of OLD.C behind the new ones.
    for (int i = 4; i < REPORT_LINES; i++)
        EXPECT_EQ(line(i), nullptr) << "line " << i;
    // Taking the diagnostics also empties the file's list, so the check at the end sees only what
    // the next build adds.
    Diagnostics diagnostics = fnTakeDiagnostics(&m_file);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].szText, "Local heap cannot allocate space.");
    EXPECT_EQ(diagnostics[0].szCaption, "Tallyquill");
    EXPECT_EQ(diagnostics[0].nCode, DG_NO_MEMORY);

    // The next build, with memory back, is whole again.
    build("NEW.C");
    EXPECT_EQ(m_report.nLineCount, 15);
    EXPECT_TRUE(m_file.diagnostics.empty());
}

TEST_F(Report, AllocationFailureOnFirstLineLeavesNoReport) {
    store({PG});
    build("OLD.C");
    {
        // Not even the first line can be made, so the old report must be gone too, with a single
        // diagnostic to tell of it.
        FailingMemory fail(0, -1, FailingMemory::kindOf(FailingMemory::MALLOC));
        build("NEW.C");
    }
    EXPECT_EQ(m_report.nLineCount, 0);
    EXPECT_EQ(line(0), nullptr);
    EXPECT_EQ(m_file.diagnostics.size(), 1u);
}

} // namespace
