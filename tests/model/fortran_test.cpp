/*
 * Checks which lines the FORTRAN pass marks as comment or blank and which line ranges it queues as
 * units. A run stores the lines with their earlier words, empties the queue and calls the pass;
 * the bits are then read from the stored words and the units popped from the queue. One table
 * serves two tests, the first against written results and the second comparing chunked runs with
 * the one-thread run. The remaining tests cover bits the pass must leave alone, a real sample file
 * and a queue block that cannot be had.
 */
#include "fortran_chunked.h"

#include "model/classify.h"
#include "model/linestore.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

const WORD C = LI_COMMENT;
const WORD B = LI_BLANK;
const WORD P = 0; // program line

// Line numbers count from 0 and the END line is included. A FORTRAN unit's top is its first
// statement, so lTop equals lStart in the expected values here.
struct Unit {
    LONG lStart, lEnd, lTop;
    bool operator==(const Unit &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Unit &u) {
    return os << "{" << u.lStart << ", " << u.lEnd << ", " << u.lTop << "}";
}

// Popping empties the queue, so the units of a run can be read only once.
std::vector<Unit> drainQueue(LoadedFile *pFile) {
    std::vector<Unit> units;
    while (!fnQueueEmpty(&pFile->functionQueue)) {
        FunctionExtent e;
        fnQueuePop(&pFile->functionQueue, &e);
        units.push_back({e.lStart, e.lEnd, e.lTop});
    }
    return units;
}

// Stores the lines, runs the pass and returns the classification bits of every line.
std::vector<WORD> classify(LoadedFile *pFile, const std::vector<std::string> &lines,
                           const std::vector<WORD> &infos = {}) {
    fnTestStoreLines(pFile, lines, infos);
    fnQueueClear(&pFile->functionQueue);
    fnClassifyFortran(pFile);
    std::vector<WORD> bits;
    // Other bits are masked off so that the result compares directly with the table;
    // KeepsEveryOtherBit looks at those.
    for (LONG i = 0; i < fnLineCount(pFile); i++)
        bits.push_back(fnLineInfo(pFile, i) & (LI_COMMENT | LI_BLANK));
    return bits;
}

std::string seqField(const std::string &statement, const char *szSequence) {
    return statement + std::string(72 - statement.size(), ' ') + szSequence;
}

struct FortranCase {
    const char *szName;
    std::vector<std::string> lines;
    std::vector<WORD> infos; // LineInfo words before the pass; empty: all 0
    std::vector<WORD> bits;  // LI_COMMENT / LI_BLANK after the pass
    std::vector<Unit> units;
};

const FortranCase kCases[] = {
    {"capital C or asterisk makes a comment whatever follows",
     {"C     NOTE", "CALL X", "*", "C", "*      END"},
     {},
     {C, C, C, C, C},
     {}},
    {"lower-case c is a statement and opens a unit",
     {"c     X = 1", "      END"},
     {},
     {P, P},
     {{0, 1, 0}}},
    {"exclamation mark in column 1 is a statement",
     {"!     X = 1", "      END"},
     {},
     {P, P},
     {{0, 1, 0}}},
    {"five characters are never a continuation", {"    X", "      END"}, {}, {P, P}, {{0, 1, 0}}},
    {"zero in column 6 is an ordinary statement",
     {"     0X = 1", "      END"},
     {},
     {P, P},
     {{0, 1, 0}}},
    {"continuation lines neither open nor close a unit",
     {"     &      END", "      X = 1", "     1END", "      END"},
     {},
     {P, P, P, P},
     {{1, 3, 1}}},
    {"continuation directly after a comment is a program line",
     {"C     HEADING", "     &   MORE TEXT", "      END"},
     {},
     {C, P, P},
     {{2, 2, 2}}},
    {"blank lines, empty or white, and a white continuation column",
     {"", "   ", "        ", "  \f  "},
     {},
     {B, B, B, B},
     {}},
    {"white text with a non-space in column 6 is a continuation, not blank",
     {"     \f"},
     {},
     {P},
     {}},
    {"END after six spaces closes, with or without a trailing space",
     {"      X = 1", "      END", "      Y = 2", "      END "},
     {},
     {P, P, P, P},
     {{0, 1, 0}, {2, 3, 2}}},
    {"END after four spaces is too short to close",
     {"      X = 1", "    END", "      END"},
     {},
     {P, P, P},
     {{0, 2, 0}}},
    {"a label in columns 1-5 and lower case still close",
     {"      X = 1", "   10 END", "      Y = 2", "      end", "      Z = 3", "99999 eNd"},
     {},
     {P, P, P, P, P, P},
     {{0, 1, 0}, {2, 3, 2}, {4, 5, 4}}},
    {"ENDIF, END DO, END with more text or a sequence number do not close",
     {"      X = 1", "      ENDIF", "      END DO", "      END IF",
      seqField("      END", "TRAP0010"), "      END = 1"},
     {},
     {P, P, P, P, P, P},
     {}},
    {"a unit starts at its first statement and keeps its inner lines",
     {"C     LEAD", "", "     &   CONT", "      SUBROUTINE S", "C     INSIDE", "", "      END"},
     {},
     {C, B, P, P, C, B, P},
     {{3, 6, 3}}},
    {"an unclosed unit at the end of the file is dropped",
     {"      X = 1", "      END", "      SUBROUTINE T", "      Y = 2"},
     {},
     {P, P, P, P},
     {{0, 1, 0}}},
    {"only comments and blanks give no unit", {"C A", "", "* B", "   "}, {}, {C, B, C, B}, {}},
    {"printer-line continuation of a comment is comment",
     {"C     A LONG COMMENT", "WRAPPED PART", "      X = 1", "NOT A COMMENT"},
     {0, LI_CONTINUATION, 0, LI_CONTINUATION},
     {C, C, P, P},
     {}},
    {"exempt continuation of a comment follows the other rules",
     {"C     A LONG COMMENT", "      END"},
     {0, LI_CONTINUATION | LI_CONT_EXEMPT},
     {C, P},
     {{1, 1, 1}}},
    {"the first line cannot continue a comment", {"      X = 1"}, {LI_CONTINUATION}, {P}, {}},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const FortranCase &c, std::ostream *os) {
    *os << c.szName;
}

class FortranTable : public testing::TestWithParam<FortranCase> {};

TEST_P(FortranTable, BitsAndUnits) {
    const FortranCase &c = GetParam();
    ModelFile file;
    EXPECT_EQ(classify(&file, c.lines, c.infos), c.bits);
    EXPECT_EQ(drainQueue(&file), c.units);
}

// The written bits and units are not used here; the one-thread run is the measure.
TEST_P(FortranTable, InChunksAsOnOneThreadWhereverCut) {
    const FortranCase &c = GetParam();
    fnTestExpectFortranChunkedAsOneThread(c.lines, c.infos, c.szName);
}

INSTANTIATE_TEST_SUITE_P(Fortran, FortranTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FortranCase> &info) {
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // other characters become underscores. Two case names that differ
                             // only in punctuation would collide.
                             std::string s;
                             // isalnum is undefined for negative values, which a plain char may
                             // hold, hence the cast.
                             for (const char *p = info.param.szName; *p; p++)
                                 s += std::isalnum((unsigned char)*p) ? *p : '_';
                             return s;
                         });

TEST(Fortran, KeepsEveryOtherBit) {
    // None of these may overlap the two bits the pass sets, or the comparison below could not
    // hold.
    const WORD kOther = LI_MASKED | LI_SHOWN_MASKED | LI_LINE_COMMENT | LI_OPEN_STRING | 0x8000;
    ModelFile file;
    // One line of each kind: comment, statement, blank and END. The returned bits are ignored
    // because they leave out the ones under test.
    classify(&file, {"C     X", "      X = 1", "", "      END"}, {kOther, kOther, kOther, kOther});
    for (LONG i = 0; i < fnLineCount(&file); i++)
        EXPECT_EQ(fnLineInfo(&file, i) & ~(LI_COMMENT | LI_BLANK), kOther) << "line " << i;
}

TEST(Fortran, SampleFileHasThreeUnits) {
    std::ifstream in(TQ_SAMPLES "/trapez.f");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    ModelFile file;
    std::vector<WORD> bits = classify(&file, lines);
    EXPECT_EQ(drainQueue(&file), (std::vector<Unit>{{3, 13, 3}, {16, 25, 16}, {27, 31, 27}}));
    EXPECT_EQ(bits[2], C);
    EXPECT_EQ(bits[14], B);
    EXPECT_EQ(bits[30], P); // "     &    X"
}

// The queue's first block refused: the first unit is not queued, and the next, for which a block
// is had, is.
TEST(Fortran, UnitThatCannotBeQueuedIsDroppedWithMessage) {
    ModelFile file; // a queue that has no blocks yet
    fnTestStoreLines(&file, {"      X = 1", "      END", "      Y = 2", "      END"});
    FailingMemory fail(0, 1, FailingMemory::exactly(FailingMemory::MALLOC, NODE_BLOCK_BYTES));
    fnClassifyFortran(&file);
    // The first unit, 0 to 1, asked for the refused block and is lost; the second asked again and
    // got it.
    EXPECT_EQ(drainQueue(&file), (std::vector<Unit>{{2, 3, 2}}));
    EXPECT_EQ(fnTestTakeMessages(&file),
              (std::vector<std::string>{"Tallyquill: Global heap full.  Error."}));
}

} // namespace
