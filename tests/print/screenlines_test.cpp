#include "support/print_records.h"

#include "model/classify.h"
#include "platform/testing.h"
#include "print/screenlines.h"
#include "support/failing_memory.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// 33 characters, enough to need three pieces with line numbers and two without at the default
// width of 20.
const char szAlpha[] = "int alpha = beta + gamma + delta;";
// Not a real window: it is only compared with the owner recorded for each message box.
HWND const hwndMain = (HWND)0x5678;

// The records of a file of the test's own, printed on a fake printer.
class ScreenLines : public ::testing::Test {
  protected:
    TestPrintRecords m_print;
    int m_nMeasured = 0; // calls of the fake printer
    short m_nWidth = 20; // characters per line it reports

    static int fakeMeasure(void *pContext, HWND) {
        ScreenLines *pTest = static_cast<ScreenLines *>(pContext);
        pTest->m_nMeasured++;
        pTest->m_print.metrics.nCharsPerLine = pTest->m_nWidth;
        pTest->m_print.metrics.nLinesPerPage = 2;
        pTest->m_print.metrics.nPageCount = fnPageCount(fnLineCount(&pTest->m_print.file), 2);
        return 1;
    }

    void SetUp() override {
        TestReset();
        m_print.comp.pfnMeasure = fakeMeasure;
        m_print.comp.pMeasureContext = this;
        ASSERT_EQ(fnAllocPrintBlocks(&m_print.comp), 1);
    }
    void TearDown() override {
        fnFreePrintBlocks(&m_print.comp);
        TestReset();
    }

    LoadedFile *file() { return &m_print.file; }
    // The lines as a load leaves them; no message shown yet.
    void store(const Texts &lines, const std::vector<WORD> &infos = {}) {
        TestReset();
        fnTestStoreLines(file(), lines, infos);
    }
    int build() { return fnBuildScreenLinesStore(hwndMain, m_print.records); }

    Texts stored() {
        Texts texts;
        for (LONG l = 0; l < fnLineCount(file()); l++)
            texts.push_back(fnLineText(file(), l));
        return texts;
    }
    std::vector<WORD> words() {
        std::vector<WORD> result;
        for (LONG l = 0; l < fnLineCount(file()); l++)
            result.push_back(fnLineInfo(file(), l));
        return result;
    }
    // The file lines again: the stored pieces joined at every line that is no continuation.
    Texts rejoined() {
        Texts lines;
        for (LONG l = 0; l < fnLineCount(file()); l++) {
            if (!(fnLineInfo(file(), l) & LI_CONTINUATION))
                lines.emplace_back();
            lines.back() += fnLineText(file(), l);
        }
        return lines;
    }
    // Category of each stored line, by file line: 'P' program, 'C' comment, 'B' blank.
    std::vector<std::string> categories() {
        std::vector<std::string> result;
        for (LONG l = 0; l < fnLineCount(file()); l++) {
            WORD w = fnLineInfo(file(), l);
            if (!(w & LI_CONTINUATION))
                result.emplace_back();
            result.back() += (w & LI_BLANK) ? 'B' : (w & LI_COMMENT) ? 'C' : 'P';
        }
        return result;
    }
};

TEST_F(ScreenLines, PiecesAreStoredWithoutPrefixOrJustification) {
    const WORD wReserved = 0x0400;
    store({szAlpha, "", "x"}, {LI_MASKED | LI_SHOWN_MASKED | wReserved | LI_LINE_COMMENT});
    m_print.settings.nOrphanAdjust = OA_RIGHT;
    ASSERT_NE(build(), 0);
    EXPECT_EQ(stored(), (Texts{"int alpha = ", "beta + gamma ", "+ delta;", "", "x"}));
    const WORD wMasks = LI_MASKED | LI_SHOWN_MASKED | wReserved;
    EXPECT_EQ(words(),
              (std::vector<WORD>{wMasks, wMasks | LI_CONTINUATION, wMasks | LI_CONTINUATION, 0, 0}))
        << "masks and reserved bits go to every piece; classification bits to none";
    EXPECT_EQ(m_print.metrics.nPageCount, 3) << "5 stored lines at 2 a page";
    EXPECT_EQ(m_nMeasured, 1) << "the printer is measured once for the whole file";
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(ScreenLines, WithoutLineNumbers) {
    store({szAlpha, "x"});
    m_print.settings.nLineNum = LN_OFF;
    ASSERT_NE(build(), 0);
    EXPECT_EQ(stored(), (Texts{"int alpha = beta + ", "gamma + delta;", "x"}));
    EXPECT_EQ(m_print.metrics.nPageCount, 2);
}

TEST_F(ScreenLines, PiecesJoinBackIntoTheFile) {
    const Texts lines = {std::string(1000, 'x'), szAlpha, "", "  lead and trail  ",
                         std::string(300, ' ') + "end"};
    store(lines);
    ASSERT_NE(build(), 0);
    EXPECT_GT(fnLineCount(file()), 77) << "the 1000-character line alone needs more than the first "
                                          "capacity of the arrays";
    EXPECT_EQ(rejoined(), lines);
    for (const std::string &szPiece : stored())
        EXPECT_LE(szPiece.size(), 13u) << "W - P characters of text";
}

TEST_F(ScreenLines, WrappedWithThePrefixOfTheStoredIndex) {
    // The first line becomes three pieces, so the last file line (index 99997) is stored at
    // index 99999 and painted as line 100000, whose prefix is one character longer.
    Texts lines(99998, "x");
    lines[0] = szAlpha;
    lines.back() = "abcdefghijklm";
    store(lines);
    ASSERT_NE(build(), 0);
    ASSERT_EQ(fnLineCount(file()), 100001);
    EXPECT_EQ(std::string(fnLineText(file(), 99999)), "abcdefghijkl");
    EXPECT_EQ(std::string(fnLineText(file(), 100000)), "m");
}

TEST_F(ScreenLines, EmptyFile) {
    store({});
    ASSERT_NE(build(), 0);
    EXPECT_EQ(fnLineCount(file()), 0);
    EXPECT_EQ(m_print.metrics.nPageCount, 0);
}

TEST_F(ScreenLines, CContinuationsClassifyAsTheirFileLine) {
    store({"x = 1; // a remark that runs well past the printer margin",
           "/* a block comment that runs past the margin", "   and ends here */ y = 2;"});
    m_print.settings.nLineNum = LN_OFF;
    ASSERT_NE(build(), 0);
    fnClassifyCPass1(file());
    // The // comment runs on through every piece after the one it starts in; the block
    // comment carries over by itself and ends in the piece that closes it.
    EXPECT_EQ(categories(), (std::vector<std::string>{"PCC", "CCC", "CP"}));
    EXPECT_TRUE(fnLineInfo(file(), 0) & LI_LINE_COMMENT);
}

TEST_F(ScreenLines, FortranCommentContinuationsAreComments) {
    store({"C a comment line that runs past the printer margin",
           "      X = ALPHA + BETA + GAMMA + DELTA"});
    m_print.settings.nLineNum = LN_OFF;
    ASSERT_NE(build(), 0);
    fnClassifyFortran(file());
    EXPECT_EQ(categories(), (std::vector<std::string>{"CCC", "PP"}));
}

// On {szAlpha, 1000 x, x} at W = 20: szAlpha's pieces need 40, 41 and 37 bytes of room (their
// characters, W blanks and the zero), a list node three pointers; the new arrays are made for
// the lines, an eighth more and 64 (67), and doubled once for the 1000-character line's pieces.
TEST_F(ScreenLines, FailuresLeaveNoStore) {
    const FailingMemory::Kind MALLOC = FailingMemory::MALLOC, REALLOC = FailingMemory::REALLOC;
    struct Case {
        const char *szRefused;
        FailingMemory::Choice choice;
        int nSkip, nTimes;
        const char *szText, *szCaption;
        bool bBlockFull; // the file's text block has room for szAlpha's first two pieces only
    };
    const Case cases[] = {
        {"third piece", FailingMemory::exactly(MALLOC, 16 + 20 + 1), 0, -1,
         "Insufficient global memory", "Tallyquill", false},
        {"third list node", FailingMemory::exactly(MALLOC, 3 * sizeof(void *)), 2, 1,
         "Global heap full.  Error.", "Tallyquill", false},
        {"a text block for the third piece", FailingMemory::kindOf(FailingMemory::ALIGNED), 0, -1,
         "Insufficient memory", "Tallyquill", true},
        {"line array", FailingMemory::exactly(REALLOC, 67 * sizeof(char *)), 0, -1,
         "Insufficient memory", "Tallyquill, lhpLineArray", false},
        {"word array", FailingMemory::exactly(REALLOC, 67 * sizeof(WORD)), 0, -1,
         "Insufficient memory", "Tallyquill, lhpLineInfoArr", false},
        {"line array doubled", FailingMemory::exactly(REALLOC, 134 * sizeof(char *)), 0, -1,
         "Insufficient memory", "Tallyquill, lhpLineArray", false},
        {"word array doubled", FailingMemory::exactly(REALLOC, 134 * sizeof(WORD)), 0, -1,
         "Insufficient memory", "Tallyquill, lhpLineInfoArr", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szRefused);
        store({szAlpha, std::string(1000, 'x'), "x"});
        if (c.bBlockFull) {
            size_t nLeft = fnArenaRoomLeft(&m_print.file.texts);
            const size_t nTwoPieces = sizeof "int alpha = " + sizeof "beta + gamma ";
            ASSERT_GT(nLeft, nTwoPieces);
            std::string szFiller(nLeft - nTwoPieces - 1, 'f');
            ASSERT_NE(fnAllocLineText(file(), szFiller.data(), szFiller.size()), nullptr);
        }
        FailingMemory fail(c.nSkip, c.nTimes, c.choice);
        EXPECT_EQ(build(), 0);
        EXPECT_EQ(fail.refused(), 1);
        EXPECT_EQ(fnLineCount(file()), 0);
        const auto &log = TestMessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].szText, c.szText);
        EXPECT_EQ(log[0].szCaption, c.szCaption);
        EXPECT_EQ(log[0].hwndOwner, hwndMain);
        EXPECT_TRUE(fnScreenListEmpty(&m_print.comp.screenLineList));
    }
}

TEST_F(ScreenLines, NoPrinterLeavesNoStore) {
    store({szAlpha});
    m_print.comp.pfnMeasure = [](void *, HWND) { return 0; };
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(fnLineCount(file()), 0);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No printer information.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndMain);
}

TEST_F(ScreenLines, NarrowPrinterKeepsEachLineWhole) {
    m_nWidth = 5; // narrower than the prefix
    store({szAlpha, "x"});
    ASSERT_NE(build(), 0);
    EXPECT_EQ(stored(), (Texts{szAlpha, "x"}));
    EXPECT_EQ(words(), (std::vector<WORD>{0, 0}));
}

} // namespace
