/*
 * Checks how stored file lines are replaced by the pieces that fit a printer line, and how those
 * pieces are then classified. fnBuildScreenLinesStore gets the width through the g_pfnPageMetrics
 * hook, wraps each line and refills the line store, which the tests read back with fnLineText and
 * fnLineInfo. The fixture installs a fake printer of 20 characters per line, so breaks can be
 * counted by hand, and allocates the print blocks before each build.
 */
#include "model/classify.h"
#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"
#include "platform/testing.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/screenlines.h"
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

int s_nMeasured; // calls of the fake printer
short s_nWidth;  // characters per line it reports

// Stands in for the printer. The page count it sets is for the lines in the store when it is
// called, which are still the unwrapped file lines.
int fakeMeasure(HWND) {
    s_nMeasured++;
    g_pageMetrics.nCharsPerLine = s_nWidth;
    g_pageMetrics.nLinesPerPage = 2;
    g_pageMetrics.nPageCount = fnPageCount(g_lineStore.lLineCount, 2);
    return 1;
}

class ScreenLines : public ::testing::Test {
  protected:
    void SetUp() override {
        TestReset();
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
        s_nMeasured = 0;
        s_nWidth = 20;
        g_pfnPageMetrics = fakeMeasure;
        // A failed assertion here keeps the test body from running without print blocks.
        ASSERT_EQ(fnAllocPrintBlocks(), 1);
    }
    void TearDown() override {
        fnFreePrintBlocks();
        g_pfnPageMetrics = nullptr;
        g_pageMetrics = PageMetrics{};
        fnDefaultSettings(&g_settings);
        fnTestStoreLines({});
        TestReset();
    }

    static Texts stored() {
        Texts texts;
        for (LONG l = 0; l < fnLineCount(); l++)
            texts.push_back(fnLineText(l));
        return texts;
    }
    static std::vector<WORD> words() {
        std::vector<WORD> result;
        for (LONG l = 0; l < fnLineCount(); l++)
            result.push_back(fnLineInfo(l));
        return result;
    }
    // The file lines again: the stored pieces joined at every line that is no continuation.
    static Texts rejoined() {
        Texts lines;
        for (LONG l = 0; l < fnLineCount(); l++) {
            if (!(fnLineInfo(l) & LI_CONTINUATION))
                lines.emplace_back();
            // Relies on the first stored line not being a continuation; otherwise there would be
            // no string to append to.
            lines.back() += fnLineText(l);
        }
        return lines;
    }
};

TEST_F(ScreenLines, PiecesAreStoredWithoutPrefixOrJustification) {
    const WORD wReserved = 0x0400;
    fnTestStoreLines({szAlpha, "", "x"},
                     {LI_MASKED | LI_SHOWN_MASKED | wReserved | LI_LINE_COMMENT});
    // Right adjustment is chosen because it would show in the text if it were applied while
    // storing.
    g_settings.nOrphanAdjust = OA_RIGHT;
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    // The line number prefix takes 7 of the 20 characters, which leaves 13. The first piece ends
    // after 12, since "beta " would not fit; the second fills all 13. The blank at a break stays
    // at the end of its piece.
    EXPECT_EQ(stored(), (Texts{"int alpha = ", "beta + gamma ", "+ delta;", "", "x"}));
    const WORD wMasks = LI_MASKED | LI_SHOWN_MASKED | wReserved;
    EXPECT_EQ(words(),
              (std::vector<WORD>{wMasks, wMasks | LI_CONTINUATION, wMasks | LI_CONTINUATION, 0, 0}))
        << "masks and reserved bits go to every piece; classification bits to none";
    // The fake printer counted 3 file lines as 2 pages, so a result of 3 shows that the count was
    // redone after wrapping.
    EXPECT_EQ(g_pageMetrics.nPageCount, 3) << "5 stored lines at 2 a page";
    EXPECT_EQ(s_nMeasured, 1) << "the printer is measured once for the whole file";
    EXPECT_TRUE(TestMessageBoxLog().empty());
}

TEST_F(ScreenLines, WithoutLineNumbers) {
    fnTestStoreLines({szAlpha, "x"});
    g_settings.nLineNum = LN_OFF;
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    // All 20 characters are free for text: the first piece takes 19, and the remaining 14 fit in
    // one more.
    EXPECT_EQ(stored(), (Texts{"int alpha = beta + ", "gamma + delta;", "x"}));
    EXPECT_EQ(g_pageMetrics.nPageCount, 2);
}

TEST_F(ScreenLines, PiecesJoinBackIntoTheFile) {
    // The long run has no blank to break at and is cut every 13 characters: 76 full pieces and one
    // of 12. The other lines cover an empty line and blanks at the start, at the end and in a long
    // run, none of which may be lost.
    const Texts file = {std::string(1000, 'x'), szAlpha, "", "  lead and trail  ",
                        std::string(300, ' ') + "end"};
    fnTestStoreLines(file);
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    EXPECT_GT(fnLineCount(), 77) << "the 1000-character line alone needs more than the first "
                                    "capacity of the arrays";
    EXPECT_EQ(rejoined(), file);
    for (const std::string &szPiece : stored())
        EXPECT_LE(szPiece.size(), 13u) << "W - P characters of text";
}

TEST_F(ScreenLines, WrappedWithThePrefixOfTheStoredIndex) {
    // The first line becomes three pieces, so the last file line (index 99997) is stored at
    // index 99999 and painted as line 100000, whose prefix is one character longer.
    Texts file(99998, "x");
    file[0] = szAlpha;
    // Thirteen letters just fit beside a 7-character prefix but not beside one of 8. Wrapping by
    // the file index instead of the stored one would leave this line whole.
    file.back() = "abcdefghijklm";
    fnTestStoreLines(file);
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    // The first line adds two stored lines and the last adds one: 99998 + 3.
    ASSERT_EQ(fnLineCount(), 100001);
    EXPECT_EQ(std::string(fnLineText(99999)), "abcdefghijkl");
    EXPECT_EQ(std::string(fnLineText(100000)), "m");
}

TEST_F(ScreenLines, EmptyFile) {
    fnTestStoreLines({});
    // An empty file is a success with nothing stored, not a failure.
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    EXPECT_EQ(fnLineCount(), 0);
    EXPECT_EQ(g_pageMetrics.nPageCount, 0);
}

// Category of each stored line, by file line: 'P' program, 'C' comment, 'B' blank.
std::vector<std::string> categories() {
    std::vector<std::string> result;
    for (LONG l = 0; l < fnLineCount(); l++) {
        WORD w = fnLineInfo(l);
        if (!(w & LI_CONTINUATION))
            result.emplace_back();
        // Blank is tested first, so a line carrying both bits counts as blank.
        result.back() += (w & LI_BLANK) ? 'B' : (w & LI_COMMENT) ? 'C' : 'P';
    }
    return result;
}

TEST_F(ScreenLines, CContinuationsClassifyAsTheirFileLine) {
    fnTestStoreLines({"x = 1; // a remark that runs well past the printer margin",
                      "/* a block comment that runs past the margin",
                      "   and ends here */ y = 2;"});
    g_settings.nLineNum = LN_OFF;
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    // Classification has to follow the build, which drops classification bits from the pieces it
    // stores.
    fnClassifyCPass1();
    // The // comment runs on through every piece after the one it starts in; the block
    // comment carries over by itself and ends in the piece that closes it.
    EXPECT_EQ(categories(), (std::vector<std::string>{"PCC", "CCC", "CP"}));
    EXPECT_TRUE(fnLineInfo(0) & LI_LINE_COMMENT);
}

TEST_F(ScreenLines, FortranCommentContinuationsAreComments) {
    fnTestStoreLines({"C a comment line that runs past the printer margin",
                      "      X = ALPHA + BETA + GAMMA + DELTA"});
    g_settings.nLineNum = LN_OFF;
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    fnClassifyFortran();
    // Only the first piece has the C in column one; the others are comments because they continue
    // a comment line.
    EXPECT_EQ(categories(), (std::vector<std::string>{"CCC", "PP"}));
    // The function queue is global and not part of what TearDown resets.
    fnQueueClear(&g_functionQueue);
}

TEST_F(ScreenLines, FailuresLeaveNoStore) {
    struct Case {
        const char *szSite;
        int nSkip, nTimes;
        const char *szText, *szCaption;
        HWND hwndOwner;
    };
    // For the two arrays, a skip of 0 fails the first allocation and a skip of 1 the later growth,
    // which the 1000-character line makes necessary. The list node message is the one without an
    // owner window.
    const Case cases[] = {
        {"screen piece", 2, -1, "Insufficient global memory", "Tallyquill", hwndMain},
        {"screen list node", 2, 1, "Global heap full.  Error.", "Tallyquill", nullptr},
        {"line text", 2, -1, "Insufficient memory", "Tallyquill", hwndMain},
        {"screen line array", 0, -1, "Insufficient memory", "Tallyquill, lhpLineArray", hwndMain},
        {"screen line info", 0, -1, "Insufficient memory", "Tallyquill, lhpLineInfoArr", hwndMain},
        {"screen line array", 1, -1, "Insufficient memory", "Tallyquill, lhpLineArray", hwndMain},
        {"screen line info", 1, -1, "Insufficient memory", "Tallyquill, lhpLineInfoArr", hwndMain},
    };
    for (const Case &c : cases) {
        // Filled again for each case, because a failed build leaves the store empty.
        fnTestStoreLines({szAlpha, std::string(1000, 'x'), "x"});
        TestFailAllocation(c.szSite, c.nSkip, c.nTimes);
        EXPECT_EQ(fnBuildScreenLinesStore(hwndMain), 0) << c.szSite << " " << c.nSkip;
        EXPECT_EQ(fnLineCount(), 0) << c.szSite << " " << c.nSkip;
        const auto &log = TestMessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.szSite << " " << c.nSkip;
        EXPECT_EQ(log[0].szText, c.szText) << c.szSite;
        EXPECT_EQ(log[0].szCaption, c.szCaption) << c.szSite;
        EXPECT_EQ(log[0].hwndOwner, c.hwndOwner) << c.szSite;
        // Pieces already queued when the failure came must be gone too, or the next build would
        // start with them.
        EXPECT_TRUE(fnScreenListEmpty(&g_screenLineList)) << c.szSite;
    }
}

TEST_F(ScreenLines, NoPrinterLeavesNoStore) {
    fnTestStoreLines({szAlpha});
    // A hook that returns 0 means no measurements, so there is no width to wrap to and the build
    // gives up.
    g_pfnPageMetrics = [](HWND) { return 0; };
    EXPECT_EQ(fnBuildScreenLinesStore(hwndMain), 0);
    EXPECT_EQ(fnLineCount(), 0);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No printer information.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndMain);
}

TEST_F(ScreenLines, NarrowPrinterKeepsEachLineWhole) {
    s_nWidth = 5; // narrower than the prefix
    fnTestStoreLines({szAlpha, "x"});
    ASSERT_NE(fnBuildScreenLinesStore(hwndMain), 0);
    // With 5 characters and a prefix of 7 there is no room for text. Each line is then stored
    // whole, without a continuation bit, instead of being cut into empty pieces.
    EXPECT_EQ(stored(), (Texts{szAlpha, "x"}));
    EXPECT_EQ(words(), (std::vector<WORD>{0, 0}));
}

} // namespace
