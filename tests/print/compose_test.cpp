/*
 * Checks how a source line is cut into numbered pieces for the printer and for the screen, and
 * what remains when memory or the printer is lacking. The two builders leave their pieces in the
 * globals g_printLineQueue and g_screenLineList; helpers in the fixture run a builder, drain its
 * container and return plain strings to compare. Settings, page width and the prefix length are
 * globals too, so the fixture sets them up before each test and puts them back afterwards. Further
 * tests call the fitting, justifying and container functions directly, and the closing ones make
 * named allocations fail and expect a single message box.
 */
#include "model/linestore.h"
#include "model/options.h"
#include "model/pagemetrics.h"
#include "platform/testing.h"
#include "print/compose.h"
#include "print/metrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

// The usual sample, 33 characters long: at W = 20 with a prefix of 7 it needs three pieces, the
// second of which fills its 13 characters exactly.
const char szAlpha[] = "int alpha = beta + gamma + delta;";
HWND const hwndView = (HWND)0x1234; // any owner will do; the log records it

// W = 20 unless a test says otherwise; line numbers on, orphan adjustment Left.
class Compose : public ::testing::Test {
  protected:
    // With g_pfnPageMetrics null no callback replaces the width set here. The blocks must exist
    // before a screen build, so failing to get them ends the test at once.
    void SetUp() override {
        TestReset();
        fnDefaultSettings(&g_settings);
        g_pageMetrics = PageMetrics{};
        g_pageMetrics.nCharsPerLine = 20;
        g_lineStore.nLineWidth = 40;
        g_cBreakChar = ' ';
        g_pfnPageMetrics = nullptr;
        ASSERT_EQ(fnAllocPrintBlocks(), 1);
    }
    // These globals outlive the fixture, so they go back to neutral values for whatever test runs
    // next.
    void TearDown() override {
        fnFreePrintBlocks();
        g_pfnPageMetrics = nullptr;
        g_cBreakChar = ' ';
        g_pageMetrics = PageMetrics{};
        g_lineStore.nLineWidth = 0;
        fnDefaultSettings(&g_settings);
    }

    // Builds one line and returns its pieces in order. The queue is drained even when the build is
    // expected to fail, which lets the failure tests see what was queued before and after the
    // fault. Each text is copied before its entry is popped.
    static Texts printPieces(const char *szText, LONG lLine = 0, int nExpect = 1) {
        EXPECT_EQ(fnBuildPrintLines(nullptr, szText, lLine), nExpect) << szText;
        Texts pieces;
        while (!fnPrintQueueEmpty(&g_printLineQueue)) {
            pieces.push_back(fnPrintQueueFront(&g_printLineQueue));
            fnPrintQueuePop(&g_printLineQueue);
        }
        return pieces;
    }

    // Empties the list, keeping its order; the words go to *pWords when asked for.
    static Texts listed(std::vector<WORD> *pWords = nullptr) {
        Texts pieces;
        while (!fnScreenListEmpty(&g_screenLineList)) {
            ScreenLineEntry entry = {nullptr, 0};
            // PopKeep hands the text over to the caller, which is why it is freed here once it has
            // been copied.
            fnScreenListPopKeep(&g_screenLineList, &entry);
            pieces.push_back(entry.lpText);
            if (pWords)
                pWords->push_back(entry.wInfo);
            std::free(entry.lpText);
        }
        return pieces;
    }

    static Texts screenPieces(const char *szText, LONG lLine = 0, int nExpect = 1) {
        EXPECT_EQ(fnBuildScreenLines(hwndView, szText, lLine), nExpect) << szText;
        return listed();
    }

    // Returns the prefix and checks on the way that the global nPrefixLen agrees with it, since
    // the code that cuts lines relies on that length.
    static std::string prefix(LONG lLine) {
        char szPrefix[PREFIX_SIZE];
        fnLinePrefix(lLine, szPrefix);
        EXPECT_EQ((size_t)nPrefixLen, std::strlen(szPrefix));
        return szPrefix;
    }

    static std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const TestMessageBox &box : TestMessageBoxLog())
            texts.push_back(box.szText);
        return texts;
    }
};

// Line indexes count from 0 and are shown from 1. The number, a dot and blanks fill 7 characters,
// so 41 gives "42." and four blanks; from 100000 on the prefix grows and keeps one blank. The last
// row is the largest index whose number still fits a signed 32-bit value.
TEST_F(Compose, LinePrefix) {
    struct Case {
        LONG lLine;
        const char *szPrefix;
    };
    const Case cases[] = {
        {0, "1.     "},
        {41, "42.    "},
        {99998, "99999. "},
        {99999, "100000. "},
        {999999, "1000000. "},
        {9999999, "10000000. "},
        {99999999, "100000000. "},
        {2147483646, "2147483647. "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prefix(c.lLine), c.szPrefix) << c.lLine;

    g_settings.nLineNum = LN_OFF;
    EXPECT_EQ(prefix(41), "");
    EXPECT_EQ(nPrefixLen, 0);

    // A hand-edited setting repeats the prefix made last, whatever the line.
    g_settings.nLineNum = LN_ON;
    // Called for its effect alone: it leaves "42." behind for the next call to repeat.
    prefix(41);
    g_settings.nLineNum = 0;
    // Zeroed so that the 7 expected below must have been set again by the call itself.
    nPrefixLen = 0;
    EXPECT_EQ(prefix(5000), "42.    ");
    EXPECT_EQ(nPrefixLen, 7);
}

// One line of text with its settings and the pieces expected from each builder. The two lists
// differ only where Right pushes the last screen piece to the margin.
struct WrapCase {
    const char *szName;
    short nLineNum, nOrphan, nWidth;
    const char *szText;
    Texts printed; // the print builder's pieces
    Texts screen;  // the screen builder's pieces (right-justified with Right)
};

TEST_F(Compose, WrapRule) {
    // 36 characters without a blank, so each cut is a hard one: 13, 13 and 10 at W = 20. The table
    // keeps only a pointer to this text, so the string must live as long as the table.
    const std::string s36 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    // W is the page width and P the prefix length. A piece ends after the last break character
    // within W, or at W when there is none, and each later piece starts with P blanks. At W = 20
    // and P = 7, "int alpha = " takes 12 of the 13 places and ends at its blank. A blank at
    // position P is no break, as the piece would hold no text. When W is not larger than P there
    // is no room for text, so the line stays whole.
    const std::vector<WrapCase> cases = {
        {"numbers on",
         LN_ON,
         OA_LEFT,
         20,
         szAlpha,
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"},
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"}},
        {"numbers on, Right: only the screen builder justifies",
         LN_ON,
         OA_RIGHT,
         20,
         szAlpha,
         {"1.     int alpha = ", "       beta + gamma ", "       + delta;"},
         {"1.     int alpha = ", "       beta + gamma ", "            + delta;"}},
        {"numbers off",
         LN_OFF,
         OA_LEFT,
         20,
         szAlpha,
         {"int alpha = beta + ", "gamma + delta;"},
         {"int alpha = beta + ", "gamma + delta;"}},
        {"hard cuts keep W - P text characters",
         LN_ON,
         OA_LEFT,
         20,
         s36.c_str(),
         {"1.     abcdefghijklm", "       nopqrstuvwxyz", "       ABCDEFGHIJ"},
         {"1.     abcdefghijklm", "       nopqrstuvwxyz", "       ABCDEFGHIJ"}},
        {"exactly W - P characters are one piece",
         LN_ON,
         OA_LEFT,
         20,
         "abcdefghijklm",
         {"1.     abcdefghijklm"},
         {"1.     abcdefghijklm"}},
        {"one more makes two",
         LN_ON,
         OA_LEFT,
         20,
         "abcdefghijklmn",
         {"1.     abcdefghijklm", "       n"},
         {"1.     abcdefghijklm", "       n"}},
        {"a break right after a full piece starts the next",
         LN_OFF,
         OA_LEFT,
         10,
         "abcdefghij klm",
         {"abcdefghij", " klm"},
         {"abcdefghij", " klm"}},
        {"blanks inside the prefix are no break",
         LN_ON,
         OA_LEFT,
         10,
         "abcdefghijkl",
         {"1.     abc", "       def", "       ghi", "       jkl"},
         {"1.     abc", "       def", "       ghi", "       jkl"}},
        {"nor is one at position P",
         LN_ON,
         OA_LEFT,
         10,
         " abcdefgh",
         {"1.      ab", "       cde", "       fgh"},
         {"1.      ab", "       cde", "       fgh"}},
        {"last piece one short of the margin is justified",
         LN_OFF,
         OA_RIGHT,
         10,
         "abcde ghijklmno",
         {"abcde ", "ghijklmno"},
         {"abcde ", " ghijklmno"}},
        {"W = P: the whole line is one piece",
         LN_ON,
         OA_RIGHT,
         7,
         szAlpha,
         {std::string("1.     ") + szAlpha},
         {std::string("1.     ") + szAlpha}},
        {"W < P",
         LN_ON,
         OA_LEFT,
         3,
         szAlpha,
         {std::string("1.     ") + szAlpha},
         {std::string("1.     ") + szAlpha}},
        {"W = 0 without line numbers", LN_OFF, OA_LEFT, 0, "a b c", {"a b c"}, {"a b c"}},
        {"empty line is the prefix alone", LN_ON, OA_LEFT, 20, "", {"1.     "}, {"1.     "}},
        // Positions count characters: a UTF-8 sequence is one, and no piece ends inside one.
        {"UTF-8: a hard cut keeps W characters whole",
         LN_OFF,
         OA_LEFT,
         10,
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
          "\xc3\xa9"},
         {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
          "\xc3\xa9"}},
        {"UTF-8: the break after ten characters, not ten bytes, and Right counts characters",
         LN_OFF,
         OA_RIGHT,
         10,
         "caf\xc3\xa9 caf\xc3\xa9 caf\xc3\xa9",
         {"caf\xc3\xa9 caf\xc3\xa9 ", "caf\xc3\xa9"},
         {"caf\xc3\xa9 caf\xc3\xa9 ", "      caf\xc3\xa9"}},
        {"UTF-8 after the prefix: continuations carry P blanks and W - P characters",
         LN_ON,
         OA_LEFT,
         10,
         "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac",
         {"1.     \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "       \xe2\x82\xac"},
         {"1.     \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", "       \xe2\x82\xac"}},
        {"Latin-1 text is one character a byte, as ever",
         LN_OFF,
         OA_LEFT,
         10,
         "caf\xe9 caf\xe9 caf\xe9",
         {"caf\xe9 caf\xe9 ", "caf\xe9"},
         {"caf\xe9 caf\xe9 ", "caf\xe9"}},
        {"a lead byte without its continuation is a character of its own",
         LN_OFF,
         OA_LEFT,
         4,
         "\xc3(\xc3(\xc3",
         {"\xc3(\xc3(", "\xc3"},
         {"\xc3(\xc3(", "\xc3"}},
        {"form feed, carriage return and soft hyphen are one character each",
         LN_OFF,
         OA_RIGHT,
         4,
         "a\fb\rc\xad",
         {"a\fb\r", "c\xad"},
         {"a\fb\r", "  c\xad"}},
    };
    for (const WrapCase &c : cases) {
        g_settings.nLineNum = c.nLineNum;
        g_settings.nOrphanAdjust = c.nOrphan;
        g_pageMetrics.nCharsPerLine = c.nWidth;
        // Both builders get the same text under the same globals, so a difference between them
        // comes from the builder and not from the settings.
        EXPECT_EQ(printPieces(c.szText), c.printed) << c.szName;
        EXPECT_EQ(screenPieces(c.szText), c.screen) << c.szName;
        // The message log is not cleared between rows, so one unexpected box also fails the rows
        // after it.
        EXPECT_EQ(messages(), Texts{}) << c.szName;
    }
}

TEST_F(Compose, BreakCharacterIsTheScreenFonts) {
    g_settings.nLineNum = LN_OFF;
    g_pageMetrics.nCharsPerLine = 12;
    // The first twelve characters are "one two_thre", and the cut falls after the underscore. Had
    // only blanks counted, the first piece would have been "one ".
    g_cBreakChar = '_';
    EXPECT_EQ(printPieces("one two_three four"), (Texts{"one two_", "three four"}));
}

// The info word tells the first piece of a line from the rest: 0 for the first, LI_CONTINUATION
// for the two that follow.
TEST_F(Compose, ScreenPiecesAreMarkedAsContinuations) {
    std::vector<WORD> words;
    ASSERT_EQ(fnBuildScreenLines(hwndView, szAlpha, 0), 1);
    listed(&words);
    EXPECT_EQ(words, (std::vector<WORD>{0, LI_CONTINUATION, LI_CONTINUATION}));
}

TEST_F(Compose, EachBuildStartsAfresh) {
    printPieces(szAlpha);
    // This build is left unread on purpose: its three pieces must be gone when the next build, of
    // a different line, is drained.
    ASSERT_EQ(fnBuildPrintLines(nullptr, szAlpha, 0), 1);
    EXPECT_EQ(printPieces("x", 41), Texts{"42.    x"});
    ASSERT_EQ(fnBuildScreenLines(hwndView, szAlpha, 0), 1);
    EXPECT_EQ(screenPieces("x", 41), Texts{"42.    x"});
}

TEST_F(Compose, PrintTraces) {
    printPieces(szAlpha, 6);
    // Three pieces give four entries, and the line is traced by its index, 6, not by the 7 that is
    // printed. The texts are compared in full, so their trailing blanks and the capital in the
    // last one matter.
    const std::vector<std::string> expected = {
        "File printer;  file line 800; line_no 6              ",
        "File printer;  file line 874; line_no 6           ",
        "File printer;  file line 874; line_no 6           ",
        "File printer;  File line 835; line_no 6           ",
    };
    const auto &log = TestDebugLog();
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); i++) {
        EXPECT_EQ(log[i].szText, expected[i]);
        EXPECT_EQ(log[i].nWindow, 0);
    }
}

TEST_F(Compose, PrintWorkBufferHoldsATextWiderThanTheLineWidth) {
    // With a stored line width of 0 the work buffer has to be sized from the text itself: 150
    // characters plus the prefix of 7, all within the page width of 200.
    g_lineStore.nLineWidth = 0;
    g_pageMetrics.nCharsPerLine = 200;
    std::string szLong(150, 'x');
    EXPECT_EQ(printPieces(szLong.c_str()), Texts{"1.     " + szLong});
}

TEST_F(Compose, FitLine) {
    short nCut = -1, bLast = -1;
    // fnFitLine receives a line with its prefix already in front and learns the prefix length from
    // this global, so it must be set by hand here.
    nPrefixLen = 7;
    ASSERT_EQ(fnFitLine(hwndView, "1.     int alpha = beta", &nCut, &bLast), 1);
    // The line has 23 characters for 20 places; the last blank that fits follows the equals sign,
    // so the cut is 7 + 12 = 19.
    EXPECT_EQ(nCut, 19);
    EXPECT_EQ(bLast, 0);
    ASSERT_EQ(fnFitLine(hwndView, "1.     int alpha", &nCut, &bLast), 1);
    // 16 characters fit whole, and the cut is one more than that.
    EXPECT_EQ(nCut, 17) << "the last piece's cut counts the terminating zero";
    EXPECT_EQ(bLast, 1);

    std::string szTooLong(1025, 'x');
    // Both outputs are given a marker first, so the checks show that a refused line leaves them
    // untouched.
    nCut = bLast = -1;
    EXPECT_EQ(fnFitLine(hwndView, szTooLong.c_str(), &nCut, &bLast), 0);
    EXPECT_EQ(nCut, -1);
    EXPECT_EQ(bLast, -1);
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "lpLine size off limits.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndView);
    // 1024 characters is the longest line accepted; the 1025 above is one too many.
    EXPECT_EQ(fnFitLine(hwndView, std::string(1024, 'x').c_str(), &nCut, &bLast), 1);
}

TEST_F(Compose, RightJustify) {
    char szOut[64];
    // Blanks go between the prefix and the text until the whole is W characters wide: 12 + 8 = 20
    // here, and 7 + 5 + 8 = 20 in the next call.
    fnRightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", "+ delta;");
    EXPECT_STREQ(szOut, "            + delta;");
    fnRightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "1.     ", "+ delta;");
    EXPECT_STREQ(szOut, "1.          + delta;");
    std::strcpy(szOut, "       + delta;");
    // Source and target are the same buffer. The text already has 7 leading blanks and 15
    // characters in all, so it must move right by 5 without overwriting what is still to be
    // copied.
    fnRightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", szOut);
    EXPECT_STREQ(szOut, "            + delta;") << "in place";
    // The 12 blanks needed do not fit into 10, so the text is lost altogether. The short result is
    // also reported, which accounts for the one message box.
    fnRightJustify(szOut, 10, "", "+ delta;");
    EXPECT_STREQ(szOut, "          ") << "never beyond the capacity";
    EXPECT_TRUE(TestMessageBoxLog().size() == 1);

    // Characters are counted, bytes copied; a character that does not fit is left out whole.
    fnRightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "", "caf\xc3\xa9");
    EXPECT_STREQ(szOut, "                caf\xc3\xa9");
    // 18 blanks leave one byte of the 19, and the first character needs two, so it is dropped
    // rather than split. This adds the second message box.
    fnRightJustify(szOut, 19, "", "\xc3\xa9\xc3\xa9");
    EXPECT_STREQ(szOut, "                  ");
    EXPECT_EQ(TestMessageBoxLog().size(), 2u);
    TestReset();
    g_pageMetrics.nCharsPerLine = 20;

    // 7 + 20 = 27 characters exceed the width of 20, so there is nothing to pad. Prefix and text
    // are joined as they are, and the box reports the wrong size.
    fnRightJustify(szOut, RIGHT_JUSTIFY_CAPACITY, "1.     ", "twenty characters !!");
    EXPECT_STREQ(szOut, "1.     twenty characters !!") << "too long stands as made";
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "Righted line not proper size");
    EXPECT_EQ(TestMessageBoxLog()[0].szCaption, "Tallyquill");
}

TEST_F(Compose, PrintQueueOperations) {
    PrintLineQueue queue = {nullptr, nullptr};
    EXPECT_TRUE(fnPrintQueueEmpty(&queue));
    // Popping an empty queue must do nothing, since callers get no result to check.
    fnPrintQueuePop(&queue); // nothing to drop
    for (const char *sz : {"a", "b", "c"})
        ASSERT_EQ(fnPrintQueuePush(&queue, strdup(sz)), 1);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "a");
    EXPECT_STREQ(fnPrintQueueFront(&queue), "a") << "front leaves the queue as it is";
    fnPrintQueuePop(&queue);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "b");
    fnPrintQueueClear(&queue);
    EXPECT_TRUE(fnPrintQueueEmpty(&queue));
    // Clearing must reset both ends of the queue, or this push would be linked to an entry that is
    // already gone.
    ASSERT_EQ(fnPrintQueuePush(&queue, strdup("d")), 1);
    EXPECT_STREQ(fnPrintQueueFront(&queue), "d") << "a cleared queue takes new pieces";
    fnPrintQueueClear(&queue);
}

// The list's functions differ in who owns the text afterwards. PopKeep gives it to the caller,
// PopRelease disposes of it together with the entry, and ClearKeep drops the entries but leaves
// the texts to their owner. Mixing them up leaks a text or frees it twice.
TEST_F(Compose, ScreenListOperations) {
    ScreenLineList list = {nullptr, nullptr};
    // The literal is neither written nor freed; it only shows whether an empty pop touches the
    // output.
    ScreenLineEntry out = {(char *)"untouched", 7};
    fnScreenListPopKeep(&list, &out);
    EXPECT_STREQ(out.lpText, "untouched") << "popping an empty list leaves the output";
    char *pKept = strdup("kept");
    ScreenLineEntry entries[] = {{pKept, 0}, {strdup("b"), LI_CONTINUATION}, {strdup("c"), 0}};
    for (const ScreenLineEntry &e : entries)
        ASSERT_EQ(fnScreenListPush(&list, &e), 1);
    fnScreenListPopKeep(&list, &out);
    EXPECT_EQ(out.lpText, pKept) << "the text is handed over, not copied";
    EXPECT_EQ(out.wInfo, 0);
    std::free(pKept);
    // Removes "b", which the test has no pointer to and does not free itself.
    fnScreenListPopRelease(&list);
    fnScreenListPopKeep(&list, &out);
    EXPECT_STREQ(out.lpText, "c");
    std::free(out.lpText);
    EXPECT_TRUE(fnScreenListEmpty(&list));

    char *pOwned = strdup("owned elsewhere");
    ScreenLineEntry e = {pOwned, 0};
    fnScreenListPush(&list, &e);
    fnScreenListClearKeep(&list);
    EXPECT_TRUE(fnScreenListEmpty(&list));
    EXPECT_STREQ(pOwned, "owned elsewhere");
    std::free(pOwned);
}

TEST_F(Compose, ScreenBuilderMeasuresThePrinterFirst) {
    // Static because the callback captures nothing and must still count its calls; it is reset
    // separately since it keeps its value if the test is repeated.
    static int s_nCalls;
    s_nCalls = 0;
    g_pfnPageMetrics = [](HWND) {
        s_nCalls++;
        // The callback narrows the page from 20 to 10 characters. The pieces hold three text
        // characters each, which proves that measuring comes before cutting.
        g_pageMetrics.nCharsPerLine = 10;
        return 1;
    };
    EXPECT_EQ(screenPieces("abcdefghijkl"),
              (Texts{"1.     abc", "       def", "       ghi", "       jkl"}));
    EXPECT_EQ(s_nCalls, 1);

    // Without a printer nothing is built and the pieces listed before stay.
    ASSERT_EQ(fnBuildScreenLines(hwndView, "x", 0), 1);
    g_pfnPageMetrics = [](HWND) { return 0; };
    EXPECT_EQ(fnBuildScreenLines(hwndView, szAlpha, 0), 0);
    EXPECT_EQ(listed(), Texts{"1.     x"});
    ASSERT_EQ(TestMessageBoxLog().size(), 1u);
    EXPECT_EQ(TestMessageBoxLog()[0].szText, "No printer information.");
    EXPECT_EQ(TestMessageBoxLog()[0].hwndOwner, hwndView);
}

// ---- Failures ----

struct FailureCase {
    const char *szSite;
    int nSkip, nTimes;
    int nResult;
    Texts pieces;
    const char *szMessage;
};

// Requires exactly one box, so a builder that complains again for each later piece fails too. The
// ASSERT leaves only this helper when the count is wrong, which guards the access to the first
// entry.
void expectOneBox(const char *szText, HWND hwndOwner) {
    const auto &log = TestMessageBoxLog();
    ASSERT_EQ(log.size(), 1u) << szText;
    EXPECT_EQ(log[0].szText, szText);
    EXPECT_EQ(log[0].szCaption, "Tallyquill");
    EXPECT_EQ(log[0].uIcon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_EQ(log[0].hwndOwner, hwndOwner);
}

TEST_F(Compose, PrintBuilderFailures) {
    const char *szLocal = "Local heap cannot allocate space.";
    // The last row fails just the second queue node: that piece is missing, the third is still
    // queued, and the build returns 0 all the same. Callers must not take a 0 to mean that the
    // queue is empty.
    const FailureCase cases[] = {
        {"print work buffer", 0, -1, 0, {}, szLocal},
        {"print piece", 1, -1, 0, {"1.     int alpha = "}, szLocal},
        {"print queue node", 1, 1, 0, {"1.     int alpha = ", "       + delta;"}, szLocal},
    };
    for (const FailureCase &c : cases) {
        // Clears the box left by the previous row, since each row expects exactly one.
        TestReset();
        TestFailAllocation(c.szSite, c.nSkip, c.nTimes);
        EXPECT_EQ(printPieces(szAlpha, 0, c.nResult), c.pieces) << c.szSite;
        expectOneBox(c.szMessage, nullptr);
    }
}

TEST_F(Compose, ScreenBuilderFailures) {
    const FailureCase cases[] = {
        {"screen piece", 1, -1, 0, {"1.     int alpha = "}, "Insufficient global memory"},
        {"screen list node",
         1,
         1,
         0,
         {"1.     int alpha = ", "       + delta;"},
         "Global heap full.  Error."},
    };
    for (const FailureCase &c : cases) {
        TestReset();
        TestFailAllocation(c.szSite, c.nSkip, c.nTimes);
        EXPECT_EQ(screenPieces(szAlpha, 0, c.nResult), c.pieces) << c.szSite;
        // The builder knows its window and makes it the owner of its own box. fnScreenListPush is
        // given no window, so the box for a failed list node has no owner.
        expectOneBox(c.szMessage, std::string(c.szSite) == "screen piece" ? hwndView : nullptr);
    }
}

TEST_F(Compose, ScreenBuilderWithoutItsBlocks) {
    // Frees the blocks from the setup and makes their replacement fail, so the builder runs with
    // none. It must report this and list nothing, and the teardown then frees blocks that do not
    // exist.
    fnFreePrintBlocks();
    TestFailAllocation("print blocks");
    EXPECT_EQ(fnAllocPrintBlocks(), 0);
    EXPECT_EQ(screenPieces(szAlpha, 0, 0), Texts{});
    expectOneBox("Insufficient global memory", hwndView);
}

TEST_F(Compose, ScreenBuilderRefusesALineItsBlocksCannotHold) {
    std::string szLine(1014, 'x'); // with the 7-character prefix, one more than the block holds
    EXPECT_EQ(screenPieces(szLine.c_str(), 0, 0), Texts{});
    expectOneBox("lpLine size off limits.", hwndView);
    TestReset();
    // One character fewer gives 1013 + 7 = 1020, the most a block holds. The page is widened to
    // 1100 so that the line stays in one piece and only the block's limit is tested.
    szLine.pop_back();
    g_pageMetrics.nCharsPerLine = 1100;
    EXPECT_EQ(screenPieces(szLine.c_str()), Texts{"1.     " + szLine});
}

} // namespace
